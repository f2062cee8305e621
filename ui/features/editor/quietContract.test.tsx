// @vitest-environment jsdom
// The contract after a pause: the sheets' copy may wait while the drawing it starts is put off; the issues' copy
// may not.
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { act, Suspense, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import type { Contract } from "../../model";
import { quietMs, useQuietContract } from "./quietContract";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;
beforeEach(() => {
  vi.useFakeTimers();
  container = document.createElement("div");
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  vi.useRealTimers();
});

const never = new Promise<never>(() => {});
/** Stands for drawing that cannot finish yet: a subject named "later" keeps the drawing that shows it pending. */
function Sheets({ contract }: { contract: Contract }): ReactNode {
  if (contract.subjectName === "later") throw never;
  return <span data-testid="sheets">{contract.subjectName}</span>;
}

function Editor({ contract }: { contract: Contract }) {
  const sheets = useQuietContract(contract);
  const checked = useQuietContract(contract, false);
  return (
    <Suspense fallback={<span data-testid="sheets">…</span>}>
      <Sheets contract={sheets} />
      <span data-testid="checked">{checked.subjectName}</span>
    </Suspense>
  );
}

const shown = (id: string) => container.querySelector(`[data-testid="${id}"]`)?.textContent;

test("after a pause the checked copy is current although the sheets' copy is still pending", () => {
  const first = { id: "c1", subjectName: "first" } as Contract;
  act(() => root.render(<Editor contract={first} />));
  expect([shown("sheets"), shown("checked")]).toEqual(["first", "first"]);

  const typed = { ...first, subjectName: "later" };
  act(() => root.render(<Editor contract={typed} />));
  // Before the pause neither copy follows the key.
  expect([shown("sheets"), shown("checked")]).toEqual(["first", "first"]);
  act(() => void vi.advanceTimersByTime(quietMs));
  // The sheets keep what they showed while their drawing is pending; the checked copy does not wait for it.
  expect([shown("sheets"), shown("checked")]).toEqual(["first", "later"]);
});

test("another contract is taken at once by both copies", () => {
  act(() => root.render(<Editor contract={{ id: "c1", subjectName: "one" } as Contract} />));
  act(() => root.render(<Editor contract={{ id: "c2", subjectName: "two" } as Contract} />));
  expect([shown("sheets"), shown("checked")]).toEqual(["two", "two"]);
});
