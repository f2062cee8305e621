// Blocks that several documents share: the two parties' particulars, the item table with its totals, the phase
// progress, article bodies and the two-party signature table; plus the table and row helpers of the builders.
import {
  AlignmentType,
  Paragraph,
  Table,
  TableLayoutType,
  TableRow,
  WidthType,
  type ParagraphChild,
  type TableCell,
} from "docx";
import {
  findById,
  formatMoney,
  formatQuantity,
  type ItemTotals,
  parseRichLines,
  type RichSegment,
  richSegmentsToRuns,
  isBlank,
  amountInWords,
} from "../calc";
import { effectiveItemColumns, formatShortDate, type Contract, type SignatureImage } from "../model";
import {
  docFont,
  firstLineIndentTwips,
  gridBorders,
  noBorders,
  xmlSafeSegments,
  type Align,
  type DocKit,
} from "./kit";

export const dots16 = "................";
const indented = { firstLine: firstLineIndentTwips };

/** Export options handed from the dialogs to every builder. */
export interface ExportOptions {
  includeSignatures: boolean;
}

/** The runs of one parsed rich-text line at the given size. */
export function richRuns(
  kit: DocKit,
  line: readonly RichSegment[],
  size: number,
  defaults: { defaultBold?: boolean; defaultItalics?: boolean } = {},
): ParagraphChild[] {
  return richSegmentsToRuns(xmlSafeSegments(line), { font: docFont, size, ...defaults });
}

/** A fixed-layout table of the given column widths, as wide as the text unless told otherwise. */
export function fixedTable(
  kit: DocKit,
  rows: readonly TableRow[],
  columnWidths: readonly number[],
  options: { borders: "grid" | "none"; width?: number; centred?: boolean },
): Table {
  return new Table({
    rows: [...rows],
    columnWidths: [...columnWidths],
    width: { size: options.width ?? kit.contentWidthTwips, type: WidthType.DXA },
    layout: TableLayoutType.FIXED,
    borders: options.borders === "grid" ? gridBorders : noBorders,
    alignment: options.centred ? AlignmentType.CENTER : undefined,
  });
}

/** A table row that never splits across pages; a header row also repeats at the top of every page. */
export function tableRow(cells: readonly TableCell[], header = false): TableRow {
  return new TableRow({ children: [...cells], cantSplit: true, tableHeader: header || undefined });
}

/** A cell holding one text at table size. */
export function textCell(
  kit: DocKit,
  text: string,
  widthTwips: number,
  o: { align?: Align; bold?: boolean; columnSpan?: number; verticalAlign?: "top" | "center" } = {},
): TableCell {
  return kit.makeCell([kit.para(text, { align: o.align, bold: o.bold, size: kit.tableSize })], {
    widthTwips,
    columnSpan: o.columnSpan,
    verticalAlign: o.verticalAlign,
  });
}

/** The header row of a data table: labels centred and bold. */
export function headerRow(kit: DocKit, labels: readonly string[], widths: readonly number[]): TableRow {
  return tableRow(
    labels.map((label, i) => textCell(kit, label, widths[i], { align: "center", bold: true, verticalAlign: "center" })),
    true,
  );
}

/** Item-style content: the title (bold when detail lines follow) and one paragraph per detail line. */
export function itemContentParagraphs(
  kit: DocKit,
  title: string,
  specs: string | null | undefined,
  titleSpacing: { before: number; after: number },
): Paragraph[] {
  const lines = parseRichLines(specs ?? "");
  const out: Paragraph[] = [];
  if (title) out.push(kit.para(title, { bold: lines.length > 0, size: kit.tableSize, ...titleSpacing }));
  for (const line of lines) out.push(kit.para(richRuns(kit, line, kit.tableSize), { size: kit.tableSize, before: 10, after: 10 }));
  return out;
}

/** The title of the content column as the handover record and the payment proposal name it. */
export function contentLabelOf(contract: Contract, fallback: string): string {
  return contract.itemColumns?.contentLabel || contract.itemColumnTitle || fallback;
}

