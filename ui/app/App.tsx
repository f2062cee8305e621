import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { chooseHost, type Host } from "../host";
import { AutosaveOffBanner } from "../features/settings/AutosaveOffBanner";
import { UpdateModal } from "../features/update/UpdateModal";
import { AppShell } from "../shell/AppShell";
import { createAppStore, type AppStore } from "../store/appStore";
import { connectPage } from "../store/page";
import { AppProviders } from "./providers";
import { SectionSwitch } from "./SectionSwitch";
import "../styles.css";

export function App({ store, host }: { store: AppStore; host: Host }) {
  return (
    <AppProviders store={store} host={host}>
      <AppShell banner={<AutosaveOffBanner />}>
        <SectionSwitch />
      </AppShell>
      <UpdateModal />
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
