// Style classes the editor's bars share.

const toolButtonBase = "flex shrink-0 items-center gap-1.5 rounded-lg border px-2.5 py-1.5 text-xs font-medium";

/** A bordered secondary button of a toolbar or a section heading. */
export const toolButtonClass = `${toolButtonBase} border-slate-300 text-slate-700 hover:bg-slate-50 dark:border-line-dark dark:text-slate-300 dark:hover:bg-hover-dark`;

/** The same button while the state it switches is on. */
export const toolButtonOnClass = `${toolButtonBase} border-blue-600 bg-blue-600 text-white`;

/** A step button or a kind tab: filled while it is the one shown. The caller gives its display (a flex item or inline). */
export function pillClass(active: boolean): string {
  return `shrink-0 items-center gap-1.5 whitespace-nowrap rounded-lg px-2 py-1.5 text-xs font-medium ${
    active ? "bg-blue-600 text-white" : "text-slate-600 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-hover-dark"
  }`;
}
