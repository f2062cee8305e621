// A screen drawn over a store that started from a given stored workspace, as the program starts over its file.
import { act, type ReactElement } from "react";
import { HostProvider } from "../host/context";
import { createAppStore, type AppStore } from "../store/appStore";
import { StoreProvider } from "../store/react";
import { bodyRoot } from "./dom";
import { fakeHost } from "./fakeHost";

export interface StoredPage {
  container: HTMLElement;
  store: AppStore;
  /** Unmounts the screen and ends the store. */
  close: () => void;
}

/** Starts a store over `stored` (written as the stored text) and draws `page` under the host and the store. */
export async function pageOverStored(stored: unknown, page: ReactElement): Promise<StoredPage> {
  const { host } = fakeHost({ answers: { load_workspace_data: JSON.stringify(stored) } });
  const store = createAppStore(host);
  await store.start();
  const { container, root, unmount } = bodyRoot();
  act(() =>
    root.render(
      <HostProvider host={host}>
        <StoreProvider store={store}>{page}</StoreProvider>
      </HostProvider>,
    ),
  );
  return {
    container,
    store,
    close: () => {
      unmount();
      store.dispose();
    },
  };
}