/** The twenty lines of the two parties' particulars. */
export function buildPartiesParagraphs(contract: Contract, kit: DocKit): Paragraph[] {
  const a = contract.partyA;
  const b = contract.partyB;
  const or16 = (v: string | null | undefined) => (v ? v : dots16);
  const labelled = (label: string, value: string | null | undefined, boldValue = false, extra = {}) =>
    kit.para([kit.run(label), kit.run(or16(value), { bold: boldValue })], { ...indented, ...extra });
  const signer = (salutation: string | null | undefined, name: string | null | undefined) =>
    [salutation, or16(name)].filter((s) => s).join(" ");
  const authorization = (on: boolean, text: string | null | undefined) =>
    on && !isBlank(text) ? [kit.para(`(${text!.trim()})`, { italics: true, ...indented })] : [];

  const out: Paragraph[] = [
    kit.para("Chủ đầu tư (sau đây gọi là Bên A)", { bold: true, underline: true, before: 80, ...indented }),
    labelled("Tên Chủ đầu tư: ", a.name, true),
    labelled("Địa chỉ: ", a.address),
    labelled("Mã số thuế: ", a.taxCode),
  ];
  if (a.phone) out.push(labelled("Điện thoại: ", a.phone));
  for (const account of a.selectedAccounts ?? []) {
    const runs = [kit.run("Tài khoản: "), kit.run(or16(account.accountNumber))];
    if (account.bankName) runs.push(kit.run(" - Tại: "), kit.run(account.bankName));
    out.push(kit.para(runs, indented));
  }
  out.push(
    kit.para([kit.run("Đại diện là ông (bà): "), kit.run(signer(a.salutation, a.representativeName), { bold: true })], indented),
    labelled("Chức vụ: ", a.representativeTitle),
    ...authorization(a.useAuthorization, a.authorizationText),
    kit.para("Nhà thầu (sau đây gọi là Bên B)", { bold: true, underline: true, before: 100, ...indented }),
    labelled("Tên nhà thầu: ", b.name, true),
    labelled("Địa chỉ: ", b.address),
    labelled("Mã số thuế: ", b.taxCode),
  );
  if (b.phone) out.push(labelled("Điện thoại: ", b.phone));
  out.push(
    kit.para([kit.run("Đại diện là ông/ bà: "), kit.run(signer(b.salutation, b.representativeName), { bold: true })], indented),
    labelled("Chức vụ: ", b.representativeTitle),
    ...authorization(b.useAuthorization, b.authorizationText),
    kit.para("Thông tin chuyển khoản:", { bold: true, before: 40, ...indented }),
    labelled("Tên đơn vị thụ hưởng: ", b.beneficiaryName || b.name),
  );
  const account = [kit.run("Tài khoản: "), kit.run(or16(b.bankAccount))];
  if (b.bankName) account.push(kit.run(" tại "), kit.run(b.bankName));
  out.push(kit.para(account, indented));
  return out;
}

type ColumnKey = "stt" | "content" | "unit" | "quantity" | "unitPrice" | "amount" | "note";
const columnWeights: Record<ColumnKey, number> = {
  stt: 7,
  content: 43,
  unit: 9,
  quantity: 9,
  unitPrice: 15,
  amount: 17,
  note: 10,
};

export interface ItemTableColumn {
  key: ColumnKey;
  label: string;
  width: number;
}

/** The shown columns of the item table with their labels and widths in twips. */
export function itemTableColumns(contract: Contract, widthTwips: number, forceNoteColumn = false): ItemTableColumn[] {
  const c = effectiveItemColumns(contract);
  const shown: [ColumnKey, boolean, string | undefined, string][] = [
    ["stt", true, c.sttLabel, "STT"],
    ["content", true, c.contentLabel, contract.itemColumnTitle || "Nội dung công việc"],
    ["unit", c.showUnit, c.unitLabel, "ĐVT"],
    ["quantity", c.showQuantity, c.quantityLabel, "Số lượng"],
    ["unitPrice", c.showUnitPrice, c.unitPriceLabel, "Đơn giá"],
    ["amount", c.showAmount, c.amountLabel, "Thành tiền"],
    ["note", forceNoteColumn || c.showNote, c.noteLabel, "Ghi chú"],
  ];
  const columns = shown.filter(([, on]) => on);
  const weightSum = columns.reduce((sum, [key]) => sum + columnWeights[key], 0);
  return columns.map(([key, , label, fallback]) => ({
    key,
    label: label || fallback,
    width: Math.round((widthTwips * columnWeights[key]) / weightSum),
  }));
}

