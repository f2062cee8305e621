// @vitest-environment jsdom
// A screen that throws shows its failure in its own place; the frame and the stored work go on.
import { act } from "react";
import type { Root } from "react-dom/client";
import { createAppStore, type AppStore } from "../store/appStore";
import { StoreProvider, useStore } from "../store/react";
import { bodyRoot } from "../test/dom";
import { fakeHost } from "../test/fakeHost";
import { ScreenBoundary } from "./ScreenBoundary";

let store: AppStore;
let root: Root;
let container: HTMLElement;
let unmount: () => void;

function Failing({ when }: { when: string }) {
  const section = useStore((s) => s.activeSection);
  if (section === when) throw new TypeError("Cannot read properties of null (reading 'trim')");
  return <p data-testid="page">{section}</p>;
}

function Frame() {
  const section = useStore((s) => s.activeSection);
  return (
    <div>
      <nav data-testid="frame">khung</nav>
      <ScreenBoundary resetKey={section}>
        <Failing when="parties" />
      </ScreenBoundary>
    </div>
  );
}

beforeEach(async () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  store = createAppStore(fakeHost().host);
  await store.start();
  ({ container, root, unmount } = bodyRoot());
  await act(async () => root.render(<StoreProvider store={store}><Frame /></StoreProvider>));
});
afterEach(() => {
  unmount();
  store.dispose();
  vi.restoreAllMocks();
});

it("shows the error text in place with a way back to the dashboard, and the next screen draws again", async () => {
  expect(container.querySelector("[data-testid=page]")?.textContent).toBe("dashboard");
  await act(async () => store.actions.setActiveSection("parties"));
  const error = container.querySelector("[data-testid=screen-error]");
  expect(error?.textContent).toContain("Phần này không hiển thị được do lỗi");
  expect(error?.textContent).toContain("TypeError: Cannot read properties of null (reading 'trim')");
  expect(container.querySelector("[data-testid=frame]")).not.toBeNull();
  // The store goes on: a change still reaches the workspace.
  await act(async () => store.actions.toggleTheme());
  expect(store.getState().workspace.theme).toBe("dark");
  await act(async () => (container.querySelector("[data-testid=screen-error-home]") as HTMLButtonElement).click());
  expect(store.getState().activeSection).toBe("dashboard");
  expect(container.querySelector("[data-testid=page]")?.textContent).toBe("dashboard");
});

it("the way back from a dashboard that failed draws the dashboard again", async () => {
  let broken = true;
  function Dashboard() {
    if (broken) throw new TypeError("x is not a function");
    return <p data-testid="dashboard">Tổng quan</p>;
  }
  const { container: here, root: other, unmount: end } = bodyRoot();
  try {
    await act(async () =>
      other.render(
        <StoreProvider store={store}>
          <ScreenBoundary resetKey="dashboard">
            <Dashboard />
          </ScreenBoundary>
        </StoreProvider>,
      ),
    );
    expect(here.querySelector("[data-testid=screen-error]")).not.toBeNull();
    // Whatever made it fail is gone (the data was mended, a dialog closed): the button leads to a working screen.
    broken = false;
    await act(async () => (here.querySelector("[data-testid=screen-error-home]") as HTMLButtonElement).click());
    expect(here.querySelector("[data-testid=screen-error]")).toBeNull();
    expect(here.querySelector("[data-testid=dashboard]")?.textContent).toBe("Tổng quan");
    expect(store.getState().activeSection).toBe("dashboard");
  } finally {
    end();
  }
});
