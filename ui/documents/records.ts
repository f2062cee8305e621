// The three records that close a contract: acceptance, liquidation and handover (whole or per phase).
import {
  article2LeadInText,
  findById,
  liquidationBasisLines,
  partyALabel,
  partyBLabel,
  formatMoney,
  formatQuantity,
  amountInWords,
  type ItemTotals,
} from "../calc";
import {
  formatLongDate,
  formatPlaceDate,
  formatShortDate,
  type Contract,
  type Phase,
  type SignatureImage,
} from "../model";
import {
  buildItemsTable,
  buildPartiesParagraphs,
  buildPhaseParagraphs,
  buildTwoPartySignatureTable,
  contentLabelOf,
  fixedTable,
  headerRow,
  itemContentParagraphs,
  signatureRow,
  tableRow,
  textCell,
  placeholderDots,
  quantityHidden,
  rowKeptWithNext,
  signedText,
  type ExportOptions,
} from "./blocks";
import { fitColumns, keptFit } from "./fit";
import { contextOf, type DocContext, type PositionalArgs } from "./context";
import { accountSplitParagraph } from "./contract";
import { firstLineIndentTwips, type DocKit } from "./kit";
import { contractTotalsOf, keptItemRows, totalsOrigin } from "./memo";
import { byTarget, type Block, type Paragraph, type TableRow } from "./tree";

const indented = { firstLine: firstLineIndentTwips };
const copiesLine = "Biên bản này được lập thành 02 bản, Bên A giữ 01 bản, Bên B giữ 01 bản có giá trị như nhau./.";

function numberOf(contract: Contract): string {
  return contract.contractNumber || "...";
}

/** "Căn cứ Hợp đồng số … ngày … giữa A và B;" */
function contractBasis(kit: DocKit, contract: Contract, sheetBefore: number): Paragraph {
  return kit.para(
    `Căn cứ Hợp đồng số ${numberOf(contract)} ${formatLongDate(contract.contractDate)} giữa ${partyALabel(contract)} và ${partyBLabel(contract)};`,
    { align: "justified", sheetBefore, ...indented },
  );
}

/** A sentence naming the contract: its number is bold on the sheet. */
function namingContract(kit: DocKit, contract: Contract, lead: string, tail: string, sheetBefore = 0): Paragraph {
  const date = ` ${formatLongDate(contract.contractDate)}${tail}`;
  const runs =
    kit.target === "preview"
      ? [kit.run(lead), kit.run(numberOf(contract), { bold: true }), kit.run(date)]
      : [kit.run(`${lead}${numberOf(contract)}${date}`)];
  // It ends in "như sau:" or "nội dung sau:" and stands on the page of what it introduces.
  return kit.para(runs, { before: 80, sheetBefore, keepNext: true, ...indented });
}

/** A record's title with its optional "Số:" line. */
function recordTitle(kit: DocKit, title: string, number: string | null | undefined): Paragraph[] {
  const out = [
    kit.para(title, {
      align: "center",
      bold: true,
      size: byTarget(kit.target, { word: 32, preview: kit.baseSize * 1.16 }),
      before: 160,
      after: 40,
      sheetBefore: 10,
      sheetAfter: 4,
    }),
  ];
  const trimmed = (number ?? "").trim();
  if (trimmed) out.push(kit.para(`Số: ${trimmed}`, { align: "center", bold: true }));
  return out;
}

/**
 * "label" + the bold total + " đồng" + " (" + the words with the suffix "đồng y" + ")" + tail; the words are italic
 * on the sheet.
 */
function totalLine(kit: DocKit, label: string, total: number, tail = "", sheetBefore = 0, keepNext = false): Paragraph {
  const words = amountInWords(total, { suffix: "đồng y" });
  const rest =
    kit.target === "preview"
      ? [kit.run(" ("), kit.run(words, { italics: true }), kit.run(`)${tail}`)]
      : [kit.run(` (${words})${tail}`)];
  return kit.para([kit.run(label), kit.run(`${formatMoney(total)} đồng`, { bold: true }), ...rest], {
    sheetBefore,
    keepNext,
    ...indented,
  });
}

