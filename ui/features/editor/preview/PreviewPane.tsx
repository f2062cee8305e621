// The right half of the editor: toolbar, kind tabs, the signature and issues banners, and the desk on which the A4
// sheets of the active document (or of the whole set) lie at the chosen zoom. Only the sheets are printed.
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { TriangleAlert } from "lucide-react";
import { documentKinds, documentKindsFor, type DocKind, type ValidationIssue } from "../../../calc";
import { afterNextFrame } from "../../../components/afterFrame";
import { countAssignedSignatures, type AppSettings, type Contract, type SignatureImage } from "../../../model";
// Stand-in until the documents layer offers DocumentPreview with the same props.
import { DocumentPreview } from "../../../documents";
import { sheetsPending, whenSheetsChange } from "../../../documents/preview/laidOutLater";
import { KindSheets, type SheetsProps } from "./KindSheets";
import { KindTabs } from "./KindTabs";
import { PreviewBoundary } from "./PreviewBoundary";
import { PreviewToolbar, type ToolbarActions } from "./PreviewToolbar";
import { fitZoom, issueLinks, pageEstimate, sheetWidthPx, signatureSwitchFace } from "./paneLogic";

/** Made once: the pane is drawn again on every key. */
const alertIcon = <TriangleAlert size={14} className="shrink-0" />;

export interface PreviewPaneProps {
  contract: Contract;
  /** The contract as it was when typing last paused (the same contract, or this one). */
  quietContract: Contract;
  settings: AppSettings;
  signatures: readonly SignatureImage[];
  activeDoc: string;
  issues: readonly ValidationIssue[];
  onSelectDoc: (kind: string) => void;
  onToggleSignatures: () => void;
  onOpenSignatureAssign: () => void;
  onOpenSignatureLibrary: () => void;
  onOpenExport: () => void;
  onOpenPrint: () => void;
  /** Shows the step; from an issue, with the issue's id so its field can be shown too. */
  onJumpStep: (stepId: string, issueId?: string) => void;
}

const knownKinds = new Set<string>(documentKinds.map((entry) => entry.kind));

/**
 * False while a contract just put on the desk waits for its first frame: the editor shows at once and the sheets,
 * the slow part, are drawn in the task right after that frame.
 */
function useSheetsDue(contractId: string): boolean {
  const [due, setDue] = useState<string | null>(null);
  useEffect(() => (due === contractId ? undefined : afterNextFrame(() => setDue(contractId))), [contractId, due]);
  return due === contractId;
}

