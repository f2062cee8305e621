// The contract as it was when typing last paused: what the editor shows that no keystroke needs at once (the sheets
// off screen) follows it, so a key only redraws what it changed.
import { startTransition, useEffect, useState } from "react";
import type { Contract } from "../../model";

/** How long the contract must stay the same before it counts as paused. */
export const quietMs = 250;

/**
 * The contract as it was when it last stayed unchanged for a moment; another contract at once. It is taken over as
 * work that later keys may interrupt.
 */
export function useQuietContract(contract: Contract): Contract {
  const [quiet, setQuiet] = useState(contract);
  useEffect(() => {
    if (quiet === contract) return;
    const timer = setTimeout(() => startTransition(() => setQuiet(contract)), quietMs);
    return () => clearTimeout(timer);
  }, [contract, quiet]);
  return quiet.id === contract.id ? quiet : contract;
}