/** The item table block: caption, table, the grand total in words and the VAT note. */
export function buildItemsTable(
  contract: Contract,
  totals: ItemTotals,
  kit: DocKit,
  forceNoteColumn = false,
  unitCaption = "Đơn vị: Đồng",
): (Paragraph | Table)[] {
  const columns = itemTableColumns(contract, kit.contentWidthTwips, forceNoteColumn);
  const widths = columns.map((c) => c.width);
  const indexOf = (key: ColumnKey) => columns.findIndex((c) => c.key === key);
  const amountAt = indexOf("amount");
  const noteAt = indexOf("note");
  const sumWidths = (from: number, to: number) => widths.slice(from, to).reduce((s, w) => s + w, 0);
  const cell = (text: string, at: number, o: { align?: Align; bold?: boolean; span?: number } = {}) =>
    textCell(kit, text, o.span ? sumWidths(at, at + o.span) : widths[at], {
      align: o.align,
      bold: o.bold,
      columnSpan: o.span,
    });
  const noteCell = () => (noteAt >= 0 ? [cell("", noteAt)] : []);

  const rows: TableRow[] = [headerRow(kit, columns.map((c) => c.label), widths)];
  for (const row of totals.rows) {
    if (row.isGroup) {
      const stop = amountAt >= 0 ? amountAt : noteAt >= 0 ? noteAt : columns.length;
      const span = Math.max(1, stop - 1);
      const cells = [cell(row.displayStt, 0, { align: "center", bold: true }), cell(row.item.title, 1, { bold: true, span })];
      if (amountAt >= 0) cells.push(cell(formatMoney(row.amount), amountAt, { align: "right", bold: true }));
      cells.push(...noteCell());
      rows.push(tableRow(cells));
      continue;
    }
    const item = row.item;
    const hidden = !item.isGroupHeader && item.hideQuantityPrice === true;
    const cells = columns.map((column, at) => {
      switch (column.key) {
        case "stt":
          return cell(row.displayStt, at, { align: "center" });
        case "content":
          return kit.makeCell(
            itemContentParagraphs(kit, item.title, item.specs, { before: 20, after: 20 }),
            { widthTwips: widths[at] },
          );
        case "unit":
          return cell(hidden ? "" : item.unit ?? "", at, { align: "center" });
        case "quantity":
          return cell(hidden ? "" : formatQuantity(item.quantity), at, { align: "center" });
        case "unitPrice":
          return cell(hidden ? "" : formatMoney(item.unitPrice), at, { align: "right" });
        case "amount":
          return cell(formatMoney(row.amount), at, { align: "right" });
        case "note":
          return cell(item.isGroupHeader ? "" : item.note ?? "", at);
      }
    });
    rows.push(tableRow(cells));
  }

  if (amountAt >= 0) {
    const totalRow = (label: string, figure: number) =>
      tableRow([
        cell(label, 0, { align: "center", bold: true, span: amountAt }),
        cell(formatMoney(figure), amountAt, { align: "right", bold: true }),
        ...noteCell(),
      ]);
    if (contract.vatMode === "excluded_added" && contract.vatRate > 0) {
      rows.push(
        totalRow("Tổng cộng (Chưa VAT)", totals.subtotalBeforeVat),
        totalRow(`Thuế VAT ${contract.vatRate}%`, totals.vatAmount),
        totalRow(`Tổng cộng (Bao gồm ${contract.vatRate}% VAT)`, totals.grandTotal),
      );
    } else {
      rows.push(totalRow("Tổng cộng", totals.grandTotal));
    }
  }

  const out: (Paragraph | Table)[] = [
    kit.para(unitCaption, { align: "right", bold: true, italics: true, size: kit.tableSize, before: 40, after: 20 }),
    fixedTable(kit, rows, widths, { borders: "grid" }),
    kit.para(`(Bằng chữ: ${amountInWords(totals.grandTotal)})`, {
      align: "center",
      bold: true,
      italics: true,
      before: 60,
      after: 20,
    }),
  ];
  const vatNote = (contract.vatNoteText ?? "").trim();
  if (vatNote) out.push(kit.para(vatNote, { align: "center", bold: true, italics: true, before: 20, after: 60 }));
  return out;
}

