// A piece of the editor drawn again only when a member of the contract that it read has changed (or one of the other
// values it was made with): typing in one field leaves the pieces that do not show that field alone. Updaters share
// the members they leave alone, so a member that is the same value as before is unchanged.
import { useLayoutEffect, useRef, type ReactElement } from "react";
import { sameReads, trackReads, type TrackedContract } from "../../documents";
import type { Contract } from "../../model";
import type { StepScreenProps } from "./stepScreen";

interface Kept {
  contract: Contract;
  others: readonly unknown[];
  tracked: TrackedContract;
  element: ReactElement;
}

/**
 * The element `make` returns for a view of `contract` that notes what the piece reads while React draws it; the
 * element of the last draw (which React then leaves as it is) while those members and `others` are the same. Only a
 * draw that reached the screen counts: its reads are all noted by then. A draw that React gave up (a transition put
 * off, a draw interrupted by a key) may have stopped before the piece read anything, and its element would pass for
 * any later contract.
 */
export function useKeptByReads(contract: Contract, others: readonly unknown[], make: (contract: Contract) => ReactElement): ReactElement {
  const kept = useRef<Kept | null>(null);
  const last = kept.current;
  let next: Kept;
  if (
    last &&
    last.others.length === others.length &&
    last.others.every((value, i) => Object.is(value, others[i])) &&
    sameReads(last.tracked.reads(), last.contract, contract)
  ) {
    next = last;
  } else {
    const tracked = trackReads(contract);
    next = { contract, others, tracked, element: make(tracked.view) };
  }
  useLayoutEffect(() => {
    kept.current = next;
  }, [next]);
  return next.element;
}

/** A section of a step screen, kept while what it reads of the contract and the step's handler stay the same. */
export function useKeptSection(Section: (props: StepScreenProps) => ReactElement, { contract, onChange }: StepScreenProps): ReactElement {
  return useKeptByReads(contract, [Section, onChange], (read) => <Section contract={read} onChange={onChange} />);
}
