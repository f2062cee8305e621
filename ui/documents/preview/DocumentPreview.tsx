// The document previews: each document kind of a contract on one or more A4 sheets, made from the same builders
// as the Word file through the preview target.
import { useLayoutEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from "react";
import { flushSync } from "react-dom";
import { documentKinds, type DocKind, type ItemTotals } from "../../calc";
import {
  defaultSettings,
  pageLayout,
  type AppSettings,
  type Contract,
  type PageLayout,
  type Phase,
  type SignatureImage,
} from "../../model";
import { buildClauseParagraphs, buildItemsTable, buildPartiesParagraphs, buildPhaseParagraphs, buildTwoPartySignatureTable } from "../blocks";
import { createDocContext, type DocContext } from "../context";
import { documentRecords } from "../export";
import { createDocKit } from "../kit";
import { buildQuoteDoc, type VendorInfo } from "../papers";
import { buildHandoverDoc } from "../records";
import type { Block } from "../tree";
import { buildLater, forgetSheet, inView, laidOutAttribute, layOutLater } from "./laidOutLater";
import { pageEnds } from "./pageGuides";
import { renderSheetBlocks } from "./render";
import { guideClass, sheetFrame, sheetPieces } from "./sheetPieces";
import "./sheet.css";


const sheetKinds = new Set<string>(documentKinds.map((k) => k.kind));

/** The kind a sheet shows: any kind outside the nine shows as the script annex. */
export function previewKind(kind: string): DocKind {
  return sheetKinds.has(kind) ? (kind as DocKind) : "annex_script";
}

/** The print's page: A4 portrait with the settings' margins, so every printed page keeps them. */
export function pageRuleCss(settings: AppSettings): string {
  const l = pageLayout(settings);
  const m = [l.marginTopMm, l.marginRightMm, l.marginBottomMm, l.marginLeftMm];
  return `@page { size: A4 portrait; margin: ${m.map((v) => `${v}mm`).join(" ")}; }`;
}

/** The @page rule of the current settings; the last one in the document wins. */
export function PageRule({ settings }: { settings: AppSettings }) {
  return <style>{pageRuleCss(settings)}</style>;
}

export interface SheetProps {
  settings: AppSettings;
  kind: DocKind;
  children?: ReactNode;
}

/** One A4 sheet: 210 mm wide, the settings' margins inside it, their font size and line height. */
export function Sheet({ settings, kind, children }: SheetProps) {
  // The same size, spacing and margins as the Word file, defaults included.
  const layout = pageLayout(settings);
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const sheet = ref.current;
    if (!sheet) return;
    layOutLater(sheet);
    return () => forgetSheet(sheet);
  }, []);
  const guides = usePageGuides(ref, layout);
  return (
    <div
      ref={ref}
      className="a4-doc-sheet"
      data-doc-kind={kind}
      style={{
        padding: `${layout.marginTopMm}mm ${layout.marginRightMm}mm ${layout.marginBottomMm}mm ${layout.marginLeftMm}mm`,
        fontSize: `${layout.fontSizePt}pt`,
        lineHeight: layout.lineSpacing,
      }}
    >
      {children}
      {guides.map((top) => (
        <div key={top} className={guideClass} style={{ top: `${top}px` }} aria-hidden="true" />
      ))}
    </div>
  );
}

/** Guides that differ by less than this many pixels are drawn where they were. */
const guideStep = 0.5;
/**
 * Milliseconds a sheet stays unchanged before its guides are measured again: a burst of keystrokes pays for no
 * measuring, and the guides follow as soon as the clerk pauses.
 */
const guideQuiet = 150;
/** The sheet's attribute that holds the number of printed pages its guides mark; absent while they wait. */
const pagesAttribute = "data-pages";

/**
 * Where the printed pages of the sheet end, measured from the screen's layout once the sheet has stayed unchanged
 * for a moment: after each drawing while the sheet is in view, when it comes into view after changing out of view,
 * and whenever its size changes or it is laid out for good (a sheet off screen is laid out later).
 */
