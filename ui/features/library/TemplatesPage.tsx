import { PagePlaceholder } from "../../components/PagePlaceholder";
import { sectionTitles } from "../../shell/sections";

export function TemplatesPage() {
  return <PagePlaceholder section="templates" title={sectionTitles.templates} />;
}
