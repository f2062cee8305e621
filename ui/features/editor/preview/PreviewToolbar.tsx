// The preview pane's toolbar: the continuous view, the signature switch and its images, the page estimate, the zoom,
// printing and export. A memo of what it shows, so an edit of the contract does not draw it again.
import { memo } from "react";
import { Files, FileDown, PenLine, Printer, Stamp, ZoomIn, ZoomOut } from "lucide-react";
import { IconButton } from "../../../components/fields";
import { toolButtonClass, toolButtonOnClass } from "../looks";
import { zoomIn, zoomOut, zoomPercent, type SignatureTone } from "./paneLogic";

/** The pane's handlers the toolbar calls; the same object for the pane's life. */
export interface ToolbarActions {
  toggleSignatures: () => void;
  openSignatureAssign: () => void;
  openPrint: () => void;
  openExport: () => void;
}

const toneClasses: Record<SignatureTone, string> = {
  neutral: "border-slate-300 text-slate-700 hover:bg-slate-50 dark:border-line-dark dark:text-slate-300 dark:hover:bg-hover-dark",
  amber: "border-amber-300 bg-amber-50 text-amber-800 hover:bg-amber-100 dark:border-amber-500/40 dark:bg-amber-500/15 dark:text-amber-300",
  green: "border-emerald-300 bg-emerald-50 text-emerald-800 hover:bg-emerald-100 dark:border-emerald-500/40 dark:bg-emerald-500/15 dark:text-emerald-300",
};

export const PreviewToolbar = memo(function PreviewToolbar({
  continuous,
  onToggleContinuous,
  showSignatures,
  faceLabel,
  faceTone,
  pages,
  zoom,
  onZoomStep,
  onZoomFit,
  actions,
}: {
  continuous: boolean;
  onToggleContinuous: () => void;
  showSignatures: boolean;
  faceLabel: string;
  faceTone: SignatureTone;
  /** The page estimate; none until the sheets are all there. */
  pages: number | null;
  zoom: number;
  /** Zooms from the zoom shown by one step. */
  onZoomStep: (step: (zoom: number) => number) => void;
  /** Back to the zoom that fits the sheet into the desk. */
  onZoomFit: () => void;
  actions: ToolbarActions;
}) {
  return (
    <div
      data-testid="preview-toolbar"
      className="no-print flex shrink-0 flex-wrap items-center justify-between gap-2 border-b border-slate-200 bg-white px-3 py-2 dark:border-line-dark dark:bg-panel-dark"
    >
      <div className="flex flex-wrap items-center gap-2">
        <button
          type="button"
          aria-pressed={continuous}
          title="Xem nối tiếp toàn bộ văn bản trong bộ hồ sơ"
          onClick={onToggleContinuous}
          className={continuous ? toolButtonOnClass : toolButtonClass}
        >
          <Files size={14} />
          {continuous ? "Đang xem cả bộ" : "Xem cả bộ"}
        </button>
        <div className="flex items-center">
          <button
            type="button"
            data-testid="signature-switch"
            data-tone={faceTone}
            aria-pressed={showSignatures}
            title="Bật hoặc tắt hiển thị ảnh chữ ký & con dấu trên trang xem trước và khi xuất"
            onClick={actions.toggleSignatures}
            className={`flex items-center gap-1.5 rounded-l-lg border px-2.5 py-1.5 text-xs font-medium ${toneClasses[faceTone]}`}
          >
            <PenLine size={14} />
            {faceLabel}
          </button>
          <button
            type="button"
            title="Chọn hoặc tải ảnh chữ ký & con dấu gắn vào bộ hồ sơ này"
            onClick={actions.openSignatureAssign}
            className="-ml-px flex items-center gap-1.5 rounded-r-lg border border-slate-300 px-2.5 py-1.5 text-xs font-medium text-slate-700 hover:bg-slate-50 dark:border-line-dark dark:text-slate-300 dark:hover:bg-hover-dark"
          >
            <Stamp size={14} />
            Gắn ký/dấu
          </button>
        </div>
        {pages !== null && (
          <span data-testid="page-estimate" className="hidden text-xs text-slate-500 xl:inline dark:text-slate-400">
            ~{pages} trang A4
          </span>
        )}
      </div>

      <div className="flex items-center gap-2">
        <div className="flex items-center rounded-lg border border-slate-300 dark:border-line-dark">
          <IconButton title="Thu nhỏ" icon={ZoomOut} onClick={() => onZoomStep(zoomOut)} />
          <button
            type="button"
            data-testid="zoom-reset"
            title="Đặt lại tỷ lệ vừa khung"
            onClick={onZoomFit}
            className="min-w-[3.2rem] px-1 text-xs font-semibold tabular-nums text-slate-700 dark:text-slate-200"
          >
            {zoomPercent(zoom)}
          </button>
          <IconButton title="Phóng to" icon={ZoomIn} onClick={() => onZoomStep(zoomIn)} />
        </div>
        <button
          type="button"
          title="Chọn máy in thực Windows hoặc mở bằng Word để in"
          onClick={actions.openPrint}
          className={toolButtonClass}
        >
          <Printer size={14} />
          In
        </button>
        <button
          type="button"
          onClick={actions.openExport}
          className="flex items-center gap-1.5 rounded-lg bg-blue-600 px-3 py-1.5 text-xs font-semibold text-white hover:bg-blue-700"
        >
          <FileDown size={14} />
          Xuất Word / PDF
        </button>
      </div>
    </div>

  );
});