export function PreviewPane(props: PreviewPaneProps) {
  const { contract, settings, signatures, activeDoc, issues } = props;
  // The zoom the clerk chose, or none: the sheet then fits the desk, whatever its width.
  const [chosenZoom, setChosenZoom] = useState<number | null>(null);
  const [fit, setFit] = useState(() => fitZoom(0));
  const zoom = chosenZoom ?? fit;
  const [continuous, setContinuous] = useState(false);
  // The page estimate of the sheets of one contract, once they have all been built and laid out.
  const [estimate, setEstimate] = useState<{ contractId: string; pages: number } | null>(null);
  const estimateShown = useRef(estimate);
  const deskRef = useRef<HTMLDivElement>(null);
  const sizerRef = useRef<HTMLDivElement>(null);
  const columnRef = useRef<HTMLDivElement>(null);
  /** The column's height before the zoom, and the zoom, as the sizer was last given them. */
  const sized = useRef({ height: 0, zoom });

  const useScriptAnnex = contract.useScriptAnnex === true;
  const kinds = useMemo(() => documentKindsFor({ useScriptAnnex }), [useScriptAnnex]);
  const assigned = useMemo(() => countAssignedSignatures(contract, signatures), [contract, signatures]);
  const showSignatures = contract.showSignatures === true;
  const face = signatureSwitchFace(showSignatures, assigned);
  const shownKinds: DocKind[] = continuous
    ? kinds.map((entry) => entry.kind)
    : knownKinds.has(activeDoc)
      ? [activeDoc as DocKind]
      : [];
  const sheetsDue = useSheetsDue(contract.id);

  const sheetsComing = useSyncExternalStore(whenSheetsChange, sheetsPending, () => false);
  const pages = estimate?.contractId === contract.id ? estimate.pages : null;
  /** What the column holds as last drawn: the contract, and whether its sheets are on the desk yet. */
  const drawn = useRef({ contractId: contract.id, due: sheetsDue });
  useLayoutEffect(() => {
    drawn.current = { contractId: contract.id, due: sheetsDue };
  });

  // The column's own height, before the zoom: the zoom changes neither it nor the page estimate. Read when the
  // column has been laid out at a new size (another kind, the view, an edit or the settings), never by forcing a
  // layout of the sheets in the middle of an edit. The sizer takes it in the same frame, without drawing the pane
  // again. The page estimate counts only sheets that are all there and laid out for good: until then the column's
  // height stands in part for sheets still to come (a blank page each, a page for each part of a long table), and a
  // count made of it would change a moment later. It is drawn again only when the count changes.
  useLayoutEffect(() => {
    sized.current.zoom = zoom;
    if (sizerRef.current) sizerRef.current.style.height = `${sized.current.height * zoom}px`;
  }, [zoom]);
  useEffect(() => {
    const column = columnRef.current;
    if (!column) return;
    const measure = () => {
      const height = column.scrollHeight;
      sized.current.height = height;
      if (sizerRef.current) sizerRef.current.style.height = `${height * sized.current.zoom}px`;
      const { contractId, due } = drawn.current;
      if (!due || sheetsPending()) return;
      // Only a new count is handed to React: the same one would still draw the pane once more.
      const shown = estimateShown.current;
      if (shown?.contractId === contractId && shown.pages === pageEstimate(height)) return;
      estimateShown.current = { contractId, pages: pageEstimate(height) };
      setEstimate(estimateShown.current);
    };
    const observer = new ResizeObserver(measure);
    observer.observe(column);
    // The last sheet laid out may leave the column as tall as it stood: it is measured then too, once what changed
    // it (a sheet laid out, or sheets taken off the page) is complete.
    const stop = whenSheetsChange(() => {
      if (!sheetsPending()) queueMicrotask(measure);
    });
    return () => {
      observer.disconnect();
      stop();
    };
  }, []);

  // The fitting zoom follows the desk's width (the window, the sidebar): read before the first paint, then whenever
  // the desk changes size. Its side space is the desk's own padding.
  useLayoutEffect(() => {
    const desk = deskRef.current;
    if (!desk) return;
    const measure = () => {
      const style = getComputedStyle(desk);
      setFit(fitZoom(desk.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight)));
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(desk);
    return () => observer.disconnect();
  }, []);
  const zoomBy = useCallback((step: (zoom: number) => number) => setChosenZoom((chosen) => step(chosen ?? fit)), [fit]);
  const zoomToFit = useCallback(() => setChosenZoom(null), []);

  // In the continuous view the kinds on screen follow every edit at once; the others follow once typing pauses, in
  // work that the next keystroke may interrupt, so typing never waits for sheets nobody sees.
  const laterContract = props.quietContract;
  const [onScreen, setOnScreen] = useState<ReadonlySet<string>>(() => new Set());
  useEffect(() => {
    const desk = deskRef.current;
    const column = columnRef.current;
    if (!continuous || !desk || !column || typeof IntersectionObserver === "undefined") return;
    const seen = new Set<string>();
    const observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          const kind = (entry.target as HTMLElement).dataset.kind ?? "";
          if (entry.isIntersecting) seen.add(kind);
          else seen.delete(kind);
        }
        setOnScreen((before) => (before.size === seen.size && [...seen].every((kind) => before.has(kind)) ? before : new Set(seen)));
      },
      { root: desk },
    );
    column.querySelectorAll<HTMLElement>("[data-kind]").forEach((el) => observer.observe(el));
    return () => observer.disconnect();
  }, [continuous, kinds]);
  const contractOf = (kind: DocKind): Contract =>
    !continuous || onScreen.has(kind) || (onScreen.size === 0 && kind === shownKinds[0]) ? contract : laterContract;
  // Until typing pauses, the browser also skips laying out and painting the kinds off screen: they show the contract
  // as it was, at the size they had then, so the desk's height and the page estimate stay what they were.
  const typing = continuous && laterContract !== contract;

  // Another document or view starts at its top.
  useLayoutEffect(() => {
    if (deskRef.current) deskRef.current.scrollTop = 0;
  }, [activeDoc, continuous]);

  // The toolbar is drawn again only when what it shows changes, not on every edit: its buttons call the newest
  // handlers the pane was given.
  const latest = useRef(props);
  useLayoutEffect(() => {
    latest.current = props;
  });
  const paneActions = useMemo<ToolbarActions>(
    () => ({
      toggleSignatures: () => latest.current.onToggleSignatures(),
      openSignatureAssign: () => latest.current.onOpenSignatureAssign(),
      openPrint: () => latest.current.onOpenPrint(),
      openExport: () => latest.current.onOpenExport(),
    }),
    [],
  );
  const toggleContinuous = useCallback(() => setContinuous((on) => !on), []);

  const { shown, more } = issueLinks(issues);

  return (
    <div data-testid="preview-pane" className="preview-pane-root flex h-full min-h-0 flex-col bg-slate-200/70 dark:bg-canvas-dark">
      <PreviewToolbar
        continuous={continuous}
        onToggleContinuous={toggleContinuous}
        showSignatures={showSignatures}
        faceLabel={face.label}
        faceTone={face.tone}
        pages={pages}
        zoom={zoom}
        onZoomStep={zoomBy}
        onZoomFit={zoomToFit}
        actions={paneActions}
      />

      {!continuous && <KindTabs kinds={kinds} activeDoc={activeDoc} onSelectDoc={props.onSelectDoc} />}

      {showSignatures && assigned === 0 && (
        <div
          data-testid="signature-banner"
          className="no-print flex shrink-0 flex-wrap items-center gap-2 border-b border-amber-200 bg-amber-50 px-3 py-2 text-xs text-amber-900 dark:border-amber-500/30 dark:bg-amber-500/10 dark:text-amber-200"
        >
          {alertIcon}
          <span className="min-w-0 flex-1">Đã bật chế độ chữ ký nhưng bộ hồ sơ này chưa gắn ảnh chữ ký hoặc con dấu nào.</span>
          <button type="button" onClick={props.onOpenSignatureAssign} className="rounded-md bg-amber-600 px-2.5 py-1 font-semibold text-white hover:bg-amber-700">
            Gắn chữ ký / con dấu ngay
          </button>
          <button
            type="button"
            onClick={props.onOpenSignatureLibrary}
            className="rounded-md border border-amber-300 px-2.5 py-1 font-medium hover:bg-amber-100 dark:border-amber-500/40 dark:hover:bg-amber-500/15"
          >
            Kho chữ ký
          </button>
        </div>
      )}

      {issues.length > 0 && (
        <div
          data-testid="issues-banner"
          className="no-print flex shrink-0 flex-wrap items-center gap-x-3 gap-y-1 border-b border-rose-200 bg-rose-50 px-3 py-2 text-xs text-rose-900 dark:border-rose-500/30 dark:bg-rose-500/10 dark:text-rose-200"
        >
          {alertIcon}
          {shown.map((issue) => (
            <button
              key={issue.id}
              type="button"
              data-testid="issue-link"
              onClick={() => {
                if (issue.stepHint) props.onJumpStep(issue.stepHint, issue.id);
              }}
              className="underline decoration-dotted underline-offset-2 hover:decoration-solid"
            >
              {issue.message}
            </button>
          ))}
          {more > 0 && <span className="font-semibold">+{more} lưu ý</span>}
        </div>
      )}

      <div
        ref={deskRef}
        data-testid="preview-desk"
        role="region"
        aria-label="Bản xem trước khổ A4"
        // Busy until every sheet on the desk is built, laid out and shows the contract as it is now.
        aria-busy={!sheetsDue || sheetsComing || typing}
        // Reached with Tab, so the sheets can be scrolled with the arrow keys.
        tabIndex={0}
        className="preview-scroll-desk min-h-0 flex-1 overflow-auto px-6 pt-6 pb-20">
        <div ref={sizerRef} className="preview-zoom-sizer mx-auto" style={{ width: sheetWidthPx * zoom }}>
          <div
            ref={columnRef}
            data-testid="sheet-column"
            className="print-only-container flex flex-col gap-8"
            style={{ width: "210mm", transform: `scale(${zoom})`, transformOrigin: "top left" }}
          >
            {shownKinds.map((kind) => (
              <div key={kind} data-kind={kind} className={typing ? "desk-kind desk-kind-typing" : "desk-kind"}>
                {sheetsDue && <DeskKind contract={contractOf(kind)} settings={settings} signatures={signatures} kind={kind} />}
              </div>
            ))}
          </div>
        </div>
      </div>
    </div>
  );
}

/** One kind on the desk; a kind that still shows the contract as it was is left alone while typing goes on. */
const DeskKind = memo(function DeskKind({ contract, settings, signatures, kind }: SheetsProps) {
  return (
    <PreviewBoundary resetKey={contract}>
      <KindSheets preview={DocumentPreview} contract={contract} settings={settings} signatures={signatures} kind={kind} />
    </PreviewBoundary>
  );
});
