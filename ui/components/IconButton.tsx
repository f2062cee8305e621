// A button that shows only an icon: its title is the tooltip and the name read out for it.
import type { ReactNode } from "react";

export function IconButton({
  title,
  label = title,
  onClick,
  disabled,
  danger,
  children,
}: {
  title: string;
  /** The name read out, where the tooltip alone does not say which row the button acts on. */
  label?: string;
  onClick: () => void;
  disabled?: boolean;
  /** Turns red on hover (delete buttons). */
  danger?: boolean;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      title={title}
      aria-label={label}
      disabled={disabled}
      onClick={onClick}
      className={`shrink-0 rounded-md p-1.5 text-slate-500 disabled:cursor-not-allowed disabled:opacity-30 disabled:hover:bg-transparent ${
        danger
          ? "hover:bg-red-50 hover:text-red-600 dark:hover:bg-red-500/15"
          : "hover:bg-slate-100 hover:text-slate-800 dark:hover:bg-hover-dark dark:hover:text-white"
      }`}
    >
      {children}
    </button>
  );
}
