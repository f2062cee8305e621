// The update dialog: the announced version and its notes, the download's progress and the installation.
// It reads and changes the store only; the frame's other screens stay covered while it is shown. Only its buttons
// close it: clicks on the dim layer and keys (Escape too) do not.
import { AlertCircle, ArrowRight, Download, LoaderCircle, RefreshCw, Sparkles } from "lucide-react";
import { updateProgressView } from "../../calc/update";
import { DialogCloseButton } from "../../components/DialogCloseButton";
import { ModalFrame } from "../../components/ModalFrame";
import { useActions, useStore } from "../../store/react";

export function UpdateModal() {
  const open = useStore((s) => s.updateModalOpen);
  const update = useStore((s) => s.availableUpdate);
  const installing = useStore((s) => s.installingUpdate);
  const progress = useStore((s) => s.updateProgress);
  const error = useStore((s) => s.updateError);
  const appVersion = useStore((s) => s.appVersion);
  const { setUpdateModalOpen, installUpdateNow } = useActions();

  if (!open || !update?.available) return null;
  const notes = (update.notes ?? "").trim();
  const view = updateProgressView(progress);
  const close = () => setUpdateModalOpen(false);

  return (
    <ModalFrame
      title="Có phiên bản mới của Quenlar Studio"
      layer="update"
      testId="update-modal"
      dimClass="bg-slate-900/60 backdrop-blur-sm"
      boxClass="w-full max-w-lg rounded-xl border border-slate-200 bg-white shadow-2xl dark:border-line-dark dark:bg-panel-dark"
    >
      <div className="flex items-start gap-3 border-b border-slate-200 px-5 py-4 dark:border-line-dark">
        <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-lg bg-blue-600 text-white">
          <Sparkles size={20} />
        </span>
        <div className="min-w-0 flex-1">
          <h2 id="update-modal-title" className="text-base font-semibold text-slate-900 dark:text-ink-dark">
            Có phiên bản mới của Quenlar Studio
          </h2>
          <p className="mt-0.5 text-xs text-slate-500 dark:text-slate-400">Toàn bộ hợp đồng &amp; danh bạ đã lưu sẽ được giữ nguyên</p>
        </div>
        {!installing && (
          <DialogCloseButton onClose={close} />
        )}
      </div>

      <div className="space-y-4 px-5 py-4">
        <div className="flex items-center justify-between gap-3 rounded-lg border border-slate-200 bg-slate-50 px-4 py-3 dark:border-line-dark dark:bg-hover-dark">
          <div>
            <div className="text-[11px] uppercase tracking-wide text-slate-500 dark:text-slate-400">Hiện tại</div>
            <div data-testid="update-current" className="font-semibold text-slate-700 dark:text-slate-200">
              v{update.currentVersion || appVersion}
            </div>
          </div>
          <ArrowRight size={18} className="text-slate-400" />
          <div className="text-right">
            <div className="text-[11px] uppercase tracking-wide text-slate-500 dark:text-slate-400">Phiên bản mới</div>
            <div data-testid="update-version" className="font-semibold text-blue-600 dark:text-blue-400">
              v{update.version}
            </div>
          </div>
        </div>

        {notes !== "" && (
          <div>
            <div className="mb-1 text-xs font-semibold text-slate-600 dark:text-slate-300">Nội dung cập nhật</div>
            {/* Server text: a plain text node, its line breaks and spaces kept. */}
            <div
              data-testid="update-notes"
              className="max-h-[160px] overflow-y-auto whitespace-pre-wrap rounded-lg border border-slate-200 bg-white p-3 text-sm text-slate-700 dark:border-line-dark dark:bg-canvas-dark dark:text-slate-200"
            >
              {notes}
            </div>
          </div>
        )}

        {installing && (
          <div data-testid="update-progress">
            <div className="flex items-center justify-between gap-3 text-sm">
              <span className="flex items-center gap-2 text-slate-700 dark:text-slate-200">
                <LoaderCircle size={16} className="animate-spin text-blue-600" />
                <span data-testid="update-stage">{view.label}</span>
              </span>
              <span data-testid="update-percent" className="font-semibold tabular-nums text-blue-600 dark:text-blue-400">
                {view.percent}%
              </span>
            </div>
            <div className="mt-2 h-2 overflow-hidden rounded-full bg-slate-200 dark:bg-line-dark">
              <div data-testid="update-bar" className="h-full rounded-full bg-blue-600 transition-[width]" style={{ width: `${view.barPercent}%` }} />
            </div>
            {view.sizes !== null && (
              <div data-testid="update-sizes" className="mt-1 text-right text-xs tabular-nums text-slate-500 dark:text-slate-400">
                {view.sizes}
              </div>
            )}
          </div>
        )}

        {error && (
          <div
            data-testid="update-error"
            role="alert"
            className="flex items-start gap-2 rounded-lg border border-red-200 bg-red-50 px-3 py-2 text-sm text-red-700 dark:border-red-500/30 dark:bg-red-500/10 dark:text-red-300"
          >
            <AlertCircle size={16} className="mt-0.5 shrink-0" />
            <span className="min-w-0 break-words">{error}</span>
          </div>
        )}
      </div>

      <div className="flex justify-end gap-2 border-t border-slate-200 px-5 py-3 dark:border-line-dark">
        {!installing && (
          <button
            type="button"
            onClick={close}
            className="rounded-lg border border-slate-300 px-4 py-2 text-sm font-medium text-slate-700 hover:bg-slate-50 dark:border-line-dark dark:text-slate-200 dark:hover:bg-hover-dark"
          >
            Để sau
          </button>
        )}
        <button
          type="button"
          data-testid="update-install"
          disabled={installing}
          onClick={() => void installUpdateNow()}
          className="flex items-center gap-2 rounded-lg bg-blue-600 px-4 py-2 text-sm font-semibold text-white hover:bg-blue-700 disabled:cursor-not-allowed disabled:opacity-70"
        >
          {installing ? <RefreshCw size={16} className="animate-spin" /> : <Download size={16} />}
          {installing ? "Đang cập nhật..." : "Cập nhật & Khởi động lại"}
        </button>
      </div>
    </ModalFrame>
  );
}
