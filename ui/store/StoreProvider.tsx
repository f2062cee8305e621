// The React side of the store: one provider around the frame, one hook for the state and the operations.
import { createContext, useContext, useMemo, useSyncExternalStore, type ReactNode } from "react";
import type { AppActions, AppStore } from "./appStore";
import type { AppState } from "./state";

const StoreContext = createContext<AppStore | null>(null);

export function StoreProvider({ store, children }: { store: AppStore; children: ReactNode }) {
  return <StoreContext.Provider value={store}>{children}</StoreContext.Provider>;
}

/** The current state together with every operation; re-renders on every change. */
export function useAppStore(): AppState & AppActions {
  const store = useContext(StoreContext);
  if (!store) throw new Error("useAppStore needs a StoreProvider");
  const state = useSyncExternalStore(store.subscribe, store.getState);
  return useMemo(() => ({ ...state, ...store.actions }), [state, store]);
}
