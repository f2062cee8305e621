// @vitest-environment jsdom
// The theme class on the root element: kept as the page was started until the workspace has loaded, then the
// workspace's.
import { defaultWorkspace } from "../model";
import { fakeHost } from "../test/fakeHost";
import { createAppStore } from "./appStore";
import { connectPage } from "./page";

const started = (stored: "light" | "dark", startedDark: boolean) => {
  const loadAnswer: { release?: () => void } = {};
  const fake = fakeHost({
    answers: {
      load_workspace_data: () =>
        new Promise((resolve) => (loadAnswer.release = () => resolve(JSON.stringify({ ...defaultWorkspace(), theme: stored })))),
      save_workspace_data: () => null,
    },
  });
  const doc = document.implementation.createHTMLDocument("page");
  doc.documentElement.classList.toggle("dark", startedDark);
  const store = createAppStore(fake.host);
  const disconnect = connectPage(store, fake.host, doc);
  const loading = store.start();
  return { store, doc, loadAnswer, loading, disconnect };
};

test.each([
  ["dark", true],
  ["light", false],
  ["light", true],
  ["dark", false],
] as const)("a workspace stored %s, the page started dark: %s", async (stored, startedDark) => {
  const { store, doc, loadAnswer, loading, disconnect } = started(stored, startedDark);
  const dark = () => doc.documentElement.classList.contains("dark");
  // While loading, the default workspace of the store does not take the start theme away.
  await vi.waitFor(() => expect(loadAnswer.release).toBeDefined());
  expect(store.getState().loaded).toBe(false);
  expect(dark()).toBe(startedDark);
  loadAnswer.release!();
  await loading;
  expect(dark()).toBe(stored === "dark");
  store.actions.toggleTheme();
  expect(dark()).toBe(stored !== "dark");
  disconnect();
  store.dispose();
});
