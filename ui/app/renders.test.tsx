// @vitest-environment jsdom
// The frame reads the store through selectors: an edit of the active contract redraws only what shows it.
import { act, Profiler, type ReactNode } from "react";
import type { Root } from "react-dom/client";
import { ContractTabStrip } from "../shell/ContractTabStrip";
import { Sidebar } from "../shell/Sidebar";
import { TopBar } from "../shell/TopBar";
import { createAppStore, type AppStore } from "../store/appStore";
import { StoreProvider } from "../store/react";
import { bodyRoot } from "../test/dom";
import { fakeHost } from "../test/fakeHost";

let store: AppStore;
let root: Root;
let container: HTMLElement;
let unmount: () => void;
const renders = { sidebar: 0, topbar: 0, tabs: 0 };

function Counted({ id, children }: { id: keyof typeof renders; children: ReactNode }) {
  return (
    <Profiler id={id} onRender={() => renders[id]++}>
      {children}
    </Profiler>
  );
}

const reset = () => Object.keys(renders).forEach((k) => (renders[k as keyof typeof renders] = 0));

beforeEach(async () => {
  vi.useFakeTimers({ now: new Date("2025-06-01T08:00:00.000Z") });
  store = createAppStore(fakeHost().host);
  await store.start();
  ({ container, root, unmount } = bodyRoot());
  act(() =>
    root.render(
      <StoreProvider store={store}>
        <Counted id="sidebar">
          <Sidebar />
        </Counted>
        <Counted id="topbar">
          <TopBar />
        </Counted>
        <Counted id="tabs">
          <ContractTabStrip />
        </Counted>
      </StoreProvider>,
    ),
  );
  act(() => {
    store.actions.createContract("design");
    store.actions.createContract("tvc");
  });
});

afterEach(() => {
  unmount();
  store.dispose();
  vi.useRealTimers();
});

const edit = (change: Parameters<AppStore["actions"]["updateContract"]>[1]) =>
  act(() => store.actions.updateContract(store.getState().activeContractId!, change));

test("typing in fields the frame does not show redraws neither the sidebar, nor the top bar, nor the tabs", () => {
  // The first edit turns the save state to "saving" (the top bar shows it); the edits after it are measured.
  edit((c) => ({ ...c, vatRate: 8 }));
  reset();
  for (let i = 1; i <= 5; i++) {
    edit((c) => ({ ...c, vatRate: 8 + i, deliveryLocation: "Hà Nội " + "x".repeat(i), vatNoteText: String(i) }));
  }
  expect(store.getState().activeContract?.vatRate).toBe(13);
  expect(store.getState().savingState).toBe("saving");
  expect(renders).toEqual({ sidebar: 0, topbar: 0, tabs: 0 });
});

test("an edit of what the frame shows redraws exactly the parts that show it", () => {
  edit((c) => ({ ...c, vatRate: 8 }));
  reset();
  // The subject is shown in the sidebar's recent list and as the tab's tooltip, not in the top bar.
  edit((c) => ({ ...c, subjectName: "Gói thầu in ấn" }));
  expect(renders.topbar).toBe(0);
  expect(renders.sidebar).toBeGreaterThan(0);
  expect(renders.tabs).toBeGreaterThan(0);
  expect([...container.querySelectorAll('[data-testid="contract-tab"]')].at(-1)?.getAttribute("title")).toBe("Gói thầu in ấn");
  reset();
  // The number is shown everywhere: the breadcrumb, the recent list and the tab.
  edit((c) => ({ ...c, contractNumber: "27/2025/HĐKT" }));
  expect(renders.topbar).toBeGreaterThan(0);
  expect(renders.sidebar).toBeGreaterThan(0);
  expect(renders.tabs).toBeGreaterThan(0);
  expect(container.querySelector('[data-testid="crumb-contract"]')?.textContent).toBe("27/2025/HĐKT");
});

test("the contract tabs are buttons, each with its own labelled close button", () => {
  const tabs = [...container.querySelectorAll('[data-testid="contract-tab"]')];
  expect(tabs).toHaveLength(2);
  for (const tab of tabs) {
    const buttons = [...tab.querySelectorAll("button")];
    expect(buttons).toHaveLength(2);
    expect(buttons[0].contains(buttons[1])).toBe(false);
    expect(buttons[1].getAttribute("aria-label")).toBe("Đóng tab");
  }
  const first = tabs[0].querySelector("button")!;
  act(() => first.click());
  expect(store.getState().activeContractId).toBe(store.getState().openTabs[0].contractId);
  expect(first.getAttribute("aria-current")).toBe("page");
});

test("the saving loader turns step by step while the save waits, without drawing the top bar again, and goes with the save", async () => {
  edit((c) => ({ ...c, vatRate: 8 }));
  reset();
  const loader = () => container.querySelector<HTMLElement>('[data-testid="saving-spinner"]');
  expect(loader()?.style.transform).toBe("");
  const turns: string[] = [];
  for (let i = 0; i < 3; i++) {
    act(() => vi.advanceTimersByTime(1000 / 12));
    turns.push(loader()!.style.transform);
  }
  expect(turns).toEqual(["rotate(30deg)", "rotate(60deg)", "rotate(90deg)"]);
  expect(renders.topbar).toBe(0);
  await act(async () => {
    await vi.advanceTimersByTimeAsync(1000);
  });
  expect(store.getState().savingState).toBe("saved");
  expect(loader()).toBeNull();
  expect(container.querySelector('[data-testid="save-state"]')?.textContent).toContain("Đã lưu tự động");
});
