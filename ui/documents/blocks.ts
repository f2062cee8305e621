// Blocks that several documents share: the two parties' particulars, the item table with its totals, the phase
// progress, article bodies and the two-party signature table; plus the table and row helpers of the builders.
import {
  findById,
  formatMoney,
  formatQuantity,
  type ItemTotals,
  type RichSegment,
  isBlank,
  amountInWords,
} from "../calc";
import { effectiveItemColumns, formatShortDate, type Contract, type SignatureImage } from "../model";
import { fitColumns, keptFit } from "./fit";
import { firstLineIndentTwips, mmToTwips, type Align, type DocKit } from "./kit";
import { keptItemRows, richLinesOf, totalsOrigin } from "./memo";
import { richSegmentsToRuns } from "./richRuns";
import { xmlSafeSegments } from "./text";
import {
  byTarget,
  paragraphText,
  type SheetTable,
  type Block,
  type DocTarget,
  type Paragraph,
  type Run,
  type Table,
  type TableCell,
  type TableRow,
} from "./tree";

export type { ExportOptions } from "./context";

export const dots16 = "................";
export const dots24 = "........................";
export const dots32 = "................................";

/**
 * The placeholder of a missing value: the Word file prints 16 dots everywhere; the preview gives a missing name or
 * address 32 dots and a missing signer 24, so that the blank line looks like one to fill in.
 */
export function placeholderDots(target: DocTarget, what: "nameOrAddress" | "signer" | "other"): string {
  if (what === "other") return dots16;
  return byTarget(target, { word: dots16, preview: what === "nameOrAddress" ? dots32 : dots24 });
}

/** The left inset of deliverables, phase dates and account splits: 900 twips in Word, 16 mm on the sheet. */
export function insetTwips(target: DocTarget): number {
  return byTarget(target, { word: 900, preview: mmToTwips(16) });
}
const indented = { firstLine: firstLineIndentTwips };

/** The runs of one parsed rich-text line at the given size. */
export function richRuns(
  kit: DocKit,
  line: readonly RichSegment[],
  size: number,
  defaults: { defaultBold?: boolean; defaultItalics?: boolean } = {},
): Run[] {
  return richSegmentsToRuns(xmlSafeSegments(line), { size, ...defaults });
}

/**
 * A fixed-layout table of the given column widths, as wide as the text unless told otherwise: ruled ("grid"), or
 * borderless for signature cells or a heading laid out in columns.
 */
export function fixedTable(
  kit: DocKit,
  rows: readonly TableRow[],
  columnWidths: readonly number[],
  options: { borders: "grid" | "none"; width?: number; centred?: boolean; role?: Table["role"]; sheet?: SheetTable },
): Table {
  const table: { -readonly [K in keyof Table]: Table[K] } = {
    kind: "table",
    role: options.role ?? (options.borders === "grid" ? "data" : "layout"),
    rows: [...rows],
    columnWidths: [...columnWidths],
    width: options.width ?? kit.contentWidthTwips,
    borders: options.borders,
  };
  if (options.centred) table.centred = true;
  if (options.sheet && kit.target === "preview") table.sheet = options.sheet;
  return table;
}

/** The paragraph kept on the page of what follows it: a heading or a label with what it introduces. */
export function keptWithNext(p: Paragraph): Paragraph {
  return p.keepNext ? p : { ...p, keepNext: true };
}

/** A row kept on the page of the row or block that follows it: every paragraph of every cell keeps with the next. */
export function rowKeptWithNext(row: TableRow): TableRow {
  return { ...row, cells: row.cells.map((cell) => ({ ...cell, paragraphs: cell.paragraphs.map(keptWithNext) })) };
}

/**
 * The text a signature block closes, followed by the block. The closing paragraphs keep with the block, back to the
 * last one that holds text (or the last row of a table that ends the text), so the block never starts a page of its
 * own: when it does not fit under the text, the last lines of the text go over with it.
 */
