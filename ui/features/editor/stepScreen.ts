// What every step screen of the editor takes: the contract to read and one way to change it.
import type { Contract } from "../../model";

/** From the old contract to a new one; the old record and everything nested in it stay as they were. */
export type ContractUpdater = (contract: Contract) => Contract;

export interface StepScreenProps {
  contract: Contract;
  onChange: (updater: ContractUpdater) => void;
}

/** Writes one member of the contract. */
export function setContractField<K extends keyof Contract>(key: K, value: Contract[K]): ContractUpdater {
  return (contract) => ({ ...contract, [key]: value });
}