export function buildAcceptanceDoc(ctx: DocContext): Block[];
export function buildAcceptanceDoc(
  contract: Contract,
  signatures: readonly SignatureImage[],
  kit: DocKit,
  options: ExportOptions,
): Block[];
export function buildAcceptanceDoc(...args: [DocContext] | PositionalArgs): Block[] {
  const [{ contract, signatures, kit, options }] = contextOf(args);
  const totals = contractTotalsOf(contract);
  const phased = contract.useMultiPhase && contract.phases?.length > 0;
  const handoverBases = phased
    ? contract.phases.map((phase, i) =>
        kit.para(`Căn cứ Biên bản bàn giao giai đoạn ${i + 1} ngày ${formatShortDate(phase.handoverDate)};`, indented),
      )
    : [kit.para(`Căn cứ Biên bản bàn giao ngày ${formatShortDate(contract.handoverDate)};`, indented)];
  const text: Block[] = [
    ...kit.quocHieu(),
    ...recordTitle(kit, "BIÊN BẢN NGHIỆM THU HỢP ĐỒNG", contract.acceptanceNumber),
    kit.para(formatPlaceDate(contract.city, contract.acceptanceDate), { align: "right", italics: true, after: 80, sheetAfter: 6 }),
    contractBasis(kit, contract, 4),
    ...handoverBases,
    kit.para(
      `Hôm nay, ${formatLongDate(contract.acceptanceDate)}, tại ${contract.signLocationShort || partyALabel(contract)}, chúng tôi đại diện cho các bên gồm có:`,
      { align: "justified", keepNext: true, ...indented },
    ),
    ...buildPartiesParagraphs(contract, kit),
    namingContract(kit, contract, "Hai bên cùng thỏa thuận, thống nhất nghiệm thu Hợp đồng số ", " với nội dung sau:"),
    kit.para("1. Nội dung thực hiện hợp đồng", { bold: true, before: 60, sheetBefore: 6, keepNext: true, ...indented }),
    kit.para(article2LeadInText(contract), { align: "justified", keepNext: true, ...indented }),
    ...buildItemsTable(contract, totals, kit, false, "Đơn vị: Đồng"),
    ...buildPhaseParagraphs(contract, kit),
    kit.para("2. Giá trị hợp đồng đã thực hiện", { bold: true, before: 80, sheetBefore: 6, keepNext: true, ...indented }),
    totalLine(kit, "- Giá trị hợp đồng: ", totals.grandTotal),
    totalLine(kit, "- Giá trị nghiệm thu: ", totals.grandTotal),
    kit.para("- Phương thức thanh toán: Chuyển khoản", indented),
    kit.para(`Bên B đã hoàn thành việc ${contract.subjectName ?? ""} đáp ứng yêu cầu của Bên A.`, {
      align: "justified",
      before: 60,
      sheetBefore: 6,
      ...indented,
    }),
    kit.para(copiesLine, { after: 120, ...indented }),
  ];
  return signedText(
    text,
    buildTwoPartySignatureTable(contract, signatures, kit, options.includeSignatures, "ĐẠI DIỆN BÊN A", "ĐẠI DIỆN BÊN B"),
  );
}

