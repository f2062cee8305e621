// @vitest-environment jsdom
// The contract after a pause: the sheets' copy follows once typing pauses, and may wait while the drawing it starts
// is put off.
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
  return (
    <Suspense fallback={<span data-testid="sheets">…</span>}>
      <Sheets contract={sheets} />
    </Suspense>
  );
}

const shown = (id: string) => container.querySelector(`[data-testid="${id}"]`)?.textContent;

test("the sheets' copy follows after a pause, and keeps what it showed while the drawing it starts is pending", () => {
  const first = { id: "c1", subjectName: "first" } as Contract;
  act(() => root.render(<Editor contract={first} />));
  expect(shown("sheets")).toBe("first");

  act(() => root.render(<Editor contract={{ ...first, subjectName: "second" }} />));
  // Before the pause the copy does not follow the key.
  expect(shown("sheets")).toBe("first");
  act(() => void vi.advanceTimersByTime(quietMs));
  expect(shown("sheets")).toBe("second");

  act(() => root.render(<Editor contract={{ ...first, subjectName: "later" }} />));
  act(() => void vi.advanceTimersByTime(quietMs));
  expect(shown("sheets")).toBe("second");
});

test("another contract is taken at once", () => {
  act(() => root.render(<Editor contract={{ id: "c1", subjectName: "one" } as Contract} />));
  act(() => root.render(<Editor contract={{ id: "c2", subjectName: "two" } as Contract} />));
  expect(shown("sheets")).toBe("two");
});