/** The progress of a phased contract; nothing when it is not phased. */
export function buildPhaseParagraphs(contract: Contract, kit: DocKit): Paragraph[] {
  if (!contract.useMultiPhase || !contract.phases?.length) return [];
  const out = [kit.para("Tiến độ công việc:", { bold: true, before: 80, ...indented })];
  for (const phase of contract.phases) {
    out.push(kit.para(`- ${phase.phaseTitle ?? ""}`, { bold: true, before: 40, ...indented }));
    const period = [phase.dateRange, phase.summary].map((t) => (t ?? "").trim()).filter((t) => t);
    if (period.length > 0) out.push(...kit.richParas(period.join(", "), { align: "justified", ...indented }));
    if (!isBlank(phase.deliverables)) out.push(...kit.richParas(phase.deliverables, { indentLeft: 900 }));
    if (phase.handoverDate) {
      out.push(kit.para(`+ Thời gian bàn giao: ${formatShortDate(phase.handoverDate)}`, { italics: true, indentLeft: 900 }));
    }
  }
  const note = (contract.multiPhaseNote ?? "").trim();
  if (note) out.push(kit.para(note, { italics: true, align: "justified", before: 60, ...indented }));
  return out;
}

/** One row of signature cells side by side, without borders. */
export function signatureRow(
  kit: DocKit,
  cells: { width: number; paragraphs: Paragraph[]; tight?: boolean }[],
  width: number,
  centred = false,
): Table {
  return fixedTable(
    kit,
    [tableRow(cells.map((c) => kit.makeCell(c.paragraphs, { widthTwips: c.width, noBorders: true, tightPadding: c.tight })))],
    cells.map((c) => c.width),
    { borders: "none", width, centred },
  );
}

/** The signature table of Party A (left) and Party B (right). */
export function buildTwoPartySignatureTable(
  contract: Contract,
  signatures: readonly SignatureImage[],
  kit: DocKit,
  includeSignatures: boolean,
  leftTitle = "ĐẠI DIỆN HỢP PHÁP BÊN A",
  rightTitle = "ĐẠI DIỆN HỢP PHÁP BÊN B",
): Table {
  const half = Math.round(kit.contentWidthTwips / 2);
  const image = (id: string | undefined) => findById(signatures, id);
  const a = contract.partyA;
  const b = contract.partyB;
  return signatureRow(
    kit,
    [
      {
        width: half,
        paragraphs: kit.sigCellParagraphs(leftTitle, a.representativeName, includeSignatures, image(a.signatureId), image(a.stampId)),
      },
      {
        width: half,
        paragraphs: kit.sigCellParagraphs(rightTitle, b.representativeName, includeSignatures, image(b.signatureId), image(b.stampId)),
      },
    ],
    kit.contentWidthTwips,
  );
}

/** Article bodies: each line a justified, indented paragraph (an empty line an empty paragraph). */
export function buildClauseParagraphs(lines: readonly string[] | null | undefined, kit: DocKit): Paragraph[] {
  return (lines ?? []).flatMap((line) =>
    kit.richParas(line, { align: "justified", firstLine: firstLineIndentTwips, before: 25, after: 25 }),
  );
}
