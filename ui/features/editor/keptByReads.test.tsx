// @vitest-environment jsdom
// A kept piece of the editor follows the contract it was last shown with, also when a draw was given up half way.
import { act, startTransition, Suspense, useState, type ReactNode } from "react";
import { expect, test } from "vitest";
import { contractWith } from "../../calc/testFixtures";
import type { Contract } from "../../model";
import { bodyRoot } from "../../test/dom";
import { useKeptByReads } from "./keptByReads";

const never = new Promise<never>(() => {});
let holdUp = false;

/** Shows the subject; while `holdUp` is set its draw cannot finish (before it has read anything). */
function Subject({ contract }: { contract: Contract }): ReactNode {
  if (holdUp) throw never;
  return <span data-testid="subject">{contract.subjectName}</span>;
}

function Piece({ contract }: { contract: Contract }) {
  return useKeptByReads(contract, [], (read) => <Subject contract={read} />);
}

test("a draw given up before the piece read the contract does not leave its element as the piece's own", () => {
  const { container, root, unmount } = bodyRoot();
  let show: (contract: Contract) => void = () => {};
  function Desk() {
    const [contract, setContract] = useState(() => contractWith({ subjectName: "Gói thầu A" }));
    show = setContract;
    return (
      <Suspense fallback={<span>…</span>}>
        <Piece contract={contract} />
      </Suspense>
    );
  }
  const text = () => container.querySelector('[data-testid="subject"]')?.textContent;
  act(() => root.render(<Desk />));
  expect(text()).toBe("Gói thầu A");

  // A transition whose draw is put off: the screen keeps the last contract.
  holdUp = true;
  act(() => startTransition(() => show(contractWith({ subjectName: "Gói thầu B" }))));
  expect(text()).toBe("Gói thầu A");

  // The next contract is drawn as it is, not as the one of the draw given up.
  holdUp = false;
  act(() => startTransition(() => show(contractWith({ subjectName: "Gói thầu C" }))));
  expect(text()).toBe("Gói thầu C");
  // And a change of a member it does not read keeps the piece, still right.
  act(() => show(contractWith({ subjectName: "Gói thầu C", contractNumber: "99/HĐ" })));
  expect(text()).toBe("Gói thầu C");
  unmount();
});
