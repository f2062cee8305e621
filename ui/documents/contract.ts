// The contract itself ("HỢP ĐỒNG"), the first document of every set.
import {
  article2LeadInText,
  copiesSentence,
  legalBasisLines,
  formatMoney,
  amountInWords,
} from "../calc";
import {
  formatPlaceDate,
  formatShortDate,
  effectiveArticle3Title,
  effectiveArticle4Title,
  effectiveExtraArticles,
  effectiveScheduleColumns,
  scheduleColumnWeight,
  scheduleCell,
  firstExtraArticleNumber,
  type AccountSplit,
  type Contract,
  type ScheduleColumn,
  type ScheduleRow,
  type SignatureImage,
} from "../model";
import {
  buildClauseParagraphs,
  buildItemsTable,
  buildPartiesParagraphs,
  buildPhaseParagraphs,
  buildTwoPartySignatureTable,
  fixedTable,
  headerRow,
  richRuns,
  tableRow,
  textCell,
  insetTwips,
  signedText,
  type ExportOptions,
} from "./blocks";
import { contextOf, type DocContext, type PositionalArgs } from "./context";
import { fitColumns } from "./fit";
import { contractTotalsOf, imageRunOf, keptPart, richLinesOf } from "./memo";
import { firstLineIndentTwips, imageParagraph, type DocKit } from "./kit";
import { byTarget, type Block, type Paragraph, type Run } from "./tree";

const indented = { firstLine: firstLineIndentTwips };

/** A bold, indented article heading kept with what follows. */
export function heading(kit: DocKit, text: string, sheetAfter = 0): Paragraph {
  return kit.para(text, { bold: true, before: 80, keepNext: true, sheetBefore: 6, sheetAfter, ...indented });
}

/** "+ Từ tài khoản … số tiền: … đồng (Bằng chữ: …)", the line of one account split. */
export function accountSplitParagraph(kit: DocKit, split: AccountSplit): Paragraph {
  return kit.para(
    [
      kit.run(`+ Từ tài khoản ${split.accountNumber || "..."} số tiền: `),
      kit.run(`${formatMoney(split.amount)} đồng`, { bold: true }),
      kit.run(" (Bằng chữ: "),
      kit.run(amountInWords(split.amount), { italics: true }),
      kit.run(")"),
    ],
    { indentLeft: insetTwips(kit.target) },
  );
}

function scheduleCellText(row: ScheduleRow, column: ScheduleColumn, position: number): string {
  if (position === 0) return row.content;
  if (position === 1) return row.timeText;
  if (position === 2) return row.location;
  return scheduleCell(row, column.id);
}

function scheduleBlocks(contract: Contract, kit: DocKit): Block[] {
  if (!contract.useEventSchedule || !contract.eventScheduleRows?.length) return [];
  const w = kit.contentWidthTwips;
  const sttWidth = Math.round(w * 0.08);
  const columns = effectiveScheduleColumns(contract);
  const weights = columns.map(scheduleColumnWeight);
  const weightSum = weights.reduce((s, x) => s + x, 0);
  const scheduleRows = contract.eventScheduleRows;
  // The first column holds the running text; the numbers, times and places beside it stand whole.
  const widths = fitColumns(kit, [sttWidth, ...weights.map((x) => Math.round(((w - sttWidth) * x) / weightSum))], 1, [
    { heading: "STT", cells: scheduleRows.map((_, i) => ({ text: String(i + 1) })) },
    ...columns.map((column, at) =>
      at === 0
        ? undefined
        : {
            heading: column.label,
            cells: scheduleRows.flatMap((row) => richLinesOf(scheduleCellText(row, column, at)).flat().map((s) => ({ text: s.text, bold: s.bold }))),
          },
    ),
  ]);
  const rows = [headerRow(kit, ["STT", ...columns.map((c) => c.label)], widths)];
  // On the sheet only "STT" keeps its width; the other columns share the rest by their content.
  contract.eventScheduleRows.forEach((row, i) => {
    rows.push(
      tableRow([
        textCell(kit, String(i + 1), widths[0], { align: "center" }),
        ...columns.map((column, at) =>
          kit.makeCell(kit.richParas(scheduleCellText(row, column, at), { size: kit.tableSize, before: 15, after: 15 }), {
            widthTwips: widths[at + 1],
          }),
        ),
      ]),
    );
  });
  return [
    kit.para(
      [kit.run("Thời gian thực hiện: ", { bold: true }), kit.run(`Ngày ${formatShortDate(contract.eventScheduleTitleDate)}`)],
      { keepNext: true, ...indented },
    ),
    fixedTable(kit, rows, widths, { borders: "grid", sheet: { contentColumns: true } }),
  ];
}

