// The cross in a dialog's header: closes it, named "Đóng" for the keyboard and the tooltip.
import { X } from "lucide-react";

export function DialogCloseButton({ onClose }: { onClose: () => void }) {
  return (
    <button
      type="button"
      title="Đóng"
      aria-label="Đóng"
      onClick={onClose}
      className="rounded-md p-1 text-slate-400 hover:bg-slate-100 hover:text-slate-700 dark:hover:bg-hover-dark dark:hover:text-white"
    >
      <X size={18} />
    </button>
  );
}
