// A titled section of a step screen, with an optional command at the right of its heading.
import type { ReactNode } from "react";
import { toolButtonClass } from "../looks";

export function StepSection({
  title,
  icon,
  action,
  children,
}: {
  title?: string;
  /** Drawn before the title. */
  icon?: ReactNode;
  action?: ReactNode;
  children: ReactNode;
}) {
  return (
    <section className="rounded-xl border border-slate-200 bg-white p-4 dark:border-line-dark dark:bg-panel-dark">
      {(title || action) && (
        // The command goes under the title, at the right, where both do not fit in one line.
        <div className="mb-3 flex flex-wrap items-center justify-between gap-x-3 gap-y-2">
          {title && (
            <h3 className="flex items-center gap-2 text-sm font-semibold text-slate-800 dark:text-slate-100">
              {icon}
              {title}
            </h3>
          )}
          {action && <div className="ml-auto">{action}</div>}
        </div>
      )}
      {children}
    </section>
  );
}

/** A secondary button with an icon, as the commands beside a section heading. */
export function SectionButton({ icon, label, onClick }: { icon: ReactNode; label: string; onClick: () => void }) {
  return (
    <button
      type="button"
      onClick={onClick}
      className={toolButtonClass}
    >
      {icon}
      {label}
    </button>
  );
}
