// A page for the rich-text browser tests: one RichTextEditor and one clause step, each over its own state, with
// handles to set values from outside, to remount, and to read what was handed out. `window.__hit` records any
// script that a payload manages to run.
import { serveTestPage, projectFile } from "./store-testpage.mjs";

const entry = `
import { createElement } from ${JSON.stringify(projectFile("node_modules/react/index.js"))};
import { createRoot } from ${JSON.stringify(projectFile("node_modules/react-dom/client.js"))};
import { flushSync } from ${JSON.stringify(projectFile("node_modules/react-dom/index.js"))};
import { RichTextEditor } from ${JSON.stringify(projectFile("ui/components/RichTextEditor.tsx"))};
import { ClauseEditor } from ${JSON.stringify(projectFile("ui/features/editor/steps/ClauseEditor.tsx"))};
import { defaultWorkspace, newContract } from ${JSON.stringify(projectFile("ui/model/index.ts"))};

window.__hits = [];
window.__hit = (what) => window.__hits.push(String(what));

const root = createRoot(document.getElementById("root"));
const state = { mode: "editor", key: 0, value: "", props: {}, changes: [], contract: null, updates: 0 };

function view() {
  if (state.mode === "clauses") {
    return createElement(ClauseEditor, {
      key: state.key,
      contract: state.contract,
      onChange: (update) => {
        state.contract = update(state.contract);
        state.updates++;
        render();
      },
    });
  }
  return createElement(RichTextEditor, {
    key: state.key,
    ...state.props,
    value: state.value,
    onChange: (markup) => {
      state.changes.push(markup);
      state.value = markup;
      render();
    },
  });
}

function render() {
  root.render(view());
}

window.__rt = {
  /** Shows a fresh editor for this value (and props). */
  mount(value, props = {}) {
    Object.assign(state, { mode: "editor", value, props, changes: [], key: state.key + 1 });
    flushSync(render);
  },
  /** A change from elsewhere: the new value reaches the editor as its value. */
  setValue(value) {
    state.value = value;
    flushSync(render);
  },
  /** A fresh editor of the current value, as when the step is shown again. */
  remount() {
    state.key++;
    flushSync(render);
  },
  changes: () => [...state.changes],
  value: () => state.value,
};

window.__clauses = {
  mount(patch = {}) {
    const c = newContract("design", defaultWorkspace());
    Object.assign(state, { mode: "clauses", contract: { ...c, clauses: { ...c.clauses, ...patch } }, updates: 0, key: state.key + 1 });
    flushSync(render);
  },
  contract: () => state.contract,
  updates: () => state.updates,
};
`;

export function serveRichTextPage() {
  return serveTestPage(entry);
}
