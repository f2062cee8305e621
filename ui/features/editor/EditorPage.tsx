import { PagePlaceholder } from "../../components/PagePlaceholder";
import { sectionTitles } from "../../shell/sections";

export function EditorPage() {
  return <PagePlaceholder section="editor" title={sectionTitles.editor} />;
}
