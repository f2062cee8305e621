// Builds the page script of the dialog print test into one file: the print dialog with the real store and the
// desktop host, mounted over the program's own page, which opens it on a contract, chooses three documents of
// the set, two copies and the test queue, presses "In ngay ra máy in" and reports the result box's text.
//   node dialog_print_page.mjs OUT.js
import { mkdtemp, writeFile, rm, copyFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import react from "@vitejs/plugin-react";

const projectFile = (rel) => fileURLToPath(new URL(`../../${rel}`, import.meta.url));
const out = process.argv[2];
if (!out) throw new Error("usage: dialog_print_page.mjs OUT.js");

const entry = `
import { createElement } from ${JSON.stringify(projectFile("node_modules/react/index.js"))};
import { createRoot } from ${JSON.stringify(projectFile("node_modules/react-dom/client.js"))};
import { chooseHost } from ${JSON.stringify(projectFile("ui/host/index.ts"))};
import { createAppStore } from ${JSON.stringify(projectFile("ui/store/appStore.ts"))};
import { AppProviders } from ${JSON.stringify(projectFile("ui/app/providers.tsx"))};
import { PrintDialog } from ${JSON.stringify(projectFile("ui/features/export/index.ts"))};

const report = (name, value) => console.log("E2E " + JSON.stringify({ name, value }));
const until = async (find, ms = 120000) => {
  const end = Date.now() + ms;
  for (;;) {
    const found = find();
    if (found) return found;
    if (Date.now() > end) throw new Error("timed out");
    await new Promise((r) => setTimeout(r, 100));
  }
};
const setValue = (el, value) => {
  const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, "value").set.call(el, value);
  el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
};
const button = (root, text) => [...root.querySelectorAll("button, label")].find((b) => b.textContent.trim() === text);

async function main() {
  // The program's own page keeps running underneath; the dialog gets its own store over the same host.
  const host = chooseHost();
  const store = createAppStore(host);
  await store.start();
  const contract = { ...store.actions.createContract("design"), contractNumber: "15/2025/HĐKT" };
  const holder = document.createElement("div");
  document.body.appendChild(holder);
  createRoot(holder).render(
    createElement(AppProviders, { store, host },
      createElement(PrintDialog, { open: true, contract, activeDoc: "contract", onClose: () => report("closed", true) })),
  );
  report("word", store.getState().wordAvailable);
  const dialog = await until(() => holder.querySelector("[role=dialog]"));
  const select = await until(() => dialog.querySelector("select"));
  report("printers", [...select.options].map((o) => o.textContent));
  setValue(select, "QuenlarTest");
  button(dialog, "In nhiều văn bảnChọn trong 8 mẫu của bộ hồ sơ").click();
  await until(() => button(dialog, "2. Nghiệm thu"));
  for (const label of ["2. Nghiệm thu", "3. Thanh lý", "5. Báo giá chính", "6. BG cạnh tranh", "7. ĐNTT tạm ứng"]) {
    button(dialog, label).querySelector("input").click();
  }
  setValue(dialog.querySelector("input[type=number]"), "2");
  await new Promise((r) => setTimeout(r, 50));
  button(dialog, "In ngay ra máy in").click();
  // LibreOffice converts the three documents first: on a busy two-core machine that alone has taken 170 s.
  const result = await until(() => dialog.querySelector("[role=status]"), 400000);
  report("result", result.textContent);
  report("toasts", store.getState().toasts.map((t) => [t.message, t.tone]));
}
main().catch((e) => report("failed", String(e && e.stack || e)));
`;

const dir = await mkdtemp(join(tmpdir(), "quenlar-dialog-print-"));
try {
  await writeFile(join(dir, "entry.js"), entry);
  await build({
    configFile: false,
    root: dir,
    logLevel: "warn",
    plugins: [react()],
    define: { "process.env.NODE_ENV": '"production"' },
    build: {
      outDir: join(dir, "out"),
      emptyOutDir: true,
      minify: false,
      lib: { entry: join(dir, "entry.js"), formats: ["iife"], name: "quenlarDialogPrint", fileName: () => "page.js", cssFileName: "page" },
    },
  });
  await copyFile(join(dir, "out", "page.js"), out);
} finally {
  await rm(dir, { recursive: true, force: true });
}
