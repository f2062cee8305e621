// A page for the export and print dialogs' browser tests: the real store and host choice (the desktop host when a
// host object was placed into the page before it loaded, else the plain browser's), one contract, and handles to
// open either dialog and to read the notifications and the closings.
import { serveTestPage, projectFile } from "./store-testpage.mjs";

const entry = `
import { createElement, useSyncExternalStore } from ${JSON.stringify(projectFile("node_modules/react/index.js"))};
import { createRoot } from ${JSON.stringify(projectFile("node_modules/react-dom/client.js"))};
import { chooseHost } from ${JSON.stringify(projectFile("ui/host/index.ts"))};
import { createAppStore } from ${JSON.stringify(projectFile("ui/store/appStore.ts"))};
import { AppProviders } from ${JSON.stringify(projectFile("ui/app/providers.tsx"))};
import { ExportBundleDialog, PrintDialog } from ${JSON.stringify(projectFile("ui/features/export/index.ts"))};

const host = chooseHost();
const store = createAppStore(host);
const shown = { which: null, activeDoc: "contract", contractId: null, closings: 0 };
const listeners = new Set();
let version = 0;
const changed = () => { version++; for (const l of listeners) l(); };
const subscribe = (l) => (listeners.add(l), () => listeners.delete(l));

function Dialogs() {
  useSyncExternalStore(subscribe, () => version);
  const contract = useSyncExternalStore(store.subscribe, () => store.getState().workspace.contracts.find((c) => c.id === shown.contractId) ?? null);
  if (!contract) return null;
  const onClose = () => { shown.which = null; shown.closings++; changed(); };
  return createElement("div", null,
    createElement(ExportBundleDialog, { open: shown.which === "export", contract, onClose }),
    createElement(PrintDialog, { open: shown.which === "print", contract, activeDoc: shown.activeDoc, onClose }),
  );
}

// Every notification raised, in order, however soon it goes again.
const raised = [];
const seen = new Set();
store.subscribe(() => {
  for (const t of store.getState().toasts) {
    if (seen.has(t.id)) continue;
    seen.add(t.id);
    raised.push([t.message, t.tone]);
  }
});

window.__dialogs = {
  /** Opens a dialog on a new design contract with the given members, after the settings' patch. */
  open(which, { contract = {}, settings = {}, activeDoc = "contract" } = {}) {
    store.actions.updateSettings(settings);
    const made = store.actions.createContract("design");
    store.actions.updateContract(made.id, (c) => ({ ...c, ...contract }));
    // The dialogs' own notifications only.
    for (const t of store.getState().toasts) store.actions.dismissToast(t.id);
    raised.length = 0;
    Object.assign(shown, { which, activeDoc, contractId: made.id });
    changed();
  },
  closings: () => shown.closings,
  /** The notifications raised since the dialog was opened, as [message, tone]. */
  toasts: () => raised.map((t) => [...t]),
};

store.start().then(() => {
  createRoot(document.getElementById("root")).render(createElement(AppProviders, { store, host }, createElement(Dialogs)));
  document.body.dataset.ready = "1";
});
`;

export function serveDialogsPage() {
  return serveTestPage(entry);
}