export function buildContractDoc(ctx: DocContext): Block[];
export function buildContractDoc(
  contract: Contract,
  signatures: readonly SignatureImage[],
  kit: DocKit,
  options: ExportOptions,
): Block[];
export function buildContractDoc(...args: [DocContext] | PositionalArgs): Block[] {
  const [ctx] = contextOf(args);
  const { signatures, kit, options, target } = ctx;
  // The contract in parts, each built again for the sheet only when what it read has changed.
  const part = (name: string, build: (contract: Contract) => Block[]) => keptPart(ctx, `contract|${name}`, build);
  const out: Block[] = [
    ...part("title", (contract) => [
      ...kit.quocHieu(),
      kit.para("HỢP ĐỒNG", {
        align: "center",
        bold: true,
        size: byTarget(target, { word: 32, preview: kit.baseSize * 1.18 }),
        before: 160,
        after: 60,
        sheetBefore: 10,
        sheetAfter: 4,
      }),
      kit.para(formatPlaceDate(contract.city, contract.contractDate), { align: "right", italics: true, after: 60, sheetAfter: 4 }),
      kit.para(`Hợp đồng số: ${contract.contractNumber || "........"}`, { after: 60, sheetBefore: 2, sheetAfter: 4 }),
    ]),
    ...part("bases", (contract) =>
      legalBasisLines(contract).map((line, i) =>
        kit.para(`- ${line}`, {
          italics: true,
          align: "justified",
          before: 20,
          after: 20,
          sheetBefore: i === 0 ? 4 : 0,
          sheetAfter: 2,
          ...indented,
        }),
      ),
    ),
    ...part("parties", (contract) => [
      kit.para("Chúng tôi, đại diện cho các bên ký hợp đồng, gồm có:", { before: 80, sheetBefore: 6, keepNext: true, ...indented }),
      ...buildPartiesParagraphs(contract, kit),
      kit.para("Hai bên thỏa thuận ký kết hợp đồng cung cấp với các nội dung sau:", { before: 80, keepNext: true, ...indented }),
    ]),
    ...part("article1Heading", () => [heading(kit, "Điều 1. Đối tượng hợp đồng")]),
    ...part("article1", (contract) => [
      kit.para(`${contract.objectLinePrefix ?? ""} ${contract.subjectName ?? ""}`, { align: "justified", ...indented }),
    ]),
    ...part("article2Heading", () => [heading(kit, "Điều 2. Thành phần hợp đồng")]),
    // The lead-in introduces the item table that follows it.
    ...part("article2", (contract) => [kit.para(article2LeadInText(contract), { align: "justified", keepNext: true, ...indented })]),
    ...part("items", (contract) => buildItemsTable(contract, contractTotalsOf(contract), kit, false, "Đơn vị: Đồng")),
    ...part("design", (contract) => designImageBlocks(contract, kit)),
    ...part("schedule", (contract) => scheduleBlocks(contract, kit)),
    ...part("phases", (contract) => buildPhaseParagraphs(contract, kit)),
    ...part("delivery", (contract) => {
      const lines: Block[] = [];
      if (!contract.useMultiPhase) {
        lines.push(kit.para(`Thời gian bàn giao: Ngày ${formatShortDate(contract.handoverDate)}`, indented));
      }
      if (contract.deliveryLocation) {
        lines.push(kit.para(`Địa điểm${contract.useMultiPhase ? " bàn giao" : ""}: ${contract.deliveryLocation}`, indented));
      }
      return lines;
    }),
    ...part("article3", ({ clauses }) => [
      heading(kit, `Điều 3. ${effectiveArticle3Title(clauses)}`),
      ...buildClauseParagraphs(clauses.article3PartyA, kit),
    ]),
    ...part("article4", ({ clauses }) => [
      heading(kit, `Điều 4. ${effectiveArticle4Title(clauses)}`),
      ...buildClauseParagraphs(clauses.article4PartyB, kit),
    ]),
    ...part("article5", (contract) => paymentBlocks(contract, kit)),
    ...part("article6", ({ clauses, executionStartDate, executionEndDate }) => [
      heading(kit, "Điều 6. Loại hợp đồng và Thời gian thực hiện hợp đồng:"),
      kit.para(`Loại hợp đồng: ${clauses.contractFormLabel || "Trọn gói"}`, indented),
      kit.para(`Thời gian thực hiện hợp đồng: Từ ngày ${formatShortDate(executionStartDate)} – ${formatShortDate(executionEndDate)}`, indented),
    ]),
    ...part("articles7to9", ({ clauses }) => [
      heading(kit, `Điều 7. ${clauses.article7Title ?? ""}`),
      ...buildClauseParagraphs(clauses.article7Body, kit),
      heading(kit, `Điều 8. ${clauses.article8Title ?? ""}`),
      ...buildClauseParagraphs(clauses.article8Body, kit),
      heading(kit, `Điều 9. ${clauses.article9Title ?? ""}`),
      ...buildClauseParagraphs(clauses.article9Body, kit),
    ]),
    ...part("laterArticles", ({ clauses }) => laterArticleBlocks(clauses, kit)),
    ...part("signing", (contract) =>
      signedText(
        [kit.para(copiesSentence(contract.clauses.copiesCount), { align: "justified", before: 80, after: 120, ...indented })],
        buildTwoPartySignatureTable(contract, signatures, kit, options.includeSignatures),
      ),
    ),
  ];
  return out;
}

