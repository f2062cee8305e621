import { PagePlaceholder } from "../../components/PagePlaceholder";
import { sectionTitles } from "../../shell/sections";

export function PartiesPage() {
  return <PagePlaceholder section="parties" title={sectionTitles.parties} />;
}
