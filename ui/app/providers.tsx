// What every screen reaches through context: the store and the host.
import type { ReactNode } from "react";
import { HostProvider } from "../host/context";
import type { Host } from "../host";
import type { AppStore } from "../store/appStore";
import { StoreProvider } from "../store/react";

export function AppProviders({ store, host, children }: { store: AppStore; host: Host; children: ReactNode }) {
  return (
    <HostProvider host={host}>
      <StoreProvider store={store}>{children}</StoreProvider>
    </HostProvider>
  );
}
