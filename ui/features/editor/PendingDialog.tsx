// Holds the place of a dialog that is still to come: a modal with its title and a close button.
import { DialogCloseButton } from "../../components/DialogCloseButton";
import { ModalFrame } from "../../components/ModalFrame";

export function PendingDialog({ title, onClose }: { title: string; onClose: () => void }) {
  return (
    <ModalFrame
      title={title}
      onClose={onClose}
      dimClass="bg-slate-900/50"
      boxClass="flex w-full max-w-md items-center gap-3 rounded-xl border border-slate-200 bg-white px-5 py-4 shadow-2xl dark:border-line-dark dark:bg-panel-dark"
    >
      <h2 className="min-w-0 flex-1 text-base font-semibold text-slate-900 dark:text-white">{title}</h2>
      <DialogCloseButton onClose={onClose} />
    </ModalFrame>
  );
}
