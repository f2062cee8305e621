// Stands in for a page that is not built yet: names the page.
import type { ActiveSection } from "../store/state";

export function PagePlaceholder({ section, title }: { section: ActiveSection; title: string }) {
  return (
    <div data-testid={`page-${section}`} className="p-8">
      <h1 className="text-xl font-semibold text-slate-900 dark:text-white">{title}</h1>
    </div>
  );
}
