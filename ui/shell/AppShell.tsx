import type { ReactNode } from "react";
import { LoaderCircle } from "lucide-react";
import { ConfirmPromptDialog } from "../components/ConfirmPromptDialog";
import { ScreenBoundary } from "../components/ScreenBoundary";
import { useActions, useStore } from "../store/react";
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

/**
 * The frame around the page shown: `children` is the page area (the section switch); `banner`, when given,
 * stands above the page column's top bar (a notice that stays, such as saving being off).
 */
export function AppShell({ children, banner }: { children: ReactNode; banner?: ReactNode }) {
  const loaded = useStore((s) => s.loaded);
  if (!loaded) return <LoadingScreen />;
  return (
    <div className="app-shell-root flex h-screen overflow-hidden">
      <Sidebar />
      <div className="app-shell-column flex min-w-0 flex-1 flex-col">
        {banner}
        <TopBar />
        <ContractTabStrip />
        <main className="app-shell-main min-h-0 flex-1 overflow-auto">{children}</main>
      </div>
      <ToastStack />
      <SharedDialog />
    </div>
  );
}

function SharedDialog() {
  const dialog = useStore((s) => s.activeDialog);
  const { closeDialog } = useActions();
  return (
    <ScreenBoundary overlay resetKey={dialog} onLeave={closeDialog}>
      <ConfirmPromptDialog dialog={dialog} onClose={closeDialog} />
    </ScreenBoundary>
  );
}
