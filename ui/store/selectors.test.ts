import { defaultWorkspace } from "../model";
import { createSelector, selectSidebarCounts, selectUpdateVersion, shallowEqual, shallowListEqual } from "./selectors";
import { withDerived, type AppState } from "./state";

function state(patch: Partial<AppState> = {}): AppState {
  return withDerived({
    workspace: defaultWorkspace(),
    loaded: true,
    savingState: "saved",
    saveError: null,
    autosaveOff: null,
    wordAvailable: false,
    appVersion: "1.3.0",
    availableUpdate: null,
    checkingUpdate: false,
    installingUpdate: false,
    updateProgress: null,
    updateError: null,
    updateModalOpen: false,
    activeSection: "dashboard",
    openTabs: [],
    activeContractId: null,
    toasts: [],
    activeDialog: null,
    ...patch,
  });
}

test.each([
  [{ a: 1, b: "x" }, { a: 1, b: "x" }, true],
  [{ a: 1 }, { a: 2 }, false],
  [{ a: 1 }, { a: 1, b: undefined }, false],
  [{ a: 1, b: undefined }, { a: 1, c: undefined }, false],
  [{ a: [1] }, { a: [1] }, false],
  [{ a: NaN }, { a: NaN }, true],
])("shallowEqual(%j, %j) is %s", (a, b, equal) => {
  expect(shallowEqual<object>(a, b)).toBe(equal);
  expect(shallowListEqual<object>([a], [b])).toBe(equal);
});

test("a selector computes once per change of its inputs and keeps an equal result", () => {
  const combine = vi.fn((contracts: unknown[]) => ({ n: contracts.length }));
  const select = createSelector([(s) => s.workspace.contracts], combine, shallowEqual);
  const s1 = state();
  const first = select(s1);
  expect(select({ ...s1, savingState: "saving" })).toBe(first);
  expect(combine).toHaveBeenCalledTimes(1);
  // A new list of the same length: computed again, the equal result kept.
  expect(select(state({ workspace: { ...s1.workspace, contracts: [] } }))).toBe(first);
  expect(combine).toHaveBeenCalledTimes(2);
  expect(select(state({ workspace: { ...s1.workspace, contracts: [{} as never] } }))).toEqual({ n: 1 });
});

test("derived values of the frame", () => {
  expect(selectUpdateVersion(state())).toBeNull();
  expect(selectUpdateVersion(state({ availableUpdate: { available: true, currentVersion: "1.3.0", version: "1.4.0" } }))).toBe("1.4.0");
  expect(selectUpdateVersion(state({ availableUpdate: { available: true, currentVersion: "1.3.0", version: "" } }))).toBeNull();
  expect(selectUpdateVersion(state({ availableUpdate: { available: false, currentVersion: "1.3.0", version: "1.4.0" } }))).toBeNull();
  const s = state({ openTabs: [{ contractId: "hd_1", activeDoc: "contract", activeStep: "general" }] });
  expect(selectSidebarCounts(s)).toEqual({ openTabs: 1, parties: 9, signatures: 0, contracts: 0 });
});
