// "In": prints one merged Word file of the viewed document or of chosen documents of the set on a chosen
// printer through the host, opens it in the office program, or prints the preview sheets through the page's
// own print (also the fallback in a browser and without the office program).
import { useCallback, useEffect, useRef, useState } from "react";
import { ExternalLink, Printer, RefreshCw } from "lucide-react";
import type { DocKind } from "../../calc";
import type { WindowsPrinterInfo } from "../../host";
import { useHost } from "../../host/context";
import type { Contract } from "../../model";
import { useActions, useStore } from "../../store/react";
import {
  BusyLabel,
  ChoiceCard,
  DialogFrame,
  ResultBox,
  SectionTitle,
  TickBox,
  linkButton,
  primaryButton,
  printPageAfter,
  secondaryButton,
} from "./DialogFrame";
import {
  currentKind,
  fullLabelOf,
  kindsToPrint,
  loadPrinters,
  offeredKinds,
  printTexts,
  printerOptionLabel,
  readCopies,
  runOpenInWord,
  runPrint,
  shortLabelOf,
  toggleKind,
  type PrintAction,
  type PrintScope,
  type PrintView,
} from "./dialogLogic";

export interface PrintDialogProps {
  open: boolean;
  contract: Contract;
  /** The kind the preview shows. */
  activeDoc: string;
  onClose: () => void;
}

/** Shows nothing while closed; every opening starts from the defaults. */
export function PrintDialog({ open, contract, activeDoc, onClose }: PrintDialogProps) {
  if (!open) return null;
  return <PrintBody contract={contract} activeDoc={activeDoc} onClose={onClose} />;
}

