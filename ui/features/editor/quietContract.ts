// The contract as it was when typing last paused: what the editor shows that no keystroke needs at once (the sheets
// off screen, the issues list) follows it, so a key only redraws what it changed.
import { startTransition, useEffect, useState } from "react";
import type { Contract } from "../../model";

/** How long the contract must stay the same before it counts as paused. */
export const quietMs = 250;

/**
 * The contract as it was when it last stayed unchanged for a moment; another contract at once. `interruptible`
 * takes it over as work that later keys may interrupt (the sheets off screen); otherwise it is drawn in the task of
 * the pause itself, so what follows it (the issues list) is current before anything that waits longer, such as the
 * autosave, runs.
 */
export function useQuietContract(contract: Contract, interruptible = true): Contract {
  const [quiet, setQuiet] = useState(contract);
  useEffect(() => {
    if (quiet === contract) return;
    const take = () => setQuiet(contract);
    const timer = setTimeout(() => (interruptible ? startTransition(take) : take()), quietMs);
    return () => clearTimeout(timer);
  }, [contract, quiet, interruptible]);
  return quiet.id === contract.id ? quiet : contract;
}