export function buildLiquidationDoc(ctx: DocContext): Block[];
export function buildLiquidationDoc(
  contract: Contract,
  signatures: readonly SignatureImage[],
  kit: DocKit,
  options: ExportOptions,
): Block[];
export function buildLiquidationDoc(...args: [DocContext] | PositionalArgs): Block[] {
  const [{ contract, signatures, kit, options }] = contextOf(args);
  const totals = contractTotalsOf(contract);
  const splits = contract.useSplitAccounts ? (contract.accountSplits ?? []) : [];
  const text: Block[] = [
    ...kit.quocHieu(),
    ...recordTitle(kit, "BIÊN BẢN THANH LÝ HỢP ĐỒNG", contract.liquidationNumber),
    kit.para(formatPlaceDate(contract.city, contract.liquidationDate), { align: "right", italics: true, after: 60, sheetAfter: 6 }),
    ...liquidationBasisLines(contract).map((line, i) =>
      kit.para(`- ${line}`, {
        italics: true,
        align: "justified",
        before: 20,
        after: 20,
        sheetBefore: i === 0 ? 4 : 0,
        ...indented,
      }),
    ),
    kit.para(
      `Hôm nay, ${formatLongDate(contract.liquidationDate)}, tại ${contract.signLocationShort || partyALabel(contract)}, chúng tôi đại diện cho các bên gồm có:`,
      { before: 80, sheetBefore: 6, keepNext: true, ...indented },
    ),
    ...buildPartiesParagraphs(contract, kit),
    namingContract(kit, contract, "Hai bên thỏa thuận thanh lý Hợp đồng số ", ", cụ thể như sau:"),
    kit.para(article2LeadInText(contract), { align: "justified", keepNext: true, ...indented }),
    ...buildItemsTable(contract, totals, kit, false, "Đơn vị: Đồng"),
    ...buildPhaseParagraphs(contract, kit),
    totalLine(kit, "- Giá trị hợp đồng và nghiệm thu: ", totals.grandTotal, "", 6),
    kit.para(`+ Giá trị tạm ứng: ${contract.clauses?.advancePaymentText || "Không"}`, indented),
    totalLine(
      kit,
      "+ Số tiền Bên A còn phải thanh toán cho Bên B là ",
      totals.grandTotal,
      splits.length > 0 ? ", trong đó:" : ".",
      0,
      splits.length > 0,
    ),
    ...splits.map((split) => accountSplitParagraph(kit, split)),
    kit.para("- Phương thức thanh toán: Chuyển khoản", indented),
    kit.para(
      `- Hợp đồng số ${numberOf(contract)} ${formatLongDate(contract.contractDate)} không còn hiệu lực kể từ ngày Bên B nhận đủ tiền thanh toán.`,
      indented,
    ),
    kit.para(copiesLine, { before: 60, after: 120, sheetBefore: 4, ...indented }),
  ];
  return signedText(
    text,
    buildTwoPartySignatureTable(contract, signatures, kit, options.includeSignatures, "ĐẠI DIỆN BÊN A", "ĐẠI DIỆN BÊN B"),
  );
}

