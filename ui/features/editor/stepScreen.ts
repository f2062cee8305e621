// What every step screen of the editor takes: the contract to read and one way to change it.
import { useCallback, useMemo } from "react";
import { withContractLists, type Contract } from "../../model";

/** From the old contract to a new one; the old record and everything nested in it stay as they were. */
export type ContractUpdater = (contract: Contract) => Contract;

/**
 * A change made by a button or a choice rather than by a typed figure: a refusal of it speaks of the action, and
 * `done` is told only once the change is stored.
 */
export interface ChangeAction {
  done?: string;
}

/** A button or a choice whose change tells nothing when it is stored. */
export const plainAction: ChangeAction = Object.freeze({});

/** Hands a change to the editor; `action` tells a change by a button or a choice from a typed one. */
export type ChangeHandler = (updater: ContractUpdater, action?: ChangeAction) => void;

export interface StepScreenProps {
  contract: Contract;
  onChange: ChangeHandler;
}

/** Writes one member of the contract. */
export function setContractField<K extends keyof Contract>(key: K, value: Contract[K]): ContractUpdater {
  return (contract) => ({ ...contract, [key]: value });
}

/**
 * A step screen's inputs with every list of the contract read with its default (a stored contract may lack one):
 * the screen reads the filled contract, and its updaters get the filled contract too.
 */
export function useContractLists({ contract, onChange }: StepScreenProps): StepScreenProps {
  const filled = useMemo(() => withContractLists(contract), [contract]);
  const change = useCallback<ChangeHandler>(
    (updater, action) => onChange((old) => updater(withContractLists(old)), action),
    [onChange],
  );
  return { contract: filled, onChange: change };
}
