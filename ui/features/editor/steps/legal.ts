// The changes the legal-bases step makes to the contract's own list of "Căn cứ" lines.
import { newId, type ContractLegalBasis, type LegalBasisEntry } from "../../../model";
import { moveRow, patchRow, removeRow } from "../../../components/rowOps";
import type { ContractUpdater } from "../stepScreen";

export const newLegalBasisId = (): string => newId("clb");

/** The whole list replaced by one fresh line per library entry, in library order, switched on as the entry says. */
export function reloadLegalBases(library: readonly LegalBasisEntry[], makeId = newLegalBasisId): ContractUpdater {
  return (contract) => ({
    ...contract,
    legalBases: library.map((entry) => ({ id: makeId(), text: entry.text, enabled: entry.enabledByDefault })),
  });
}

/** A new switched-on line of the trimmed text at the end, or null when the text is blank. */
export function addLegalBasis(text: string, makeId = newLegalBasisId): ContractUpdater | null {
  const trimmed = text.trim();
  if (trimmed === "") return null;
  return (contract) => ({ ...contract, legalBases: [...contract.legalBases, { id: makeId(), text: trimmed, enabled: true }] });
}

export function patchLegalBasis(id: string, patch: Partial<Omit<ContractLegalBasis, "id">>): ContractUpdater {
  return (contract) => ({ ...contract, legalBases: patchRow<ContractLegalBasis>(contract.legalBases, id, patch) });
}

export function moveLegalBasis(id: string, direction: -1 | 1): ContractUpdater {
  return (contract) => ({ ...contract, legalBases: moveRow(contract.legalBases, id, direction) });
}

export function removeLegalBasis(id: string): ContractUpdater {
  return (contract) => ({ ...contract, legalBases: removeRow(contract.legalBases, id) });
}
