import { PagePlaceholder } from "../../components/PagePlaceholder";
import { sectionTitles } from "../../shell/sections";

export function SignaturesPage() {
  return <PagePlaceholder section="signatures" title={sectionTitles.signatures} />;
}
