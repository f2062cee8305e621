// Builds the page script of the rich-text end-to-end test into one file:  node richtext_page.mjs OUT.js [tidy]
// The script runs in the program's real page (WebKitGTK) through the test host. It starts a store of its own on the
// desktop host, makes a contract, shows the clauses step for it in place of the frame and reports where the
// Article 7 body is and what every change stores. With "tidy" it reports instead where the fifth paragraph of the
// Article 4 body ends and where the first one's eleventh letter is, and every change of that body. It reports every
// move of the caret in an editing area. Keys and clicks come from the test, through XTEST.
import { mkdtemp, rm, writeFile, copyFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";

const project = (rel) => fileURLToPath(new URL(`../../${rel}`, import.meta.url));
const out = process.argv[2];
if (!out) throw new Error("usage: node richtext_page.mjs OUT.js [tidy]");
const tidy = process.argv[3] === "tidy";

const entry = `
import { createElement } from ${JSON.stringify(project("node_modules/react/index.js"))};
import { createRoot } from ${JSON.stringify(project("node_modules/react-dom/client.js"))};
import { chooseHost } from ${JSON.stringify(project("ui/host/index.ts"))};
import { createAppStore } from ${JSON.stringify(project("ui/store/appStore.ts"))};
import { connectPage } from ${JSON.stringify(project("ui/store/page.ts"))};
import { ClauseEditor } from ${JSON.stringify(project("ui/features/editor/steps/ClauseEditor.tsx"))};
import { readCaret } from ${JSON.stringify(project("ui/components/richTextCaret.ts"))};

const report = (name, value) => console.log("E2E " + JSON.stringify({ name, value }));
const centre = (el) => {
  const r = el.getBoundingClientRect();
  return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
};

async function main() {
  // The frame's own store loads (and on a first start writes) the workspace first.
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const host = chooseHost();
  const store = createAppStore(host);
  connectPage(store, host);
  await store.start();
  const contract = store.actions.createContract("design");
  const id = contract.id;
  const current = () => store.getState().workspace.contracts.find((c) => c.id === id);

  const holder = document.createElement("div");
  holder.style.cssText = "position:fixed;inset:0;z-index:1000;overflow:auto;padding:16px;background:white";
  document.body.append(holder);
  const root = createRoot(holder);
  const onChange = (update) => store.actions.updateContract(id, update);
  const draw = () => root.render(createElement(ClauseEditor, { contract: current(), onChange }));
  store.subscribe(draw);
  draw();

  const watched = ${JSON.stringify(tidy ? "article4PartyB" : "article7Body")};
  let last = JSON.stringify(current().clauses[watched]);
  store.subscribe(() => {
    const body = JSON.stringify(current().clauses[watched]);
    if (body !== last) report(${JSON.stringify(tidy ? "article4" : "article7")}, JSON.parse((last = body)));
  });
  // Where the caret is, as the article, the line and the place in it, whenever that changes: a click has reached
  // the page once its caret is reported (the web view passes clicks and keys on in separate queues).
  let lastCaret = "";
  document.addEventListener("selectionchange", () => {
    const area = document.activeElement;
    const caret = area?.classList.contains("rich-text-area") ? readCaret(area) : null;
    if (!caret) return;
    const lines = caret.text.slice(0, caret.offset).split("\\n");
    const value = { article: area.closest("section[data-article]")?.dataset.article, line: lines.length - 1,
                    column: lines.at(-1).length };
    if (JSON.stringify(value) !== lastCaret) report("caret", JSON.parse((lastCaret = JSON.stringify(value))));
  });
  // The end of the fifth paragraph of Article 4: the right edge of its last letter.
  const fifthEnd = () => {
    const area = holder.querySelector('section[data-article="4"] .rich-text-area');
    if (!area) return setTimeout(fifthEnd, 50);
    const text = [...area.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE)[4];
    const range = document.createRange();
    range.setStart(text, text.data.length - 1);
    range.setEnd(text, text.data.length);
    holder.scrollTop += range.getBoundingClientRect().top - holder.clientHeight / 2;
    // And the point after the first paragraph's eleventh letter.
    const first = document.createRange();
    const start = [...area.childNodes].find((n) => n.nodeType === Node.TEXT_NODE);
    first.setStart(start, 10);
    first.setEnd(start, 11);
    setTimeout(() => {
      const r = [...range.getClientRects()].at(-1);
      const f = first.getBoundingClientRect();
      report("fifth", {
        x: Math.floor(r.right) - 1,
        y: Math.round(r.top + r.height / 2),
        firstX: Math.floor(f.right) - 1,
        firstY: Math.round(f.top + f.height / 2),
        id,
        body: current().clauses.article4PartyB,
      });
    }, 300);
  };
  const wait = () => {
    const area = holder.querySelector('section[data-article="7"] .rich-text-area');
    if (!area) return setTimeout(wait, 50);
    area.scrollIntoView({ block: "center" });
    setTimeout(() => report("area", { ...centre(area), id, paragraphs: current().clauses.article7Body.length }), 300);
  };
  ${tidy ? "fifthEnd" : "wait"}();
}
main().catch((e) => report("error", String(e)));
`;

const dir = await mkdtemp(join(tmpdir(), "quenlar-richtext-e2e-"));
try {
  await writeFile(join(dir, "entry.js"), entry);
  await build({
    // The program's own build settings (plugins, version), written as one script.
    configFile: project("vite.config.ts"),
    logLevel: "warn",
    define: { "process.env.NODE_ENV": JSON.stringify("production") },
    build: {
      outDir: join(dir, "out"),
      emptyOutDir: true,
      minify: false,
      cssCodeSplit: true,
      lib: { entry: join(dir, "entry.js"), formats: ["iife"], name: "richTextE2E", fileName: () => "page.js" },
    },
  });
  await copyFile(join(dir, "out", "page.js"), out);
} finally {
  await rm(dir, { recursive: true, force: true });
}
