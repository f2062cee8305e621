// A button that shows only an icon: its title is the tooltip and, unless a label says more, the name read out.
import type { ComponentType } from "react";
import type { LucideProps } from "lucide-react";

export interface IconButtonProps {
  /** Tooltip, and the accessible name unless `label` is given. */
  title: string;
  /** The name read out, where the tooltip alone does not say which row the button acts on. */
  label?: string;
  icon: ComponentType<LucideProps>;
  onClick: () => void;
  disabled?: boolean;
  /** "danger" turns red on hover (delete buttons). */
  tone?: "neutral" | "danger";
  className?: string;
}

export function IconButton({ title, label = title, icon: Icon, onClick, disabled, tone = "neutral", className }: IconButtonProps) {
  const toneClass =
    tone === "danger"
      ? "hover:bg-red-50 hover:text-red-600 dark:hover:bg-red-500/15"
      : "hover:bg-slate-100 hover:text-slate-800 dark:hover:bg-hover-dark dark:hover:text-white";
  return (
    <button
      type="button"
      title={title}
      aria-label={label}
      onClick={onClick}
      disabled={disabled}
      className={`shrink-0 rounded-md p-1.5 text-slate-500 disabled:cursor-not-allowed disabled:opacity-35 disabled:hover:bg-transparent ${toneClass} ${className ?? ""}`}
    >
      <Icon size={15} aria-hidden="true" />
    </button>
  );
}
