// The changes the items step makes: item and group rows, columns, manual amounts, VAT, the payment split, the
// design image, the event schedule, phases and the script annex. Each is an updater from the old contract to a new one.
import { contractTotals } from "../../../calc";
import {
  effectiveItemColumns,
  effectiveScheduleColumns,
  newId,
  type AccountSplit,
  type Contract,
  type GroupRow,
  type ItemColumns,
  type ItemRow,
  type LineItem,
  type Phase,
  type ScheduleRow,
  type ScriptRow,
  type VatMode,
} from "../../../model";
import { moveRow, patchRow, removeRow } from "../../../components/rowOps";
import type { ContractUpdater } from "../stepScreen";

const groupNumerals = ["I", "II", "III", "IV", "V", "VI", "VII"];

/** The numeral of the next group row: Roman up to the seventh, then the count in digits. */
export function nextGroupNumeral(items: readonly LineItem[]): string {
  const count = items.filter((item) => item.isGroupHeader === true).length;
  return groupNumerals[count] ?? String(count + 1);
}

export const addItem: ContractUpdater = (contract) => {
  const item: ItemRow = {
    id: newId("item"),
    title: "",
    specs: "",
    unit: "Gói",
    quantity: 1,
    unitPrice: 0,
    note: "",
    manualAmount: null,
    hideQuantityPrice: false,
  };
  return { ...contract, items: [...contract.items, item] };
};

/** Appends a group row with the next numeral and turns the group numbering on. */
export const addGroup: ContractUpdater = (contract) => {
  const group: GroupRow = {
    id: newId("grp"),
    isGroupHeader: true,
    groupRoman: nextGroupNumeral(contract.items),
    title: "NHÓM HẠNG MỤC MỚI",
    specs: "",
    unit: "",
    quantity: 0,
    unitPrice: 0,
  };
  return { ...contract, items: [...contract.items, group], useRomanGroups: true };
};

export function patchItem(id: string, patch: Partial<ItemRow> | Partial<GroupRow>): ContractUpdater {
  return (contract) => ({ ...contract, items: patchRow<LineItem>(contract.items, id, patch as Partial<LineItem>) });
}

export function moveItem(id: string, direction: -1 | 1): ContractUpdater {
  return (contract) => ({ ...contract, items: moveRow(contract.items, id, direction) });
}

/** Removes one row; a group row's items fall under the group before it. */
export function removeItem(id: string): ContractUpdater {
  return (contract) => ({ ...contract, items: removeRow(contract.items, id) });
}

/** The amount the item table gives the row with `id` now; 0 when there is no such row. */
function currentAmount(contract: Contract, id: string): number {
  const index = contract.items.findIndex((item) => item.id === id);
  return index < 0 ? 0 : (contractTotals(contract).rows[index]?.amount ?? 0);
}

export const isManual = (item: ItemRow): boolean => item.manualAmount !== null && item.manualAmount !== undefined;

/** Manual mode starts from the amount shown, so the figure does not jump; leaving it clears the manual amount. */
export function setManualMode(id: string, manual: boolean): ContractUpdater {
  return (contract) => patchItem(id, { manualAmount: manual ? currentAmount(contract, id) : null })(contract);
}

/** Hiding quantity and price fixes the amount shown as the manual amount (unless one is set); showing keeps it. */
export function setHideQuantityPrice(id: string, hide: boolean): ContractUpdater {
  return (contract) => {
    const item = contract.items.find((row) => row.id === id);
    const patch: Partial<ItemRow> = { hideQuantityPrice: hide };
    if (hide && item && item.isGroupHeader !== true && !isManual(item)) patch.manualAmount = currentAmount(contract, id);
    return patchItem(id, patch)(contract);
  };
}

/** Writes one column setting over the effective columns; the content title follows the content label. */
export function setItemColumns(patch: Partial<ItemColumns>): ContractUpdater {
  return (contract) => {
    const itemColumns = { ...effectiveItemColumns(contract), ...patch };
    return { ...contract, itemColumns, itemColumnTitle: itemColumns.contentLabel };
  };
}

/** Adding VAT on top with a rate of 0 starts at 8 %; otherwise the rate stays. */
export function setVatMode(mode: VatMode): ContractUpdater {
  return (contract) => ({
    ...contract,
    vatMode: mode,
    vatRate: mode === "excluded_added" && Number(contract.vatRate) === 0 ? 8 : contract.vatRate,
  });
}

const numberOr0 = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);

/** Grand total minus the split rows' sum: negative when over-allocated. */
export function splitDifference(contract: Contract): number {
  const allocated = contract.accountSplits.reduce((sum, split) => sum + numberOr0(split.amount), 0);
  return contractTotals(contract).grandTotal - allocated;
}

/**
 * Switching on keeps rows already there; without any, one row per selected Party A account (the first holding the
 * grand total), or two blank rows when none is selected. Switching off keeps the rows.
 */
