// The frame both export-side dialogs share: a dimmed backdrop over the whole window, a title row with a close
// button, a body that scrolls when taller than 90 % of the window, and a footer. Never printed.
import type { ReactNode } from "react";
import { CheckCircle2, Loader2 } from "lucide-react";
import { DialogCloseButton } from "../../components/DialogCloseButton";
import { ModalFrame } from "../../components/ModalFrame";
import { buildWaiting } from "../../documents/preview/laidOutLater";

export function DialogFrame({
  title,
  icon,
  onClose,
  footer,
  children,
  widthClass = "max-w-2xl",
  busy = false,
}: {
  title: string;
  icon: ReactNode;
  onClose: () => void;
  footer: ReactNode;
  children: ReactNode;
  widthClass?: string;
  /** While the dialog's work runs, Escape leaves it open. */
  busy?: boolean;
}) {
  return (
    <ModalFrame
      title={title}
      onClose={onClose}
      closable={!busy}
      boxClass={`flex max-h-[90vh] w-full ${widthClass} flex-col rounded-xl border border-slate-200 bg-white shadow-2xl dark:border-line-dark dark:bg-panel-dark`}
    >
      <div className="flex items-center gap-3 border-b border-slate-200 px-5 py-4 dark:border-line-dark">
        <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-full bg-blue-50 text-blue-600 dark:bg-blue-500/15 dark:text-blue-400">
          {icon}
        </span>
        <h2 className="min-w-0 flex-1 text-base font-semibold text-slate-900 dark:text-white">{title}</h2>
        <DialogCloseButton onClose={onClose} />
      </div>
      <div className="min-h-0 flex-1 space-y-5 overflow-y-auto px-5 py-4 text-sm text-slate-700 dark:text-slate-300">
        {children}
      </div>
      <div className="flex flex-wrap items-center gap-2 border-t border-slate-200 px-5 py-3 dark:border-line-dark">{footer}</div>
    </ModalFrame>
  );
}

export function SectionTitle({ children, aside }: { children: ReactNode; aside?: ReactNode }) {
  return (
    <div className="mb-2 flex items-center justify-between gap-2">
      <h3 className="text-sm font-semibold text-slate-900 dark:text-white">{children}</h3>
      {aside && <div className="flex items-center gap-3 text-xs">{aside}</div>}
    </div>
  );
}

/** A choice card: a radio-like button with a title and a note, highlighted when chosen. */
export function ChoiceCard({
  chosen,
  title,
  note,
  onChoose,
}: {
  chosen: boolean;
  title: string;
  note: string;
  onChoose: () => void;
}) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={chosen}
      onClick={onChoose}
      className={`rounded-lg border p-3 text-left transition-colors ${
        chosen
          ? "border-blue-500 bg-blue-50 ring-1 ring-blue-500 dark:bg-blue-500/10"
          : "border-slate-200 hover:border-slate-300 dark:border-line-dark dark:hover:bg-hover-dark"
      }`}
    >
      <span className="block font-semibold text-slate-900 dark:text-white">{title}</span>
      <span className="mt-1 block text-xs text-slate-500 dark:text-slate-400">{note}</span>
    </button>
  );
}

/** A tick box with its label, highlighted when ticked. */
export function TickBox({
  checked,
  label,
  onToggle,
  highlight = false,
}: {
  checked: boolean;
  label: string;
  onToggle: () => void;
  highlight?: boolean;
}) {
  return (
    <label
      className={`flex cursor-pointer items-center gap-2 rounded-md px-2 py-1.5 ${
        highlight && checked ? "bg-blue-50 text-blue-900 dark:bg-blue-500/10 dark:text-blue-100" : ""
      }`}
    >
      <input type="checkbox" checked={checked} onChange={onToggle} className="h-4 w-4 accent-blue-600" />
      <span>{label}</span>
    </label>
  );
}

export const linkButton = "font-medium text-blue-600 hover:underline disabled:opacity-50 dark:text-blue-400";
export const secondaryButton =
  "inline-flex items-center gap-2 rounded-lg border border-slate-300 px-4 py-2 text-sm font-medium text-slate-700 hover:bg-slate-50 disabled:cursor-not-allowed disabled:opacity-50 dark:border-line-dark dark:text-slate-300 dark:hover:bg-hover-dark";
export const primaryButton =
  "inline-flex items-center gap-2 rounded-lg bg-blue-600 px-4 py-2 text-sm font-semibold text-white hover:bg-blue-700 disabled:cursor-not-allowed disabled:opacity-60";

/**
 * Closes the dialog first, then opens the page's print after `delayMs`, so the dialog is gone from the print. The
 * documents of the preview that still wait for their turn are built first: the print must not depend on whether the
 * web view tells the page before it prints.
 */
export function printPageAfter(onClose: () => void, delayMs: number): void {
  onClose();
  setTimeout(() => {
    buildWaiting();
    window.print();
  }, delayMs);
}

/** A button's content: its icon and label, or a turning icon and the busy label while its work runs. */
export function BusyLabel({ busy, icon, label, busyLabel = label }: { busy: boolean; icon: ReactNode; label: string; busyLabel?: string }) {
  return (
    <>
      {busy ? <Loader2 size={16} className="animate-spin" /> : icon} {busy ? busyLabel : label}
    </>
  );
}

/** The green box with the last result, and what may go with it. */
export function ResultBox({ message, detail, children }: { message: string; detail?: string; children?: ReactNode }) {
  return (
    <div
      role="status"
      className="flex flex-wrap items-center gap-3 rounded-lg border border-emerald-200 bg-emerald-50 p-3 text-emerald-800 dark:border-emerald-500/30 dark:bg-emerald-500/10 dark:text-emerald-200"
    >
      <CheckCircle2 size={18} className="shrink-0" />
      <span className="min-w-0 flex-1">
        {message}
        {/* Where the files went. */}
        {detail && <span data-testid="result-path" className="mt-0.5 block break-all text-xs">{detail}</span>}
      </span>
      {children}
    </div>
  );
}
