import { mountApp } from "./app/App";

// The same script also runs in the signature clean-up worker, which has no document and mounts nothing.
if (typeof document !== "undefined") mountApp(document.getElementById("root")!);