export function setSplitAccounts(on: boolean): ContractUpdater {
  return (contract) => {
    if (!on || contract.accountSplits.length > 0) return { ...contract, useSplitAccounts: on };
    const total = contractTotals(contract).grandTotal;
    const accounts = contract.partyA?.selectedAccounts ?? [];
    const accountSplits: AccountSplit[] =
      accounts.length > 0
        ? accounts.map((account, i) => ({
            id: newId("split"),
            accountNumber: account.accountNumber,
            bankName: account.bankName,
            amount: i === 0 ? total : 0,
          }))
        : [
            { id: newId("split1"), accountNumber: "", bankName: "", amount: total },
            { id: newId("split2"), accountNumber: "", bankName: "", amount: 0 },
          ];
    return { ...contract, useSplitAccounts: true, accountSplits };
  };
}

/** Appends a row holding what is still missing (0 when over-allocated). */
export const addSplit: ContractUpdater = (contract) => {
  const split: AccountSplit = { id: newId("sp"), accountNumber: "", bankName: "", amount: Math.max(0, splitDifference(contract)) };
  return { ...contract, accountSplits: [...contract.accountSplits, split] };
};

export function patchSplit(id: string, patch: Partial<AccountSplit>): ContractUpdater {
  return (contract) => ({ ...contract, accountSplits: patchRow(contract.accountSplits, id, patch) });
}

export function removeSplit(id: string): ContractUpdater {
  return (contract) => ({ ...contract, accountSplits: removeRow(contract.accountSplits, id) });
}

export function setDesignImage(dataUrl: string): ContractUpdater {
  return (contract) => ({ ...contract, designImageDataUrl: dataUrl });
}

/** Removes the image (the key is left out); the caption stays. */
export const removeDesignImage: ContractUpdater = (contract) => {
  const next = { ...contract };
  delete next.designImageDataUrl;
  return next;
};

/** Appends a column "Cột n" after the effective columns (the defaults get stored first when there were none). */
export const addScheduleColumn: ContractUpdater = (contract) => {
  const columns = effectiveScheduleColumns(contract);
  return {
    ...contract,
    eventScheduleColumns: [...columns, { id: newId("scol"), label: `Cột ${columns.length + 1}`, widthPercent: 18 }],
  };
};

export function renameScheduleColumn(id: string, label: string): ContractUpdater {
  return (contract) => ({ ...contract, eventScheduleColumns: patchRow(effectiveScheduleColumns(contract), id, { label }) });
}

/** Removes an added column; its cells stay in the rows. */
export function removeScheduleColumn(id: string): ContractUpdater {
  return (contract) => ({ ...contract, eventScheduleColumns: removeRow(effectiveScheduleColumns(contract), id) });
}

export const addScheduleRow: ContractUpdater = (contract) => {
  const row: ScheduleRow = { id: newId("sch"), content: "", timeText: "", location: "", extraCells: {} };
  return { ...contract, eventScheduleRows: [...contract.eventScheduleRows, row] };
};

export function patchScheduleRow(id: string, patch: Partial<ScheduleRow>): ContractUpdater {
  return (contract) => ({ ...contract, eventScheduleRows: patchRow(contract.eventScheduleRows, id, patch) });
}

export function setScheduleCell(rowId: string, columnId: string, text: string): ContractUpdater {
  return (contract) => ({
    ...contract,
    eventScheduleRows: contract.eventScheduleRows.map((row) =>
      row.id === rowId ? { ...row, extraCells: { ...(row.extraCells ?? {}), [columnId]: text } } : row,
    ),
  });
}

export function removeScheduleRow(id: string): ContractUpdater {
  return (contract) => ({ ...contract, eventScheduleRows: removeRow(contract.eventScheduleRows, id) });
}

/** Appends "Giai đoạn n: ..." with the contract's handover date and e-mail and one empty product link. */
export const addPhase: ContractUpdater = (contract) => {
  const phase: Phase = {
    id: newId("ph"),
    phaseTitle: `Giai đoạn ${contract.phases.length + 1}: ...`,
    dateRange: "",
    summary: "",
    deliverables: "",
    handoverDate: contract.handoverDate,
    handoverEmail: contract.handoverEmail,
    handoverLinks: [{ id: newId("lnk"), label: "Link sản phẩm", url: "" }],
  };
  return { ...contract, phases: [...contract.phases, phase] };
};

export function patchPhase(index: number, patch: Partial<Phase>): ContractUpdater {
  return (contract) => ({
    ...contract,
    phases: contract.phases.map((phase, i) => (i === index ? { ...phase, ...patch } : phase)),
  });
}

export function removePhase(index: number): ContractUpdater {
  return (contract) => ({ ...contract, phases: contract.phases.filter((_, i) => i !== index) });
}

export const addScriptRow: ContractUpdater = (contract) => {
  const row: ScriptRow = { id: newId("scr"), voice: "", displayText: "" };
  return { ...contract, scriptRows: [...contract.scriptRows, row] };
};

export function patchScriptRow(id: string, patch: Partial<ScriptRow>): ContractUpdater {
  return (contract) => ({ ...contract, scriptRows: patchRow(contract.scriptRows, id, patch) });
}

export function removeScriptRow(id: string): ContractUpdater {
  return (contract) => ({ ...contract, scriptRows: removeRow(contract.scriptRows, id) });
}
