// Constant catalogues read by the factory, the editor, the libraries and the documents.
// Every function returns fresh records, so no caller can change a shared list.

import { builtInOpinionSections } from "./seed";
import { contractTypeRows, legalBasisSeedRows } from "./texts";
import type { ContractTypeInfo, ItemColumns, LegalBasisEntry, ScheduleColumn } from "./types";

/** The six contract types, in catalogue order ("custom" is no row). */
export const contractTypes: readonly ContractTypeInfo[] = Object.freeze(contractTypeRows.map((row) => Object.freeze({ ...row })));

/** Five seed "Căn cứ" lines, all enabled by default. */
export function defaultLegalBasisLibrary(): LegalBasisEntry[] {
  return legalBasisSeedRows.map((row) => ({ ...row }));
}

export const defaultContentLabel = "Nội dung công việc";

export function defaultItemColumns(contentLabel?: string, showNote?: boolean): ItemColumns {
  return {
    sttLabel: "STT",
    contentLabel: contentLabel ? contentLabel : defaultContentLabel,
    unitLabel: "ĐVT",
    quantityLabel: "Số lượng",
    unitPriceLabel: "Đơn giá",
    amountLabel: "Thành tiền",
    noteLabel: "Ghi chú",
    showUnit: true,
    showQuantity: true,
    showUnitPrice: true,
    showAmount: true,
    showNote: showNote === true,
  };
}

/** The three fixed schedule columns; widths are shares of the table in per cent. */
export function defaultScheduleColumns(): ScheduleColumn[] {
  return [
    { id: "content", label: "Nội dung", widthPercent: 44 },
    { id: "timeText", label: "Thời gian", widthPercent: 26 },
    { id: "location", label: "Địa điểm", widthPercent: 22 },
  ];
}

/** Headings of the leaders' opinion boxes at the foot of the payment proposal. */
export function defaultOpinionSections(): string[] {
  return ["Ý KIẾN PHỤ TRÁCH BỘ PHẬN KẾ TOÁN", ...builtInOpinionSections];
}
