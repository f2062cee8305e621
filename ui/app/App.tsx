import { StrictMode, type ReactNode } from "react";
import { createRoot } from "react-dom/client";
import { chooseHost, type Host } from "../host";
import { ScreenBoundary } from "../components/ScreenBoundary";
import { AutosaveOffBanner } from "../features/settings/AutosaveOffBanner";
import { UpdateModal } from "../features/update/UpdateModal";
import { AppShell } from "../shell/AppShell";
import { createAppStore, type AppStore } from "../store/appStore";
import { connectPage } from "../store/page";
import { useActions } from "../store/react";
import { AppProviders } from "./providers";
import { SectionSwitch } from "./SectionSwitch";
import "../styles.css";

/** The update dialog's boundary: its way out also closes the dialog. */
function ClosingBoundary({ children }: { children: ReactNode }) {
  const { setUpdateModalOpen } = useActions();
  return (
    <ScreenBoundary overlay onLeave={() => setUpdateModalOpen(false)}>
      {children}
    </ScreenBoundary>
  );
}

export function App({ store, host }: { store: AppStore; host: Host }) {
  return (
    <AppProviders store={store} host={host}>
      <AppShell banner={<AutosaveOffBanner />}>
        <SectionSwitch />
      </AppShell>
      <ClosingBoundary>
        <UpdateModal />
      </ClosingBoundary>
    </AppProviders>
  );
}

/** Picks the host, creates the store, draws the frame into `root` and starts the load. */
export function mountApp(root: HTMLElement, host: Host = chooseHost()): AppStore {
  const store = createAppStore(host);
  connectPage(store, host);
  createRoot(root).render(
    <StrictMode>
      <App store={store} host={host} />
    </StrictMode>,
  );
  void store.start();
  return store;
}
