import { PagePlaceholder } from "../../components/PagePlaceholder";
import { sectionTitles } from "../../shell/sections";

export function SettingsPage() {
  return <PagePlaceholder section="settings" title={sectionTitles.settings} />;
}