function handoverTable(kit: DocKit, contract: Contract, phase: Phase | undefined): Block {
  const w = kit.contentWidthTwips;
  const labels = ["STT", contentLabelOf(contract, "Nội dung"), "Đơn vị tính", "Số lượng"];
  const totals = phase ? undefined : contractTotalsOf(contract);
  const partWidths = [Math.round(w * 0.08), Math.round(w * 0.64), Math.round(w * 0.14), Math.round(w * 0.14)];
  const fit = () => {
    const shown = (row: ItemTotals["rows"][number]) => !row.isGroup && !quantityHidden(row);
    const sttTexts = totals ? totals.rows.map((row) => ({ text: row.displayStt, bold: row.isGroup })) : [{ text: "1" }];
    const unitTexts = totals ? totals.rows.filter(shown).map((row) => ({ text: row.item.unit ?? "" })) : [{ text: "Gói" }];
    const quantityTexts = totals
      ? [
          ...totals.rows.filter(shown).map((row) => ({ text: formatQuantity(row.item.quantity) })),
          ...(contract.useRomanGroups ? [] : [{ text: formatQuantity(totals.totalQuantity), bold: true }]),
        ]
      : [{ text: "01", bold: true }];
    return fitColumns(kit, partWidths, 1, [
      { heading: labels[0], cells: sttTexts },
      undefined,
      { heading: labels[2], cells: unitTexts },
      { heading: labels[3], cells: quantityTexts },
    ]);
  };
  const widths = totals ? keptFit(totals, `handover|${kit.measureKey}|${contract.useRomanGroups}`, fit) : fit();
  const spanned = widths[0] + widths[1] + widths[2];
  const rows: TableRow[] = [headerRow(kit, labels, widths)];
  const totalRow = (figure: string) =>
    tableRow([
      textCell(kit, "Tổng cộng", spanned, { align: "center", bold: true, columnSpan: 3 }),
      textCell(kit, figure, widths[3], { align: "center", bold: true }),
    ]);
  if (phase) {
    rows.push(
      tableRow([
        textCell(kit, "1", widths[0], { align: "center" }),
        kit.makeCell(
          [
            kit.para(phase.phaseTitle ?? "", { bold: true, size: kit.tableSize, sheet: { semiBold: true } }),
            ...kit.richParas(phase.deliverables, { size: kit.tableSize, before: 10, after: 10 }),
          ],
          { widthTwips: widths[1] },
        ),
        textCell(kit, "Gói", widths[2], { align: "center" }),
        textCell(kit, "01", widths[3], { align: "center" }),
      ]),
      totalRow("01"),
    );
  } else if (totals) {
    const layoutKey = `handover|${totalsOrigin(totals)}|${kit.measureKey}|${widths.join(",")}`;
    const itemRow = (row: (typeof totals.rows)[number]): TableRow => {
      const item = row.item;
      if (row.isGroup) {
        // A group's heading row stands on the page of its first item.
        return rowKeptWithNext(
          tableRow([
            textCell(kit, row.displayStt, widths[0], { align: "center", bold: true }),
            textCell(kit, item.title, widths[1] + widths[2] + widths[3], { bold: true, columnSpan: 3 }),
          ]),
        );
      }
      const hidden = quantityHidden(row);
      return tableRow([
        textCell(kit, row.displayStt, widths[0], { align: "center" }),
        kit.makeCell(itemContentParagraphs(kit, item.title, item.specs, { before: 40, after: 40 }, kit.target === "preview"), {
          widthTwips: widths[1],
        }),
        textCell(kit, hidden ? "" : item.unit ?? "", widths[2], { align: "center" }),
        textCell(kit, hidden ? "" : formatQuantity(item.quantity), widths[3], { align: "center" }),
      ]);
    };
    rows.push(...keptItemRows(kit.target, layoutKey, totals.rows, itemRow));
    if (!contract.useRomanGroups) rows.push(totalRow(formatQuantity(totals.totalQuantity)));
  }
  return fixedTable(kit, rows, widths, { borders: "grid" });
}

/**
 * "Đại diện ông … Chức vụ: …": in the Word file ten blanks set the title apart; on the sheet the name is bold and
 * the title follows a single blank and a gap of 24 pt that wraps with it on a narrow sheet.
 */
function receiverLine(kit: DocKit, contract: Contract): Paragraph {
  const a = contract.partyA;
  const lead = `Đại diện ${(a.handoverReceiverSalutation ?? "").toLowerCase()} `;
  const name = a.handoverReceiverName || placeholderDots(kit.target, "signer");
  const title = `Chức vụ: ${a.handoverReceiverTitle || "Chuyên viên"}`;
  if (kit.target === "word") return kit.para(`${lead}${name}${" ".repeat(10)}${title}`, indented);
  return kit.para([kit.run(lead), kit.run(name, { bold: true }), kit.run(" "), { ...kit.run(title), gapBefore: 24 }], indented);
}

