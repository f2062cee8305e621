// The changes the general step makes: the content column's title and the alignment of the dependent dates.
import { defaultItemColumns, type Contract } from "../../../model";
import type { ContractUpdater } from "../stepScreen";

/** The fixed titles of the item table's content column, in the order the choice lists them. */
export const fixedContentTitles: readonly string[] = Object.freeze([
  "Nội dung công việc",
  "Tên hàng hóa dịch vụ",
  "Danh mục",
  "Nội dung",
]);

const filled = (text: string | null | undefined): string | undefined =>
  typeof text === "string" && text !== "" ? text : undefined;

/** The content column's title as the documents print it: the column label, else the contract's title, else the default. */
export function shownContentTitle(contract: Pick<Contract, "itemColumns" | "itemColumnTitle">): string {
  return filled(contract.itemColumns?.contentLabel) ?? filled(contract.itemColumnTitle) ?? fixedContentTitles[0];
}

/** The fixed titles, after the shown title when it is none of them (a title typed in the items step stays selectable). */
export function contentTitleChoices(contract: Pick<Contract, "itemColumns" | "itemColumnTitle">): string[] {
  const shown = shownContentTitle(contract);
  return fixedContentTitles.includes(shown) ? [...fixedContentTitles] : [shown, ...fixedContentTitles];
}

/**
 * Sets the content column's title: the contract's title and the column label change together. A contract without
 * its own columns gets the default columns of its old title (note column off) with the new label.
 */
export function chooseContentTitle(title: string): ContractUpdater {
  return (contract) => ({
    ...contract,
    itemColumnTitle: title,
    itemColumns: { ...(contract.itemColumns ?? defaultItemColumns(contract.itemColumnTitle, false)), contentLabel: title },
  });
}

/**
 * Aligns the dependent dates with the main ones, all read from the contract as it was: acceptance follows handover;
 * the execution period runs from the contract date to liquidation (else handover); both payment papers take the
 * liquidation date, else the acceptance date as it was. A main date that is empty leaves its dependants as they were,
 * except the payment papers, which always take the value of their rule.
 */
export const syncDates: ContractUpdater = (contract) => {
  const paymentDate = filled(contract.liquidationDate) ?? contract.acceptanceDate;
  return {
    ...contract,
    acceptanceDate: filled(contract.handoverDate) ?? contract.acceptanceDate,
    executionStartDate: filled(contract.contractDate) ?? contract.executionStartDate,
    executionEndDate: filled(contract.liquidationDate) ?? filled(contract.handoverDate) ?? contract.executionEndDate,
    paymentAdvance: { ...contract.paymentAdvance, documentDate: paymentDate },
    paymentProposal: { ...contract.paymentProposal, proposalDate: paymentDate },
  };
};
