// Stand-ins for the pages that are not built yet: each names its page.
import { sectionTitles } from "../shell/sections";
import type { ActiveSection } from "../store/state";

export function PagePlaceholder({ section }: { section: ActiveSection }) {
  return (
    <div data-testid={`page-${section}`} className="p-8">
      <h1 className="text-xl font-semibold text-slate-900 dark:text-white">{sectionTitles[section]}</h1>
    </div>
  );
}
