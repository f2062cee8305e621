import { LoaderCircle } from "lucide-react";
import { PagePlaceholder } from "../pages/placeholders";
import { useAppStore } from "../store/StoreProvider";
import type { ActiveSection } from "../store/state";
import { ConfirmPromptDialog } from "./ConfirmPromptDialog";
import { ContractTabStrip } from "./ContractTabStrip";
import { Sidebar } from "./Sidebar";
import { ToastStack } from "./ToastStack";
import { TopBar } from "./TopBar";

export function LoadingScreen() {
  return (
    <div className="flex h-screen items-center justify-center gap-3 text-sm text-slate-500 dark:text-slate-400">
      <LoaderCircle size={20} className="animate-spin text-blue-600" />
      Đang nạp Quenlar Studio...
    </div>
  );
}

function PageArea({ section }: { section: ActiveSection }) {
  return <PagePlaceholder section={section} />;
}

export function AppShell() {
  const { loaded, activeSection, activeDialog, closeDialog } = useAppStore();
  if (!loaded) return <LoadingScreen />;
  return (
    <div className="app-shell-root flex h-screen overflow-hidden">
      <Sidebar />
      <div className="app-shell-column flex min-w-0 flex-1 flex-col">
        <TopBar />
        <ContractTabStrip />
        <main className="app-shell-main min-h-0 flex-1 overflow-auto">
          <PageArea section={activeSection} />
        </main>
      </div>
      <ToastStack />
      <ConfirmPromptDialog dialog={activeDialog} onClose={closeDialog} />
    </div>
  );
}
