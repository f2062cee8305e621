// The lasting notice of a run in which nothing is saved: the stored data could be neither read nor moved out of
// the way (a read-only data folder), so saving could overwrite it. It says why and where, and offers the one
// way to keep the work of this run: a backup file written elsewhere.
import { Download, TriangleAlert } from "lucide-react";
import { useHost } from "../../host/context";
import { useActions, useStore, useStoreApi } from "../../store/react";
import { exportBackup } from "./backup";

export function AutosaveOffBanner() {
  const off = useStore((s) => s.autosaveOff);
  // The workspace is read when the button is pressed: the banner need not redraw on every edit.
  const store = useStoreApi();
  const actions = useActions();
  const host = useHost();
  if (off === null) return null;
  return (
    <div
      role="alert"
      data-testid="autosave-off"
      className="no-print flex shrink-0 flex-wrap items-center gap-x-4 gap-y-2 border-b border-red-200 bg-red-50 px-4 py-2.5 text-sm text-red-800 dark:border-red-900 dark:bg-red-950 dark:text-red-200"
    >
      <TriangleAlert size={18} className="shrink-0" />
      <p className="min-w-0 flex-1">
        <span className="font-semibold">Tự động lưu đã tắt trong lần chạy này</span> để không ghi đè dữ liệu đã lưu:{" "}
        {off.reason}. Thư mục dữ liệu: <span className="break-all font-mono text-xs">{off.dataDir}</span>. Các thay đổi
        sẽ không được lưu; hãy xuất tệp sao lưu để giữ lại.
      </p>
      <button
        type="button"
        data-testid="autosave-off-export"
        onClick={() => void exportBackup(host, store.getState().workspace, actions)}
        className="flex shrink-0 items-center gap-2 rounded-md bg-blue-600 px-3 py-1.5 font-medium text-white hover:bg-blue-700"
      >
        <Download size={16} />
        Xuất tệp sao lưu toàn bộ dữ liệu
      </button>
    </div>
  );
}
