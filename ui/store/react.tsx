// The React side of the store: one provider around the frame; components read the state through selectors and
// re-render only when what they selected changes.
import { createContext, useContext, useEffect, useMemo, useRef, useSyncExternalStore, type ReactNode } from "react";
import type { AppActions, AppStore } from "./appStore";
import type { AppState } from "./state";

const StoreContext = createContext<AppStore | null>(null);

export function StoreProvider({ store, children }: { store: AppStore; children: ReactNode }) {
  return <StoreContext.Provider value={store}>{children}</StoreContext.Provider>;
}

/** The store itself, for flows that read the newest state while they run. */
export function useStoreApi(): AppStore {
  const store = useContext(StoreContext);
  if (!store) throw new Error("the store hooks need a StoreProvider");
  return store;
}

/**
 * The part of the state that `selector` picks. The component re-renders only when that part changes, as told by
 * `equality` (same value by default); an equal new selection keeps the old one, so it is safe to pass on.
 */
export function useStore<T>(selector: (state: AppState) => T, equality: (a: T, b: T) => boolean = Object.is): T {
  const store = useStoreApi();
  const committed = useRef<{ value: T } | null>(null);
  const getSelection = useMemo(() => {
    let seen: { state: AppState; value: T } | null = null;
    return () => {
      const state = store.getState();
      if (seen && seen.state === state) return seen.value;
      const next = selector(state);
      const previous = seen ?? committed.current;
      seen = { state, value: previous && equality(previous.value, next) ? previous.value : next };
      return seen.value;
    };
  }, [store, selector, equality]);
  const value = useSyncExternalStore(store.subscribe, getSelection, getSelection);
  useEffect(() => {
    committed.current = { value };
  });
  return value;
}

/** The store's operations; they never change, so reading them causes no re-render. */
export function useActions(): AppActions {
  return useStoreApi().actions;
}
