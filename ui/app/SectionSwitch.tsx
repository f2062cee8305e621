// The page area: exactly one page, by the section shown.
import type { ComponentType } from "react";
import { DashboardPage } from "../features/dashboard/DashboardPage";
import { EditorPage } from "../features/editor/EditorPage";
import { ExportBundleDialog, PrintDialog } from "../features/export";
import { DirectoryPage } from "../features/library/DirectoryPage";
import { SignaturesPage } from "../features/library/SignaturesPage";
import { LibraryPage } from "../features/library/LibraryPage";
import { SettingsPage } from "../features/settings/SettingsPage";
import { ScreenBoundary } from "../components/ScreenBoundary";
import { useStore } from "../store/react";
import type { ActiveSection } from "../store/state";

// The editor's pane opens the export screen's dialogs; features do not import each other, so they meet here.
function EditorWithDialogs() {
  return <EditorPage exportDialog={ExportBundleDialog} printDialog={PrintDialog} />;
}

const pages: Record<ActiveSection, ComponentType> = {
  dashboard: DashboardPage,
  editor: EditorWithDialogs,
  parties: DirectoryPage,
  templates: LibraryPage,
  signatures: SignaturesPage,
  settings: SettingsPage,
};

export function SectionSwitch() {
  const section = useStore((s) => s.activeSection);
  const Page = pages[section];
  return (
    <ScreenBoundary resetKey={section}>
      <Page />
    </ScreenBoundary>
  );
}