function usePageGuides(ref: RefObject<HTMLDivElement | null>, layout: PageLayout): number[] {
  const [guides, setGuides] = useState<number[]>([]);
  const state = useRef({ timer: undefined as ReturnType<typeof setTimeout> | undefined, visible: true, stale: false });
  const measureRef = useRef<() => void>(() => {});
  measureRef.current = () => {
    state.current.timer = undefined;
    const sheet = ref.current;
    // A sheet the screen still skips is measured once it is laid out: reading it sooner would lay it out at once.
    if (!sheet || (!sheet.hasAttribute(laidOutAttribute) && !inView(sheet))) return;
    const pieces = sheetPieces(sheet);
    if (pieces.length === 0) return;
    const ends = pageEnds(pieces, sheetFrame(layout)).map((y) => Math.round(y / guideStep) * guideStep);
    sheet.setAttribute(pagesAttribute, String(ends.length + 1));
    setGuides((old) => (old.length === ends.length && old.every((y, i) => y === ends[i]) ? old : ends));
  };
  const schedule = useRef((force = false) => {
    const s = state.current;
    ref.current?.removeAttribute(pagesAttribute);
    // Out of view the guides wait: the sheet is measured when it comes into view.
    if (!s.visible && !force) {
      s.stale = true;
      return;
    }
    s.stale = false;
    clearTimeout(s.timer);
    s.timer = setTimeout(() => measureRef.current(), guideQuiet);
  });
  useLayoutEffect(() => schedule.current());
  useLayoutEffect(() => {
    const sheet = ref.current;
    if (!sheet) return;
    const s = state.current;
    const observers: { disconnect(): void }[] = [];
    if (typeof ResizeObserver === "function") {
      const resized = new ResizeObserver(() => schedule.current(true));
      resized.observe(sheet);
      observers.push(resized);
    }
    if (typeof MutationObserver === "function") {
      const laidOut = new MutationObserver(() => schedule.current(true));
      laidOut.observe(sheet, { attributeFilter: [laidOutAttribute] });
      observers.push(laidOut);
    }
    if (typeof IntersectionObserver === "function") {
      const seen = new IntersectionObserver((entries) => {
        s.visible = entries.some((entry) => entry.isIntersecting);
        if (s.visible && s.stale) schedule.current();
      });
      seen.observe(sheet);
      observers.push(seen);
    }
    return () => {
      for (const observer of observers) observer.disconnect();
      clearTimeout(s.timer);
      s.timer = undefined;
    };
  }, [ref]);
  return guides;
}

function previewContext(contract: Contract, settings: AppSettings, signatures: readonly SignatureImage[]): DocContext {
  return createDocContext({ contract, settings, signatures, target: "preview" });
}

function SheetStack({ settings, kind, records, ctx }: { settings: AppSettings; kind: DocKind; records: Block[][]; ctx: DocContext }) {
  return (
    <div className="doc-sheet-stack">
      <PageRule settings={settings} />
      {records.map((blocks, i) => (
        <Sheet key={i} settings={settings} kind={kind}>
          {renderSheetBlocks(blocks, ctx.kit.baseSize)}
        </Sheet>
      ))}
    </div>
  );
}

export interface DocumentPreviewProps {
  contract: Contract;
  settings: AppSettings;
  signatures: readonly SignatureImage[];
  /** A document kind; any other value shows the script annex. */
  kind: DocKind | string;
}

/**
 * One document kind as sheets: one sheet for most kinds, one per phase of a phased handover, one per competitive
 * quotation (none without any). Images follow the contract's `showSignatures`. A document that comes onto the page
 * out of view stands as a blank sheet until its turn in a later frame; one in view is built before the frame.
 */
export function DocumentPreview(props: DocumentPreviewProps) {
  // Markup made without a document (no layout, no effects) is built at once.
  const [built, setBuilt] = useState(() => typeof document === "undefined");
  const blank = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (built) return;
    const sheet = blank.current;
    // Built before the browser draws the frame: the update of a layout effect is drawn with it.
    if (!sheet || inView(sheet)) setBuilt(true);
    else return buildLater(() => flushSync(() => setBuilt(true)));
  }, [built]);
  if (built) return <BuiltPreview {...props} />;
  return (
    <div className="doc-sheet-stack">
      <div ref={blank} className="doc-sheet-waiting" data-doc-kind={previewKind(props.kind)} />
    </div>
  );
}

