import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { createAppStore, type AppStore } from "../store/appStore";
import { connectPage } from "../store/page";
import { StoreProvider } from "../store/StoreProvider";
import { AppShell } from "./AppShell";
import "../styles.css";

export function App({ store }: { store: AppStore }) {
  return (
    <StoreProvider store={store}>
      <AppShell />
    </StoreProvider>
  );
}

/** Creates the store, draws the frame into `root` and starts the load. */
export function mountApp(root: HTMLElement): AppStore {
  const store = createAppStore();
  connectPage(store);
  createRoot(root).render(
    <StrictMode>
      <App store={store} />
    </StrictMode>,
  );
  void store.start();
  return store;
}
