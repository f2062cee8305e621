// "Xuất Word / PDF": chooses the documents, the packing, the format and the signature images, then runs the
// export procedure; the result stays shown with a button to the written folder or file.
import { useRef, useState } from "react";
import { FileDown, FolderOpen, Printer } from "lucide-react";
import { exportDefaults, type DocKind } from "../../calc";
import { errorText, openPathInExplorer } from "../../host";
import { useHost } from "../../host/context";
import type { Contract, ExportFormat, ExportMode } from "../../model";
import { useActions, useStore } from "../../store/react";
import {
  BusyLabel,
  ChoiceCard,
  DialogFrame,
  SectionTitle,
  TickBox,
  linkButton,
  primaryButton,
  printPageAfter,
  ResultBox,
  secondaryButton,
} from "./DialogFrame";
import { chosenInOrder, coreKinds, exportKindsHeading, fullLabelOf, offeredKinds, toggleKind } from "./dialogLogic";
import { runExport, type ExportResult } from "./runExport";

export interface ExportBundleDialogProps {
  open: boolean;
  contract: Contract;
  onClose: () => void;
}

/** Shows nothing while closed; every opening starts from the defaults. */
export function ExportBundleDialog({ open, contract, onClose }: ExportBundleDialogProps) {
  if (!open) return null;
  return <ExportBundleBody contract={contract} onClose={onClose} />;
}

const formats: { format: ExportFormat; label: string }[] = [
  { format: "docx", label: "Word (.docx)" },
  { format: "both", label: "Word + PDF" },
  { format: "pdf", label: "Chỉ PDF (.pdf)" },
];

function ExportBundleBody({ contract, onClose }: { contract: Contract; onClose: () => void }) {
  const host = useHost();
  const settings = useStore((s) => s.workspace.settings);
  const signatures = useStore((s) => s.workspace.signatures);
  const wordAvailable = useStore((s) => s.wordAvailable);
  const { notify } = useActions();

  const offered = offeredKinds(contract);
  const [chosen, setChosen] = useState<DocKind[]>(offered);
  const [mode, setMode] = useState<ExportMode>(() => exportDefaults(settings).mode);
  const [format, setFormat] = useState<ExportFormat>(() => exportDefaults(settings).format);
  const [includeSignatures, setIncludeSignatures] = useState(contract.showSignatures === true);
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<ExportResult | null>(null);
  // One export at a time, also against a second click before the busy state is drawn.
  const running = useRef(false);

  const start = async () => {
    if (running.current) return;
    running.current = true;
    try {
      await runExport(
        {
          contract,
          settings,
          signatures,
          wordAvailable,
          kinds: chosenInOrder(offered, chosen),
          mode,
          format,
          includeSignatures,
        },
        { setBusy, setResult, notify },
        host,
      );
    } finally {
      running.current = false;
    }
  };

  const openFolder = async (path: string) => {
    try {
      await openPathInExplorer(host, path);
    } catch (error) {
      notify(errorText(error), "error");
    }
  };

  const footer = (
    <>
      <button type="button" className={secondaryButton} onClick={() => printPageAfter(onClose, 80)}>
        <Printer size={16} /> In ngay (A4)
      </button>
      <div className="ml-auto flex gap-2">
        <button type="button" className={secondaryButton} onClick={onClose}>
          Đóng
        </button>
        <button type="button" className={primaryButton} disabled={busy} onClick={() => void start()}>
          <BusyLabel busy={busy} icon={<FileDown size={16} />} label="Bắt đầu xuất" busyLabel="Đang xuất tệp..." />
        </button>
      </div>
    </>
  );

  return (
    <DialogFrame title="Xuất Bộ Hồ Sơ Word (.docx) & PDF" icon={<FileDown size={18} />} onClose={onClose} footer={footer} busy={busy}>
      <section>
        <SectionTitle
          aside={
            <>
              <button type="button" className={linkButton} onClick={() => setChosen(offered)}>
                Chọn tất cả
              </button>
              <button type="button" className={linkButton} onClick={() => setChosen([...coreKinds])}>
                5 mẫu cốt lõi
              </button>
            </>
          }
        >
          {exportKindsHeading(offered, chosen)}
        </SectionTitle>
        <div className="grid grid-cols-1 gap-1 sm:grid-cols-2">
          {offered.map((kind) => (
            <TickBox
              key={kind}
              checked={chosen.includes(kind)}
              label={fullLabelOf(kind) ?? kind}
              highlight
              onToggle={() => setChosen((c) => toggleKind(c, kind))}
            />
          ))}
        </div>
      </section>

      <section>
        <SectionTitle>2. Kiểu đóng gói</SectionTitle>
        <div role="radiogroup" aria-label="Kiểu đóng gói" className="grid grid-cols-1 gap-2 sm:grid-cols-2">
          <ChoiceCard
            chosen={mode === "split"}
            title="Xuất tách từng tệp riêng (Khuyên dùng)"
            note="Tạo 1 thư mục gọn gàng gồm 01_Hop_dong, 02_Nghiem_thu..."
            onChoose={() => setMode("split")}
          />
          <ChoiceCard
            chosen={mode === "merged"}
            title="Xuất gộp 1 tệp duy nhất"
            note="Nối tất cả văn bản đã chọn trong 1 file, tự ngắt trang chuẩn"
            onChoose={() => setMode("merged")}
          />
        </div>
      </section>

      <section>
        <SectionTitle>3. Định dạng tệp &amp; Chữ ký</SectionTitle>
        <div role="radiogroup" aria-label="Định dạng tệp" className="mb-2 flex flex-wrap gap-2">
          {formats.map((f) => (
            <button
              key={f.format}
              type="button"
              role="radio"
              aria-checked={format === f.format}
              onClick={() => setFormat(f.format)}
              className={
                format === f.format
                  ? "rounded-lg border border-blue-600 bg-blue-600 px-3 py-1.5 font-medium text-white"
                  : "rounded-lg border border-slate-300 px-3 py-1.5 font-medium text-slate-700 hover:bg-slate-50 dark:border-line-dark dark:text-slate-300 dark:hover:bg-hover-dark"
              }
            >
              {f.label}
            </button>
          ))}
        </div>
        <TickBox
          checked={includeSignatures}
          label="Chèn ảnh chữ ký & con dấu đã gắn vào tệp xuất ra"
          onToggle={() => setIncludeSignatures((v) => !v)}
        />
      </section>

      {result && (
        <ResultBox message={result.message} detail={result.outputPath ?? undefined}>
          {result.outputPath !== null && host.isDesktopHost() && (
            <button type="button" className={secondaryButton} onClick={() => void openFolder(result.outputPath!)}>
              <FolderOpen size={16} /> Mở thư mục
            </button>
          )}
        </ResultBox>
      )}
    </DialogFrame>
  );
}