export function signedText(text: readonly Block[], signatures: Table): Block[] {
  const out = text.slice();
  for (let i = out.length - 1; i >= 0; i--) {
    const block = out[i];
    if (block.kind === "pageBreak") break;
    if (block.kind === "table") {
      const rows = block.rows.slice();
      if (rows.length > 0) rows[rows.length - 1] = rowKeptWithNext(rows[rows.length - 1]);
      out[i] = { ...block, rows };
      break;
    }
    out[i] = keptWithNext(block);
    if (paragraphText(block).trim() !== "") break;
  }
  out.push(signatures);
  return out;
}

/** A table row that never splits across pages; a header row also repeats at the top of every page. */
export function tableRow(cells: readonly TableCell[], header = false): TableRow {
  return header ? { cells: [...cells], cantSplit: true, header: true } : { cells: [...cells], cantSplit: true };
}

/** A cell holding one text at table size. */
export function textCell(
  kit: DocKit,
  text: string,
  widthTwips: number,
  o: { align?: Align; bold?: boolean; columnSpan?: number; verticalAlign?: "top" | "center"; size?: number } = {},
): TableCell {
  return kit.makeCell([kit.para(text, { align: o.align, bold: o.bold, size: o.size ?? kit.tableSize })], {
    widthTwips,
    columnSpan: o.columnSpan,
    verticalAlign: o.verticalAlign,
  });
}

/** The header row of a data table: labels centred and bold, never alone at the foot of a page. */
export function headerRow(kit: DocKit, labels: readonly string[], widths: readonly number[], size?: number): TableRow {
  return rowKeptWithNext(
    tableRow(
      labels.map((label, i) => textCell(kit, label, widths[i], { align: "center", bold: true, verticalAlign: "center", size })),
      true,
    ),
  );
}

/**
 * Item-style content: the title (bold when detail lines follow, semi-bold on the sheet; always so when `titleBold`)
 * and one paragraph per detail line.
 */