/** The handover record of the whole contract, or of one phase (numbered phaseIndex + 1). */
export function buildHandoverDoc(ctx: DocContext, phase?: Phase, phaseIndex?: number): Block[];
export function buildHandoverDoc(
  contract: Contract,
  signatures: readonly SignatureImage[],
  kit: DocKit,
  options: ExportOptions,
  phase?: Phase,
  phaseIndex?: number,
): Block[];
export function buildHandoverDoc(
  ...args: [DocContext, Phase?, number?] | [...PositionalArgs, Phase?, number?]
): Block[] {
  const [{ contract, signatures, kit, options }, [phase, phaseIndex = 0]] = contextOf<[Phase?, number?]>(args);
  const a = contract.partyA;
  const b = contract.partyB;
  const date = phase ? phase.handoverDate : contract.handoverDate;
  const email = ((phase && phase.handoverEmail) || contract.handoverEmail || "").trim();
  const links = (phase ? phase.handoverLinks : contract.handoverLinks) ?? [];
  const partyB = partyBLabel(contract);
  const subject = contract.subjectName ?? "";
  const content = phase
    ? `Bên bàn giao đã hoàn thành các nội dung thuộc ${phase.phaseTitle ?? ""} (${subject}) theo đúng các nội dung trong hợp đồng mà hai bên đã ký kết.`
    : `Bên bàn giao ${contract.handoverIntroVerb ?? ""} ${subject} theo đúng các nội dung trong hợp đồng mà hai bên đã ký kết.`;
  const image = (id: string | undefined) => findById(signatures, id);
  const half = Math.round(kit.contentWidthTwips / 2);
  const include = options.includeSignatures;

  const out: Block[] = [
    ...kit.quocHieu(),
    kit.para(`BIÊN BẢN BÀN GIAO${phase ? ` (GIAI ĐOẠN ${phaseIndex + 1})` : ""}`, {
      align: "center",
      bold: true,
      size: byTarget(kit.target, { word: 30, preview: kit.baseSize * 1.14 }),
      before: 140,
      after: 80,
      sheetBefore: 8,
    }),
    contractBasis(kit, contract, 8),
    kit.para(`Hôm nay, ${formatLongDate(date)}, tại ${contract.signLocationShort || partyALabel(contract)}, chúng tôi gồm:`, {
      keepNext: true,
      ...indented,
    }),
    kit.para(`I. Bên bàn giao: ${partyB}`, { bold: true, before: 60, sheetBefore: 6, keepNext: true, ...indented }),
    kit.para(`Đại diện ông/bà: ${b.salutation ?? ""} ${b.representativeName ?? ""}`, indented),
    kit.para(`Chức vụ: ${b.representativeTitle ?? ""}`, indented),
    kit.para(`II. Bên nhận bàn giao: ${a.name || partyALabel(contract)}`, {
      bold: true,
      before: 60,
      sheetBefore: 6,
      keepNext: true,
      ...indented,
    }),
    receiverLine(kit, contract),
    // What is handed over, listed in the table that follows.
    kit.para([kit.run("Nội dung bàn giao: ", { bold: true }), kit.run(content)], {
      align: "justified",
      before: 60,
      after: 60,
      sheetBefore: 6,
      keepNext: true,
      ...indented,
    }),
    handoverTable(kit, contract, phase),
  ];
  if (email) out.push(kit.para(`- Bàn giao qua mail: ${email}`, { before: 60, ...indented }));
  for (const link of links) {
    const url = (link.url ?? "").trim();
    // Shown as plain text, never as a link; a long address breaks anywhere on the sheet.
    if (url) {
      out.push(
        kit.para(`- ${(link.label ?? "").trim() ? link.label : "Link sản phẩm"}: ${url}`, {
          ...indented,
          sheet: { breakAnywhere: true },
        }),
      );
    }
  }
  out.push(kit.para(contract.handoverFooterNote ?? "", { align: "justified", before: 80, after: 120, sheetBefore: 6, ...indented }));
  return signedText(
    out,
    signatureRow(
      kit,
      [
        {
          width: half,
          paragraphs: kit.sigCellParagraphs("Bên bàn giao", b.representativeName, include, image(b.signatureId), image(b.stampId)),
        },
        {
          width: half,
          paragraphs: kit.sigCellParagraphs(
            "Bên nhận bàn giao",
            a.handoverReceiverName,
            include,
            image(a.handoverReceiverSignatureId),
          ),
        },
      ],
      kit.contentWidthTwips,
    ),
  );
}
