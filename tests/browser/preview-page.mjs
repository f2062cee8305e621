// A page for the preview's browser tests and benchmark: the sheets of a contract laid out as the preview pane lays
// them out (a column of every offered kind, one after the other), with handles to change the contract and the
// settings and to time a render.
import { serveTestPage, projectFile } from "./store-testpage.mjs";

const entry = `
import { createElement, StrictMode } from ${JSON.stringify(projectFile("node_modules/react/index.js"))};
import { createRoot } from ${JSON.stringify(projectFile("node_modules/react-dom/client.js"))};
import { flushSync } from ${JSON.stringify(projectFile("node_modules/react-dom/index.js"))};
import { DocumentPreview } from ${JSON.stringify(projectFile("ui/documents/index.ts"))};
import { documentKindsFor } from ${JSON.stringify(projectFile("ui/calc/index.ts"))};
import { defaultSettings, defaultWorkspace, newContract } from ${JSON.stringify(projectFile("ui/model/index.ts"))};

const root = createRoot(document.getElementById("root"));
const state = { contract: newContract("design", defaultWorkspace()), settings: { ...defaultSettings }, signatures: [], kinds: null };

function view() {
  const kinds = state.kinds ?? documentKindsFor(state.contract).map((k) => k.kind);
  return createElement(
    "div",
    { className: "preview-scroll-desk" },
    createElement(
      "div",
      { className: "print-only-container", style: { width: "210mm", margin: "0 auto", display: "flex", flexDirection: "column", gap: "32px" } },
      kinds.map((kind) =>
        createElement(DocumentPreview, { key: kind, contract: state.contract, settings: state.settings, signatures: state.signatures, kind }),
      ),
    ),
  );
}

function render() {
  flushSync(() => root.render(createElement(StrictMode, null, view())));
}

window.__previewDefaults = { ...defaultSettings };
window.__preview = {
  newContract: (type) => newContract(type, defaultWorkspace()),
  show(patch) {
    for (const [key, value] of Object.entries(patch)) if (value !== undefined && key in state) state[key] = value;
    render();
  },
  /** Milliseconds to render the given contract from nothing (with the sheets' layout when asked), the median. */
  time(contract, runs, layout, kinds = null) {
    const times = [];
    state.kinds = kinds;
    for (let i = 0; i < runs; i++) {
      flushSync(() => root.render(createElement("div")));
      void document.body.offsetHeight;
      state.contract = { ...contract };
      const start = performance.now();
      render();
      if (layout) void document.body.offsetHeight;
      times.push(performance.now() - start);
    }
    times.sort((a, b) => a - b);
    return times[Math.floor(times.length / 2)];
  },
  /** Whether every document is built and every sheet laid out (off screen they follow the first frame). */
  settled: () =>
    !document.querySelector(".doc-sheet-waiting") &&
    [...document.querySelectorAll(".a4-doc-sheet")].every((s) => s.hasAttribute("data-laid-out")),
  /**
   * Renders the contract from nothing and waits until every sheet is built and laid out, sheets off screen included
   * (they follow the first frame one a frame): milliseconds to the end of the first frame, to the last sheet laid
   * out, and the longest frame on the way.
   */
  async settle(contract, kinds = null) {
    state.kinds = kinds;
    flushSync(() => root.render(createElement("div")));
    void document.body.offsetHeight;
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    state.contract = { ...contract };
    const start = performance.now();
    render();
    let last = start;
    let longest = 0;
    let firstFrame = 0;
    for (;;) {
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      if (!firstFrame) firstFrame = now - start;
      if (window.__preview.settled()) break;
    }
    return { firstFrame, all: last - start, longest, height: document.documentElement.scrollHeight };
  },
};
render();
`;

/** The page; `extra` is more module source appended to its entry (the benchmark's contracts). */
export function servePreviewPage(extra = "") {
  return serveTestPage(entry + extra);
}
