import { PagePlaceholder } from "../../components/PagePlaceholder";
import { sectionTitles } from "../../shell/sections";

export function DashboardPage() {
  return <PagePlaceholder section="dashboard" title={sectionTitles.dashboard} />;
}