/** The design image under its caption, when the contract has one. */
function designImageBlocks(contract: Contract, kit: DocKit): Block[] {
  if (!contract.designImageDataUrl) return [];
  const target = kit.target;
  const out: Block[] = [heading(kit, contract.designImageCaption || "Hình ảnh thiết kế:", 4)];
  // 440 × 320 pixels in the Word file; at most 140 × 90 mm on the sheet.
  const [width, maxHeight] = byTarget(target, { word: [440, 320], preview: [529, 340] });
  const image = imageRunOf(contract.designImageDataUrl, width, maxHeight, target);
  if (image) {
    out.push(
      imageParagraph(
        [{ ...image, alt: "Hình ảnh thiết kế" }],
        byTarget(target, { word: { before: 60, after: 80 }, preview: { before: 0, after: 0 } }),
      ),
    );
  }
  return out;
}

/** Article 5: the price in figures and words, the advance, the payment method and the accounts it is split over. */
function paymentBlocks(contract: Contract, kit: DocKit): Block[] {
  const clauses = contract.clauses;
  const grandTotal = contractTotalsOf(contract).grandTotal;
  const out: Block[] = [
    heading(kit, "Điều 5. Giá hợp đồng và phương thức thanh toán"),
    kit.para(
      [
        kit.run("1. Giá trị hợp đồng: "),
        kit.run(`${formatMoney(grandTotal)} đồng`, { bold: true }),
        kit.run(" (Bằng chữ: "),
        kit.run(amountInWords(grandTotal), { italics: true }),
        kit.run(")"),
      ],
      indented,
    ),
    kit.para(`2. Tạm ứng: ${clauses.advancePaymentText || "Không"}`, indented),
  ];
  const splits = contract.useSplitAccounts ? (contract.accountSplits ?? []) : [];
  const paymentRuns: Run[] = [kit.run("3. Phương thức thanh toán: ")];
  const firstLine = richLinesOf(clauses.paymentMethodText)[0];
  if (firstLine) paymentRuns.push(...richRuns(kit, firstLine, kit.baseSize));
  if (splits.length > 0) paymentRuns.push(kit.run(" Trong đó:"));
  // With accounts to split over, the line ends in "Trong đó:" and stands on the page of the first of them.
  out.push(
    kit.para(paymentRuns, { align: "justified", keepNext: splits.length > 0, ...indented }),
    ...splits.map((s) => accountSplitParagraph(kit, s)),
  );
  return out;
}

/** Article 10 of the ten-article set and the articles the user added, numbered on from the set's last. */
function laterArticleBlocks(clauses: Contract["clauses"], kit: DocKit): Block[] {
  const out: Block[] = [];
  if (clauses.clauseSet === "10_clauses" && clauses.article10Title) {
    out.push(heading(kit, `Điều 10. ${clauses.article10Title}`), ...buildClauseParagraphs(clauses.article10Body, kit));
  }
  let number = firstExtraArticleNumber(clauses.clauseSet);
  for (const article of effectiveExtraArticles(clauses)) {
    out.push(heading(kit, `Điều ${number}. ${article.title ?? ""}`));
    if (article.bodyHtml) out.push(...buildClauseParagraphs(article.bodyHtml.split("\n"), kit));
    number++;
  }
  return out;
}