function BuiltPreview({ contract, settings, signatures, kind }: DocumentPreviewProps) {
  const sheetKind = previewKind(kind);
  const { ctx, records } = useMemo(() => {
    const ctx = previewContext(contract, settings, signatures);
    return { ctx, records: documentRecords(ctx, sheetKind) };
  }, [contract, settings, signatures, sheetKind]);
  return <SheetStack settings={settings} kind={sheetKind} records={records} ctx={ctx} />;
}

export interface HandoverPreviewProps {
  contract: Contract;
  settings: AppSettings;
  signatures: readonly SignatureImage[];
  phase?: Phase;
  phaseIndex?: number;
}

/** One handover sheet: of the whole contract, or of one phase. */
export function HandoverPreview({ contract, settings, signatures, phase, phaseIndex }: HandoverPreviewProps) {
  const ctx = previewContext(contract, settings, signatures);
  return <SheetStack settings={settings} kind="handover" records={[buildHandoverDoc(ctx, phase, phaseIndex)]} ctx={ctx} />;
}

export interface QuotePreviewProps {
  contract: Contract;
  settings: AppSettings;
  signatures: readonly SignatureImage[];
  vendor: VendorInfo;
  totals: ItemTotals;
  forceNoteColumn?: boolean;
}

/** One quotation sheet of the given vendor and totals. */
export function QuotePreview({ contract, settings, signatures, vendor, totals, forceNoteColumn = false }: QuotePreviewProps) {
  const ctx = previewContext(contract, settings, signatures);
  const kind: DocKind = forceNoteColumn ? "quote_main" : "quotes_competitive";
  return <SheetStack settings={settings} kind={kind} records={[buildQuoteDoc(ctx, vendor, totals, forceNoteColumn)]} ctx={ctx} />;
}

// The shared blocks on their own, for a sheet that a caller lays out itself. Their sizes are relative to the
// sheet's font size, so the settings matter only for widths made from the margins.

function kitOf(settings: AppSettings | undefined) {
  return createDocKit(settings ?? defaultSettings, "preview");
}

export function QuocHieuBlock({ settings }: { settings?: AppSettings }) {
  const kit = kitOf(settings);
  return <>{renderSheetBlocks(kit.quocHieu(), kit.baseSize)}</>;
}

export function PartiesBlock({ contract, settings }: { contract: Contract; settings?: AppSettings }) {
  const kit = kitOf(settings);
  return <>{renderSheetBlocks(buildPartiesParagraphs(contract, kit), kit.baseSize)}</>;
}

export function ItemsTablePreview({
  contract,
  totals,
  forceNoteColumn = false,
  unitCaption = "Đơn vị: Đồng",
  settings,
}: {
  contract: Contract;
  totals: ItemTotals;
  forceNoteColumn?: boolean;
  unitCaption?: string;
  settings?: AppSettings;
}) {
  const kit = kitOf(settings);
  return <>{renderSheetBlocks(buildItemsTable(contract, totals, kit, forceNoteColumn, unitCaption), kit.baseSize)}</>;
}

export function RichLinesBlock({ lines, settings }: { lines: readonly string[]; settings?: AppSettings }) {
  const kit = kitOf(settings);
  return <>{renderSheetBlocks(buildClauseParagraphs(lines, kit), kit.baseSize)}</>;
}

export function PhaseScheduleBlock({ contract, settings }: { contract: Contract; settings?: AppSettings }) {
  const kit = kitOf(settings);
  return <>{renderSheetBlocks(buildPhaseParagraphs(contract, kit), kit.baseSize)}</>;
}

export function TwoPartySignatureGrid({
  contract,
  signatures,
  leftTitle,
  rightTitle,
  settings,
}: {
  contract: Contract;
  signatures: readonly SignatureImage[];
  leftTitle?: string;
  rightTitle?: string;
  settings?: AppSettings;
}) {
  const kit = kitOf(settings);
  const table = buildTwoPartySignatureTable(contract, signatures, kit, contract.showSignatures === true, leftTitle, rightTitle);
  return <>{renderSheetBlocks([table], kit.baseSize)}</>;
}
