// Ties the store to the page: the theme class on the root element, and a waiting save written when the page is
// hidden or the desktop window closes.
import type { Host } from "../host";
import type { AppStore } from "./appStore";

/**
 * Until the workspace has loaded, the root element keeps the theme it was started in (the desktop program starts it
 * in the stored workspace's theme, so the window is never drawn in the other one first); from then on it follows the
 * workspace's `theme`.
 */
export function connectPage(store: AppStore, host: Host, doc: Document = document): () => void {
  let theme: string | undefined;
  const applyTheme = () => {
    const { loaded, workspace } = store.getState();
    const next = workspace.theme;
    if (!loaded || next === theme) return;
    theme = next;
    doc.documentElement.classList.toggle("dark", next === "dark");
  };
  applyTheme();
  const unsubscribe = store.subscribe(applyTheme);

  const flush = () => void store.flush();
  const view = doc.defaultView;
  view?.addEventListener("pagehide", flush);
  host.onBeforeClose(() => store.flush());

  return () => {
    unsubscribe();
    view?.removeEventListener("pagehide", flush);
  };
}