function PrintBody({ contract, activeDoc, onClose }: Omit<PrintDialogProps, "open">) {
  const host = useHost();
  const onHost = host.isDesktopHost();
  const settings = useStore((s) => s.workspace.settings);
  const signatures = useStore((s) => s.workspace.signatures);
  const wordAvailable = useStore((s) => s.wordAvailable);
  const { notify } = useActions();

  const offered = offeredKinds(contract);
  const [scope, setScope] = useState<PrintScope>("current");
  const [chosen, setChosen] = useState<DocKind[]>(offered);
  const [printers, setPrinters] = useState<WindowsPrinterInfo[]>([]);
  // In the desktop program the list is read as the dialog opens: never "no printer" before it is back.
  const [loading, setLoading] = useState(onHost);
  const [printer, setPrinter] = useState("");
  const [copiesText, setCopiesText] = useState("1");
  const [includeSignatures, setIncludeSignatures] = useState(contract.showSignatures === true);
  const [action, setAction] = useState<PrintAction | null>(null);
  const [result, setResult] = useState<string | null>(null);
  // One print or open action at a time, also against a second click before the busy state is drawn.
  const running = useRef(false);

  const refresh = useCallback(async () => {
    setLoading(true);
    const loaded = await loadPrinters(host, { notify });
    if (loaded) {
      setPrinters(loaded.printers);
      setPrinter(loaded.selected);
    }
    setLoading(false);
  }, [host, notify]);

  useEffect(() => {
    if (onHost) void refresh();
  }, [onHost, refresh]);

  const view: PrintView = {
    setAction,
    setResult,
    notify,
    browserPrint: () => printPageAfter(onClose, 100),
  };
  const job = () => ({
    contract,
    settings,
    signatures,
    kinds: kindsToPrint(scope, activeDoc, offered, chosen),
    includeSignatures,
  });
  const act = async (work: () => Promise<void>) => {
    if (running.current) return;
    running.current = true;
    try {
      await work();
    } finally {
      running.current = false;
    }
  };
  // In the desktop program with the office suite, printing goes to a printer of the list: none found, none to send to.
  const noPrinter = onHost && wordAvailable && !loading && printers.length === 0;
  const print = () =>
    act(() => runPrint({ ...job(), printerName: printer, copies: readCopies(copiesText), wordAvailable }, view, host));
  const openInWord = () => act(() => runOpenInWord(job(), view, host));

  const footer = (
    <>
      {onHost && (
        <button
          type="button"
          className={secondaryButton}
          title="Mở ngay tệp Word để kiểm tra và in bằng giao diện Microsoft Word"
          disabled={action !== null}
          onClick={() => void openInWord()}
        >
          <BusyLabel busy={action === "word"} icon={<ExternalLink size={16} />} label="Mở bằng Word" />
        </button>
      )}
      <button type="button" className={secondaryButton} onClick={() => printPageAfter(onClose, 120)}>
        <Printer size={16} /> In hệ thống
      </button>
      <div className="ml-auto">
        <button type="button" className={primaryButton} disabled={action !== null || noPrinter} onClick={() => void print()}>
          <BusyLabel busy={action === "print"} icon={<Printer size={16} />} label="In ngay ra máy in" busyLabel="Đang gửi tới máy in..." />
        </button>
      </div>
    </>
  );

  return (
    <DialogFrame title="In Văn Bản Khổ A4 (Máy In Thực Windows)" icon={<Printer size={18} />} onClose={onClose} footer={footer} busy={action !== null}>
      <section>
        <SectionTitle
          aside={
            <button type="button" className={`${linkButton} inline-flex items-center gap-1`} disabled={loading} onClick={() => void refresh()}>
              <RefreshCw size={14} className={loading ? "animate-spin" : ""} /> Làm mới
            </button>
          }
        >
          1. Chọn máy in trên máy tính
        </SectionTitle>
        {printers.length > 0 ? (
          <select
            aria-label="Máy in"
            value={printer}
            onChange={(e) => setPrinter(e.target.value)}
            className="w-full rounded-lg border border-slate-300 bg-white px-3 py-2 text-sm text-slate-900 dark:border-line-dark dark:bg-canvas-dark dark:text-slate-100"
          >
            {printers.map((p) => (
              <option key={p.name} value={p.name}>
                {printerOptionLabel(p)}
              </option>
            ))}
          </select>
        ) : (
          <p
            role="note"
            className="rounded-lg border border-amber-200 bg-amber-50 p-3 text-amber-800 dark:border-amber-500/30 dark:bg-amber-500/10 dark:text-amber-200"
          >
            {loading ? printTexts.loadingPrinters : printTexts.noPrinters}
          </p>
        )}
      </section>

      <section>
        <SectionTitle>2. Phạm vi cần in</SectionTitle>
        <div role="radiogroup" aria-label="Phạm vi cần in" className="grid grid-cols-1 gap-2 sm:grid-cols-2">
          <ChoiceCard
            chosen={scope === "current"}
            title="Văn bản đang xem"
            note={fullLabelOf(currentKind(activeDoc)) ?? "Hợp đồng"}
            onChoose={() => setScope("current")}
          />
          <ChoiceCard
            chosen={scope === "bundle"}
            title="In nhiều văn bản"
            note={`Chọn trong ${offered.length} mẫu của bộ hồ sơ`}
            onChoose={() => setScope("bundle")}
          />
        </div>
        {scope === "bundle" && (
          <div className="mt-2 grid grid-cols-2 gap-1 sm:grid-cols-3">
            {offered.map((kind) => (
              <TickBox
                key={kind}
                checked={chosen.includes(kind)}
                label={shortLabelOf(kind)}
                highlight
                onToggle={() => setChosen((c) => toggleKind(c, kind))}
              />
            ))}
          </div>
        )}
      </section>

      <section className="flex flex-wrap items-center gap-4">
        <label className="flex items-center gap-2">
          <span className="font-medium text-slate-900 dark:text-white">Số bản in (Copies)</span>
          <input
            type="number"
            min={1}
            max={20}
            step={1}
            value={copiesText}
            onChange={(e) => setCopiesText(e.target.value)}
            className="w-20 rounded-lg border border-slate-300 bg-white px-2 py-1.5 text-sm text-slate-900 dark:border-line-dark dark:bg-canvas-dark dark:text-slate-100"
          />
        </label>
        <TickBox checked={includeSignatures} label="In kèm ảnh chữ ký & dấu" onToggle={() => setIncludeSignatures((v) => !v)} />
      </section>

      {result !== null && (
        <ResultBox message={result} />
      )}
    </DialogFrame>
  );
}
