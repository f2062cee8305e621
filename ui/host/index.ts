// The only way to the desktop host. The page picks its host once, at start: the desktop one when the host has
// placed its object into the page, else the plain browser's stand-in.
import { createBrowserHost } from "./browser";
import { createDesktopHost } from "./desktop";
import type { Host } from "./host";

export function chooseHost(): Host {
  const bridge = globalThis.__QUENLAR_HOST__;
  return bridge ? createDesktopHost(bridge) : createBrowserHost();
}

export * from "./host";
export * from "./types";
export * from "./commands";
export * from "./wrappers";
export { createBrowserHost, type BrowserHostOptions } from "./browser";
export { createDesktopHost } from "./desktop";
export { downloadBlob, lastPathSegment } from "./download";
export { base64ToBytes } from "../calc/base64";
