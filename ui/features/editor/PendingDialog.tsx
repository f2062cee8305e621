// Holds the place of a dialog that is still to come: a modal with its title and a close button.
import { useEffect } from "react";
import { DialogCloseButton } from "../../components/DialogCloseButton";

export function PendingDialog({ title, onClose }: { title: string; onClose: () => void }) {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);
  return (
    <div role="dialog" aria-modal="true" aria-label={title} className="no-print fixed inset-0 z-[90] flex items-center justify-center bg-slate-900/50 p-4">
      <div className="flex w-full max-w-md items-center gap-3 rounded-xl border border-slate-200 bg-white px-5 py-4 shadow-2xl dark:border-line-dark dark:bg-panel-dark">
        <h2 className="min-w-0 flex-1 text-base font-semibold text-slate-900 dark:text-white">{title}</h2>
        <DialogCloseButton onClose={onClose} />
      </div>
    </div>
  );
}