export function itemContentParagraphs(
  kit: DocKit,
  title: string,
  specs: string | null | undefined,
  titleSpacing: { before: number; after: number },
  titleBold = false,
): Paragraph[] {
  const lines = richLinesOf(specs);
  const out: Paragraph[] = [];
  if (title) {
    out.push(
      kit.para(title, { bold: titleBold || lines.length > 0, size: kit.tableSize, ...titleSpacing, sheet: { semiBold: true } }),
    );
  }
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
  const t = kit.target;
  const orDots = (v: string | null | undefined, what: "nameOrAddress" | "signer" | "other" = "other") =>
    v ? v : placeholderDots(t, what);
  const labelled = (
    label: string,
    value: string | null | undefined,
    boldValue = false,
    what: "nameOrAddress" | "other" = "other",
  ) => kit.para([kit.run(label), kit.run(orDots(value, what), { bold: boldValue })], indented);
  const signer = (salutation: string | null | undefined, name: string | null | undefined) =>
    [salutation, orDots(name, "signer")].filter((s) => s).join(" ");
  const authorization = (on: boolean, text: string | null | undefined) =>
    on && !isBlank(text) ? [kit.para(`(${text!.trim()})`, { italics: true, ...indented })] : [];

  const out: Paragraph[] = [
    kit.para("Chủ đầu tư (sau đây gọi là Bên A)", { bold: true, underline: true, before: 80, sheetBefore: 4, keepNext: true, ...indented }),
    labelled("Tên Chủ đầu tư: ", a.name, true, "nameOrAddress"),
    labelled("Địa chỉ: ", a.address, false, "nameOrAddress"),
    labelled("Mã số thuế: ", a.taxCode),
  ];
  if (a.phone) out.push(labelled("Điện thoại: ", a.phone));
  for (const account of a.selectedAccounts ?? []) {
    const runs = [kit.run("Tài khoản: "), kit.run(orDots(account.accountNumber))];
    if (account.bankName) runs.push(kit.run(" - Tại: "), kit.run(account.bankName));
    out.push(kit.para(runs, indented));
  }
  out.push(
    kit.para([kit.run("Đại diện là ông (bà): "), kit.run(signer(a.salutation, a.representativeName), { bold: true })], indented),
    labelled("Chức vụ: ", a.representativeTitle),
    ...authorization(a.useAuthorization, a.authorizationText),
    kit.para("Nhà thầu (sau đây gọi là Bên B)", { bold: true, underline: true, before: 100, sheetBefore: 6, keepNext: true, ...indented }),
    labelled("Tên nhà thầu: ", b.name, true, "nameOrAddress"),
    labelled("Địa chỉ: ", b.address, false, "nameOrAddress"),
    labelled("Mã số thuế: ", b.taxCode),
  );
  if (b.phone) out.push(labelled("Điện thoại: ", b.phone));
  out.push(
    kit.para([kit.run("Đại diện là ông/ bà: "), kit.run(signer(b.salutation, b.representativeName), { bold: true })], indented),
    labelled("Chức vụ: ", b.representativeTitle),
    ...authorization(b.useAuthorization, b.authorizationText),
    // The label and its two lines stand on one page.
    kit.para("Thông tin chuyển khoản:", { bold: true, before: 40, sheetBefore: 2, keepNext: true, ...indented }),
    keptWithNext(labelled("Tên đơn vị thụ hưởng: ", b.beneficiaryName || b.name)),
  );
  const account = [kit.run("Tài khoản: "), kit.run(orDots(b.bankAccount))];
  if (b.bankName) account.push(kit.run(" tại "), kit.run(b.bankName));
  out.push(kit.para(account, { ...indented, sheetAfter: 6 }));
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
/** On the sheet the columns have per cents of their own and the content column takes what is left. */
const sheetColumnPercents: Record<Exclude<ColumnKey, "content">, number> = {
  stt: 7,
  unit: 9,
  quantity: 9,
  unitPrice: 14,
  amount: 16,
  note: 9,
};

export interface ItemTableColumn {
  key: ColumnKey;
  label: string;
  width: number;
}

/** The shown columns of the item table with their labels and widths in twips. */
export function itemTableColumns(
  contract: Contract,
  widthTwips: number,
  forceNoteColumn = false,
  target: DocTarget = "word",
): ItemTableColumn[] {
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
  if (target === "preview") {
    const percentOf = (key: ColumnKey) => (key === "content" ? 0 : sheetColumnPercents[key]);
    const rest = 100 - columns.reduce((sum, [key]) => sum + percentOf(key), 0);
    return columns.map(([key, , label, fallback]) => ({
      key,
      label: label || fallback,
      width: Math.round((widthTwips * (key === "content" ? rest : percentOf(key))) / 100),
    }));
  }
  const weightSum = columns.reduce((sum, [key]) => sum + columnWeights[key], 0);
  return columns.map(([key, , label, fallback]) => ({
    key,
    label: label || fallback,
    width: Math.round((widthTwips * columnWeights[key]) / weightSum),
  }));
}

type ItemRow = ItemTotals["rows"][number];

/** An item row whose unit, quantity and unit price are left blank (its amount still prints). */
export function quantityHidden(row: ItemRow): boolean {
  return !row.isGroup && !row.item.isGroupHeader && row.item.hideQuantityPrice === true;
}

/** What an item row shows in a column other than the content: its text, alignment and weight. */
function itemCellText(key: Exclude<ColumnKey, "content">, row: ItemRow): { text: string; align?: Align; bold?: boolean } {
  const item = row.item;
  if (row.isGroup) {
    if (key === "stt") return { text: row.displayStt, align: "center", bold: true };
    if (key === "amount") return { text: formatMoney(row.amount), align: "right", bold: true };
    return { text: "" };
  }
  const hidden = quantityHidden(row);
  switch (key) {
    case "stt":
      return { text: row.displayStt, align: "center" };
    case "unit":
      return { text: hidden ? "" : (item.unit ?? ""), align: "center" };
    case "quantity":
      return { text: hidden ? "" : formatQuantity(item.quantity), align: "center" };
    case "unitPrice":
      return { text: hidden ? "" : formatMoney(item.unitPrice), align: "right" };
    case "amount":
      return { text: formatMoney(row.amount), align: "right" };
    case "note":
      return { text: item.isGroupHeader ? "" : (item.note ?? "") };
  }
}

/** The figures of the total rows: before VAT, VAT and with VAT, or the one grand total. */
function totalLines(contract: Contract, totals: ItemTotals): [string, number][] {
  if (contract.vatMode === "excluded_added" && contract.vatRate > 0) {
    return [
      ["Tổng cộng (Chưa VAT)", totals.subtotalBeforeVat],
      [`Thuế VAT ${contract.vatRate}%`, totals.vatAmount],
      [`Tổng cộng (Bao gồm ${contract.vatRate}% VAT)`, totals.grandTotal],
    ];
  }
  return [["Tổng cộng", totals.grandTotal]];
}

/** The item table block: caption, table, the grand total in words and the VAT note. */
export function buildItemsTable(
  contract: Contract,
  totals: ItemTotals,
  kit: DocKit,
  forceNoteColumn = false,
  unitCaption = "Đơn vị: Đồng",
): Block[] {
  const columns = itemTableColumns(contract, kit.contentWidthTwips, forceNoteColumn, kit.target);
  const indexOf = (key: ColumnKey) => columns.findIndex((c) => c.key === key);
  const amountAt = indexOf("amount");
  const noteAt = indexOf("note");
  const totalFigures = amountAt >= 0 ? totalLines(contract, totals) : [];
  // Every figure and heading word stands whole in its column; the content column gives the room.
  const fitKey = `${kit.measureKey}|${totalFigures.length}|${columns.map((c) => `${c.key}:${c.width}:${c.label}`).join("|")}`;
  const widths = keptFit(totals, fitKey, () =>
    fitColumns(
      kit,
      columns.map((c) => c.width),
      indexOf("content"),
      columns.map(({ key, label }) => {
        if (key === "content") return undefined;
        const cells = totals.rows.map((row) => itemCellText(key, row));
        if (key === "amount") cells.push(...totalFigures.map(([, figure]) => ({ text: formatMoney(figure), bold: true })));
        return { heading: label, cells };
      }),
    ),
  );
  const sumWidths = (from: number, to: number) => widths.slice(from, to).reduce((s, w) => s + w, 0);
  const cell = (text: string, at: number, o: { align?: Align; bold?: boolean; span?: number } = {}) =>
    textCell(kit, text, o.span ? sumWidths(at, at + o.span) : widths[at], {
      align: o.align,
      bold: o.bold,
      columnSpan: o.span,
    });
  const noteCell = () => (noteAt >= 0 ? [cell("", noteAt)] : []);

  // The rows of the items are made once per figure row and layout; the header and totals follow the contract.
  const layoutKey = `items|${totalsOrigin(totals)}|${kit.measureKey}|${columns.map((c, i) => `${c.key}:${widths[i]}`).join(",")}`;
  const rows: TableRow[] = [headerRow(kit, columns.map((c) => c.label), widths)];
  rows.push(...keptItemRows(kit.target, layoutKey, totals.rows, itemRow));
  function itemRow(row: ItemRow): TableRow {
    if (row.isGroup) {
      const stop = amountAt >= 0 ? amountAt : noteAt >= 0 ? noteAt : columns.length;
      const span = Math.max(1, stop - 1);
      const cells = [cell(row.displayStt, 0, itemCellText("stt", row)), cell(row.item.title, 1, { bold: true, span })];
      if (amountAt >= 0) cells.push(cell(formatMoney(row.amount), amountAt, itemCellText("amount", row)));
      cells.push(...noteCell());
      // A group's heading row stands on the page of its first item.
      return rowKeptWithNext(tableRow(cells));
    }
    const item = row.item;
    return tableRow(
      columns.map((column, at) => {
        if (column.key === "content") {
          return kit.makeCell(itemContentParagraphs(kit, item.title, item.specs, { before: 20, after: 20 }), { widthTwips: widths[at] });
        }
        const shown = itemCellText(column.key, row);
        return cell(shown.text, at, shown);
      }),
    );
  }

  for (const [label, figure] of totalFigures) {
    rows.push(
      tableRow([
        cell(label, 0, { align: "center", bold: true, span: amountAt }),
        cell(formatMoney(figure), amountAt, { align: "right", bold: true }),
        ...noteCell(),
      ]),
    );
  }

  const out: Block[] = [
    kit.para(unitCaption, {
      align: "right",
      bold: true,
      italics: true,
      size: byTarget(kit.target, { word: kit.tableSize, preview: kit.baseSize * 0.92 }),
      before: 40,
      after: 20,
      // The caption never stays alone at the foot of a page with its table on the next.
      keepNext: true,
    }),
    fixedTable(kit, rows, widths, { borders: "grid" }),
    kit.para(`(Bằng chữ: ${amountInWords(totals.grandTotal)})`, {
      align: "center",
      bold: true,
      italics: true,
      before: 60,
      after: 20,
      sheetBefore: 3,
    }),
  ];
  const vatNote = (contract.vatNoteText ?? "").trim();
  if (vatNote) out.push(kit.para(vatNote, { align: "center", bold: true, italics: true, before: 20, after: 60 }));
  return out;
}

/** The progress of a phased contract; nothing when it is not phased. */
export function buildPhaseParagraphs(contract: Contract, kit: DocKit): Paragraph[] {
  if (!contract.useMultiPhase || !contract.phases?.length) return [];
  // The heading and each phase's title stand on the page of the line that follows them.
  const out = [kit.para("Tiến độ công việc:", { bold: true, before: 80, sheetBefore: 6, keepNext: true, ...indented })];
  for (const phase of contract.phases) {
    out.push(kit.para(`- ${phase.phaseTitle ?? ""}`, { bold: true, before: 40, sheetBefore: 3, keepNext: true, ...indented }));
    const period = [phase.dateRange, phase.summary].map((t) => (t ?? "").trim()).filter((t) => t);
    if (period.length > 0) out.push(...kit.richParas(period.join(", "), { align: "justified", ...indented }));
    if (!isBlank(phase.deliverables)) out.push(...kit.richParas(phase.deliverables, { indentLeft: insetTwips(kit.target) }));
    if (phase.handoverDate) {
      out.push(
        kit.para(`+ Thời gian bàn giao: ${formatShortDate(phase.handoverDate)}`, { italics: true, indentLeft: insetTwips(kit.target) }),
      );
    }
  }
  const note = (contract.multiPhaseNote ?? "").trim();
  if (note) out.push(kit.para(note, { italics: true, align: "justified", before: 60, sheetBefore: 4, ...indented }));
  return out;
}

/** One row of cells side by side, without borders: signature cells, or the columns of a heading. */
export function signatureRow(
  kit: DocKit,
  cells: { width: number; paragraphs: Paragraph[]; tight?: boolean }[],
  width: number,
  centred = false,
  role: Table["role"] = "signatures",
  sheet?: SheetTable,
): Table {
  return fixedTable(
    kit,
    [tableRow(cells.map((c) => kit.makeCell(c.paragraphs, { widthTwips: c.width, noBorders: true, tightPadding: c.tight })))],
    cells.map((c) => c.width),
    { borders: "none", width, centred, role, sheet },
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

/**
 * Article bodies: each line a justified, indented paragraph. An empty line is an empty paragraph in the Word file
 * and nothing on the sheet.
 */
export function buildClauseParagraphs(lines: readonly string[] | null | undefined, kit: DocKit): Paragraph[] {
  const shown = kit.target === "preview" ? (lines ?? []).filter((line) => richLinesOf(line).length > 0) : (lines ?? []);
  return labelsKept(
    shown.flatMap((line) => kit.richParas(line, { align: "justified", firstLine: firstLineIndentTwips, before: 25, after: 25 })),
  );
}

/** Lines of a typed text that end in a colon introduce what follows them (a list): each keeps with the next line. */
export function labelsKept(paragraphs: readonly Paragraph[]): Paragraph[] {
  return paragraphs.map((p) => (paragraphText(p).trimEnd().endsWith(":") ? keptWithNext(p) : p));
}
