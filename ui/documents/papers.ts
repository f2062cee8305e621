// The documents of a set that are not records: a vendor's quotation, the advance payment request, the payment
// proposal ("PHIẾU TRÌNH") and the script annex.
import {
  findById,
  partyALabel,
  capitalizeFirst,
  formatMoney,
  advanceSettlement,
  type ItemTotals,
  amountInWords,
  validityDaysOf,
} from "../calc";
import {
  formatLongDate,
  formatPlaceDate,
  formatShortDate,
  effectiveOpinionSections,
  builtInCity,
  builtInDepartment,
  builtInGoverningAgency,
  builtInPartyAProfile,
  type CompetitiveQuote,
  type Contract,
  type SignatureImage,
} from "../model";
import {
  buildItemsTable,
  contentLabelOf,
  fixedTable,
  headerRow,
  signatureRow,
  tableRow,
  textCell,
  dots16,
  dots32,
  labelsKept,
  signedText,
  type ExportOptions,
} from "./blocks";
import { contextOf, type DocContext, type PositionalArgs } from "./context";
import { cellTwips, fitColumns, keptFit } from "./fit";
import { cellMargins, firstLineIndentTwips, mmToTwips, type DocKit } from "./kit";
import { contractTotalsOf, keptItemRows, totalsOrigin } from "./memo";
import { byTarget, ptToTwips, type Block, type Paragraph, type TableRow } from "./tree";

const indented = { firstLine: firstLineIndentTwips };

/** The particulars of the vendor a quotation comes from. */
export interface VendorInfo {
  name: string;
  address: string;
  taxCode: string;
  salutation: string;
  repName: string;
  repTitle: string;
  accountLine: string;
  quoteDate: string;
  validityDays: number;
  signatureId?: string;
  stampId?: string;
}

/** The vendor of the main quotation: Party B. */
export function vendorFromPartyB(contract: Contract): VendorInfo {
  const b = contract.partyB;
  return {
    name: b.name,
    address: b.address,
    taxCode: b.taxCode,
    salutation: b.salutation,
    repName: b.representativeName,
    repTitle: b.representativeTitle,
    accountLine: [b.bankAccount, b.bankName].filter((s) => s).join(" "),
    quoteDate: contract.mainQuoteDate,
    validityDays: contract.mainQuoteValidityDays,
    signatureId: b.signatureId,
    stampId: b.stampId,
  };
}

/** The vendor of one competitive quotation. */
export function vendorFromQuote(quote: CompetitiveQuote): VendorInfo {
  return {
    name: quote.vendorName,
    address: quote.vendorAddress,
    taxCode: quote.vendorTaxCode,
    salutation: quote.vendorSalutation,
    repName: quote.vendorRepName,
    repTitle: quote.vendorRepTitle,
    accountLine: quote.vendorAccount,
    quoteDate: quote.quoteDate,
    validityDays: quote.validityDays,
    signatureId: quote.signatureId,
    stampId: quote.stampId,
  };
}

export function buildQuoteDoc(ctx: DocContext, vendor: VendorInfo, totals: ItemTotals, forceNoteColumn?: boolean): Block[];
export function buildQuoteDoc(
  contract: Contract,
  signatures: readonly SignatureImage[],
  kit: DocKit,
  options: ExportOptions,
  vendor: VendorInfo,
  totals: ItemTotals,
  forceNoteColumn?: boolean,
): Block[];
export function buildQuoteDoc(
  ...args: [DocContext, VendorInfo, ItemTotals, boolean?] | [...PositionalArgs, VendorInfo, ItemTotals, boolean?]
): Block[] {
  const [{ contract, signatures, kit, options, target }, [vendor, totals, forceNoteColumn = false]] =
    contextOf<[VendorInfo, ItemTotals, boolean?]>(args);
  const a = partyALabel(contract);
  const missingName = `CÔNG TY ${byTarget(target, { word: dots16, preview: dots32 })}`;
  const vendorLines: Paragraph[] = [kit.para((vendor.name || missingName).toUpperCase(), { bold: true, before: 0 })];
  if (vendor.repName) {
    vendorLines.push(kit.para(`Đại diện: ${vendor.salutation ?? ""} ${vendor.repName} — Chức vụ: ${vendor.repTitle ?? ""}`));
  }
  if (vendor.address) vendorLines.push(kit.para(`Địa chỉ: ${vendor.address}`));
  if (vendor.taxCode) vendorLines.push(kit.para(`Mã số thuế: ${vendor.taxCode}`));
  if (vendor.accountLine) vendorLines.push(kit.para(`Tài khoản số: ${vendor.accountLine}`));
  // On the sheet a rule closes the vendor's block: 6 pt under its last line, 8 pt above what follows.
  const out: Block[] =
    target === "preview"
      ? [
          ...vendorLines.slice(0, -1),
          {
            ...vendorLines[vendorLines.length - 1],
            border: { side: "bottom", size: 6, space: 6 },
            spacing: { before: 0, after: ptToTwips(8) },
          },
        ]
      : vendorLines;
  const total = totals.grandTotal;
  out.push(
    kit.para(formatPlaceDate(contract.city, vendor.quoteDate), { align: "right", italics: true, before: 60, sheetAfter: 6 }),
    kit.para("BẢNG BÁO GIÁ", {
      align: "center",
      bold: true,
      size: byTarget(target, { word: 30, preview: kit.baseSize * 1.18 }),
      before: 80,
      after: 20,
    }),
    kit.para(`KÍNH GỬI: ${(contract.partyA.name || a).toUpperCase()}`, {
      align: "center",
      bold: true,
      after: 80,
      sheetBefore: 2,
      sheetAfter: 8,
    }),
    kit.para(`Căn cứ vào nhu cầu của ${a}, chúng tôi kính báo giá việc ${contract.subjectName ?? ""}, cụ thể như sau:`, {
      align: "justified",
      sheetAfter: 6,
      keepNext: true,
      ...indented,
    }),
    ...buildItemsTable(contract, totals, kit, forceNoteColumn, "ĐVT: VNĐ"),
    kit.para(
      [
        kit.run("Tổng chi phí: ", { bold: true }),
        kit.run(`${formatMoney(total)} đồng (Bằng chữ: ${amountInWords(total, { suffix: "đồng y" })}).`),
      ],
      { sheetBefore: 6, ...indented },
    ),
    kit.para(`Thời gian bàn giao: Ngày ${formatShortDate(contract.handoverDate)}`, indented),
  );
  if (contract.deliveryLocation) out.push(kit.para(`Địa điểm: ${contract.deliveryLocation}`, indented));
  const half = Math.round(kit.contentWidthTwips / 2);
  out.push(
    kit.para(`Báo giá có hiệu lực trong ${validityDaysOf(vendor.validityDays)} ngày kể từ ngày báo giá.`, {
      italics: true,
      after: 120,
      ...indented,
    }),
  );
  return signedText(
    out,
    signatureRow(
      kit,
      [
        { width: half, paragraphs: [kit.para("")] },
        {
          width: half,
          paragraphs: kit.sigCellParagraphs(
            "ĐƠN VỊ BÁO GIÁ",
            vendor.repName,
            options.includeSignatures,
            findById(signatures, vendor.signatureId),
            findById(signatures, vendor.stampId),
          ),
        },
      ],
      kit.contentWidthTwips,
    ),
  );
}

export function buildPaymentAdvanceDoc(ctx: DocContext): Block[];
export function buildPaymentAdvanceDoc(
  contract: Contract,
  signatures: readonly SignatureImage[],
  kit: DocKit,
  options: ExportOptions,
): Block[];
export function buildPaymentAdvanceDoc(...args: [DocContext] | PositionalArgs): Block[] {
  const [{ contract, signatures, kit, options, target, settings }] = contextOf(args);
  const p = contract.paymentAdvance;
  const a = contract.partyA;
  const f = advanceSettlement(contract);
  const w = kit.contentWidthTwips;
  // The unit lines keep 8 pt below them on the sheet.
  const unitLines = [kit.para([kit.run("Đơn vị: ", { bold: true }), kit.run(partyALabel(contract))], { before: 0 })];
  if (a.unitCode) unitLines.push(kit.para([kit.run("Mã đơn vị: ", { bold: true }), kit.run(a.unitCode)]));
  const lastUnit = unitLines.length - 1;
  if (target === "preview") unitLines[lastUnit] = { ...unitLines[lastUnit], spacing: { before: 0, after: ptToTwips(8) } };
  const out: Block[] = [...unitLines];
  out.push(
    kit.para("GIẤY ĐỀ NGHỊ THANH TOÁN TẠM ỨNG", {
      align: "center",
      bold: true,
      size: byTarget(target, { word: 30, preview: kit.baseSize * 1.15 }),
      before: 120,
      after: 20,
      sheetBefore: 6,
    }),
    kit.para(capitalizeFirst(formatLongDate(p.documentDate)), { align: "center", italics: true }),
    kit.para(`Số: ${p.documentNumber || "..............."}`, { align: "right", bold: true, after: 80 }),
    kit.para(
      [kit.run("- Họ và tên người thanh toán: "), kit.run(p.requesterName || "........................", { bold: true })],
      { sheetBefore: 8, ...indented },
    ),
    kit.para(`- Bộ phận (hoặc địa chỉ): ${p.department || "........................"}`, indented),
    kit.para("- Số tiền tạm ứng được thanh toán theo bảng dưới đây:", { after: 60, keepNext: true, ...indented }),
  );

  // The sheet gives the figures a narrower column, its text at 0.95 of the sheet's size and a 14 pt inset.
  const labelShare = byTarget(target, { word: 0.72, preview: 0.74 });
  const cellSize = byTarget(target, { word: kit.tableSize, preview: kit.baseSize * 0.95 });
  const inset = byTarget(target, { word: 240, preview: ptToTwips(14) });
  const positive = (n: number) => (Number(n) > 0 ? formatMoney(n) : "");
  const description = capitalizeFirst((p.descriptionOverride ?? "").trim() || contract.subjectName);
  const lines: [string, string, "bold" | "indented"][] = [
    ["I. Số tiền tạm ứng: (1) + (2)", positive(f.totalAdvance), "bold"],
    ["1. Số tạm ứng kỳ trước chưa chi hết", positive(p.previousAdvanceRemaining), "indented"],
    ["2. Số tạm ứng kỳ này:", positive(p.currentAdvanceAmount), "indented"],
    ["II. Số tiền đề nghị thanh toán", formatMoney(f.requestedPayment), "bold"],
    [description, formatMoney(f.requestedPayment), "indented"],
    ["III. Số thừa tạm ứng đề nghị nộp trả lại", positive(f.surplusReturn), "bold"],
    ["IV. Số thiếu đề nghị bổ sung", positive(f.deficitSupplement), "bold"],
  ];
  const widths = fitColumns(kit, [Math.round(w * labelShare), w - Math.round(w * labelShare)], 0, [
    undefined,
    { heading: "Số tiền", headingSize: cellSize, cells: lines.map(([, text, style]) => ({ text, bold: style === "bold", size: cellSize })) },
  ]);
  const rows: TableRow[] = [headerRow(kit, ["Diễn giải", "Số tiền"], widths, cellSize)];
  for (const [label, figure, style] of lines) {
    const bold = style === "bold";
    rows.push(
      tableRow([
        kit.makeCell([kit.para(label, { bold, size: cellSize, indentLeft: bold ? 0 : inset })], { widthTwips: widths[0] }),
        textCell(kit, figure, widths[1], { align: "right", bold, size: cellSize }),
      ]),
    );
  }
  out.push(
    fixedTable(kit, rows, widths, { borders: "grid", sheet: { before: 6 } }),
    kit.para([kit.run("Bằng chữ: ", { bold: true }), kit.run(amountInWords(f.requestedPayment), { italics: true })], {
      before: 80,
      sheetBefore: 6,
    }),
    kit.para(
      [
        kit.run("Nguồn kinh phí: ", { bold: true }),
        kit.run(p.fundingSource || byTarget(target, { word: "........", preview: dots32 })),
      ],
      { after: 160, sheetBefore: 6 },
    ),
  );

  // The five signers need more room than the text width: in the Word file the row keeps at least 180 mm and is
  // centred; on the sheet it reaches 8 mm into the left margin and 5 mm into the right one, but never past the
  // paper's edge when the margins are narrower than that.
  const reach = { left: Math.min(8, Math.max(0, settings.marginLeftMm)), right: Math.min(5, Math.max(0, settings.marginRightMm)) };
  const s = byTarget(target, { word: Math.max(w, mmToTwips(180)), preview: w + mmToTwips(reach.left + reach.right) });
  const image = (id: string | undefined) => findById(signatures, id);
  const signer = (share: number, title: string, name: string, signatureId: string | undefined) => ({
    width: Math.round(s * share),
    tight: true,
    paragraphs: kit
      .sigCellParagraphs(title, name, options.includeSignatures, image(signatureId), undefined, true)
      .map((para) => (target === "preview" && !para.signatureBox ? { ...para, sheet: { noWrap: true } } : para)),
  });
  return signedText(
    out,
    signatureRow(
      kit,
      [
        signer(0.21, "Thủ trưởng đơn vị", p.unitHeadName, a.signatureId),
        signer(0.19, "Kế toán trưởng", p.chiefAccountantName, a.chiefAccountantSignatureId),
        signer(0.22, "Kế toán thanh toán", p.paymentAccountantName, a.paymentAccountantSignatureId),
        signer(0.19, "Lãnh đạo phòng", p.departmentHeadName, a.departmentHeadSignatureId),
        signer(0.19, "Người đề nghị", p.requesterName, a.handoverReceiverSignatureId),
      ],
      s,
      true,
      "signatures",
      { before: 16, cellPadding: 2, reach },
    ),
  );
}

/**
 * A short centred line: in the Word file an empty paragraph whose bottom border draws it between equal side
 * indents; on the sheet a line of the given length in millimetres.
 */
function rule(kit: DocKit, indent: number, after: number, sheet: { widthMm: number; before: number; after: number }): Paragraph {
  if (kit.target === "preview") {
    return {
      kind: "paragraph",
      runs: [],
      spacing: { before: ptToTwips(sheet.before), after: ptToTwips(sheet.after) },
      sheet: { rule: { widthMm: sheet.widthMm } },
    };
  }
  return {
    kind: "paragraph",
    align: "center",
    indent: { left: indent, right: indent },
    spacing: { before: 0, after, line: 120 },
    border: { side: "bottom", size: 6, space: 1 },
    runs: [kit.run("", { size: 8 })],
    markSize: 8,
  };
}

/**
 * The heading of one leader's opinion box: a line above, the heading bold and centred. On the sheet the box is a
 * block of its own, at least 48 mm high and never split, its line 92 % of the width and 8 pt above the heading.
 */
function opinionHeading(kit: DocKit, heading: string, first: boolean): Paragraph {
  const runs = [kit.run(heading.toUpperCase(), { bold: true })];
  if (kit.target === "preview") {
    return {
      kind: "paragraph",
      align: "center",
      runs,
      spacing: { before: ptToTwips(first ? 14 : 0), after: 0 },
      sheet: { ruleAbove: { widthPercent: 92, gap: 8 }, minHeightMm: 48 },
    };
  }
  return {
    kind: "paragraph",
    align: "center",
    indent: { left: 360, right: 360 },
    spacing: { before: 120, after: 100, line: 120 },
    border: { side: "top", size: 6, space: 8 },
    runs,
  };
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

/** The city phrase that the built-in client's name may end in; the proposal's heading leaves it out. */
const trailingCityPhrase = new RegExp(`\\s*THÀNH PHỐ ${escapeRegExp(builtInCity)}$`, "iu");

export function buildPaymentProposalDoc(ctx: DocContext): Block[];
export function buildPaymentProposalDoc(
  contract: Contract,
  signatures: readonly SignatureImage[],
  kit: DocKit,
  options: ExportOptions,
): Block[];
export function buildPaymentProposalDoc(...args: [DocContext] | PositionalArgs): Block[] {
  const [{ contract, signatures, kit, options, target }] = contextOf(args);
  const r = contract.paymentProposal;
  const pa = contract.partyA;
  const a = partyALabel(contract);
  const w = kit.contentWidthTwips;
  const totals = contractTotalsOf(contract);
  const trim = (t: string | null | undefined) => (t ?? "").trim();

  const governing = trim(r.governingAgency) || trim(pa.governingAgency) || builtInGoverningAgency;
  const unit = (pa.name || a).replace(trailingCityPhrase, "").trim().toUpperCase();
  const subjectLine = capitalizeFirst(trim(r.subjectOverride) || contract.subjectName);
  const bareSubject = trim(contract.subjectName).replace(/[.,;]+$/, "") || "...";
  const department = trim(r.departmentName) || trim(contract.paymentAdvance?.department) || builtInDepartment;
  const timeValue =
    trim(r.timeValueOverride) ||
    `${formatShortDate(contract.executionStartDate)} – ${formatShortDate(contract.executionEndDate)}`;
  const vatShown = contract.vatMode === "excluded_added" && contract.vatRate > 0;

  // The heading's sizes: 12 and 13 pt in the Word file, relative to the sheet's size on the sheet.
  const size = (word: number, sheet: number) => byTarget(target, { word, preview: kit.baseSize * sheet });
  const motto = "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM";
  const mottoLine = "Độc lập - Tự do - Hạnh phúc";
  const unitName = unit || builtInPartyAProfile().name;
  // The motto and the line under it each stand on one line: the right cell is widened to them (measured at the
  // larger of the Word file's size and the sheet's, so both get the same widths) and the left cell gives the room,
  // down to what its longest word needs; where the motto fits, the left cell keeps its 46 %.
  const room = cellMargins.borderless.left + cellMargins.borderless.right;
  const larger = (word: number, sheet: number) => Math.max(word, kit.baseSize * sheet);
  const rightNeed = Math.max(
    cellTwips([{ text: motto, bold: true }], larger(24, 0.92), room, true),
    cellTwips([{ text: mottoLine, bold: true }], larger(26, 0.95), room, true),
  );
  const leftNeed = cellTwips([{ text: governing.toUpperCase() }, { text: unitName, bold: true }], larger(24, 0.92), room, false);
  const leftShare = Math.round(w * 0.46);
  const leftWidth = Math.max(Math.min(leftShare, leftNeed), Math.min(leftShare, w - rightNeed));
  const mottoRule = rule(kit, 1100, 40, { widthMm: 0, before: 0, after: 0 });
  const headingTable = signatureRow(
    kit,
    [
      {
        width: leftWidth,
        paragraphs: [
          kit.para(governing.toUpperCase(), { align: "center", size: size(24, 0.92), before: 0, after: 20 }),
          kit.para(unitName, {
            align: "center",
            bold: true,
            size: size(24, 0.92),
            before: 0,
            after: 20,
          }),
          rule(kit, 900, 40, { widthMm: 32, before: 2.5, after: 0 }),
        ],
      },
      {
        width: w - leftWidth,
        paragraphs: [
          kit.para(motto, {
            align: "center",
            bold: true,
            size: size(24, 0.92),
            before: 0,
            after: 20,
          }),
          // On the sheet the motto is underlined by a rule under its text in place of the rule paragraph.
          kit.para(mottoLine, {
            align: "center",
            bold: true,
            underline: target === "preview",
            size: size(26, 0.95),
            before: 0,
            after: 20,
            sheet: { ruledUnderline: true },
          }),
          ...(target === "preview" ? [] : [mottoRule]),
          kit.para(formatPlaceDate(contract.city, r.proposalDate), {
            align: "center",
            italics: true,
            size: size(26, 0.94),
            before: 40,
            sheetBefore: 4,
          }),
        ],
      },
    ],
    w,
    false,
    "layout",
    { after: 10 },
  );

  const out: Block[] = [
    headingTable,
    kit.para("PHIẾU TRÌNH", {
      align: "center",
      bold: true,
      size: byTarget(target, { word: 30, preview: kit.baseSize * 1.18 }),
      before: 140,
      after: 20,
      sheetBefore: 8,
    }),
    kit.para(subjectLine, { align: "center", bold: true, before: 20, after: 20, sheetBefore: 2 }),
    rule(kit, 3200, 80, { widthMm: 48, before: 4, after: 6 }),
    kit.para(`Kính trình: ${r.recipientTitle || `Lãnh đạo ${a}`}`, { align: "center", after: 100, sheetAfter: 10 }),
  ];
  // The introduction ends in "như sau:", introducing the lines below it.
  if (trim(r.introText)) out.push(...labelsKept(kit.richParas(r.introText, { align: "justified", ...indented })));
  else {
    out.push(
      kit.para(
        `Thực hiện ý kiến chỉ đạo của lãnh đạo ${a} về việc ${bareSubject}. ${department} kính trình lãnh đạo Trung tâm nội dung như sau:`,
        { align: "justified", keepNext: true, ...indented },
      ),
    );
  }
  const timeLabel = (trim(r.timeLabel) || "Thời gian thực hiện").replace(/:+$/, "");
  out.push(
    kit.para(`${timeLabel}: ${timeValue}`, { align: "justified", bold: true, before: 60, sheetBefore: 5 }),
    kit.para("Nội dung thực hiện:", { bold: true, before: 40, sheetBefore: 4, keepNext: true }),
  );
  if (trim(r.contentDetailsHtml)) out.push(...labelsKept(kit.richParas(r.contentDetailsHtml, { align: "justified", ...indented })));
  else out.push(kit.para(`- Về nội dung: ${subjectLine}`, { align: "justified", ...indented }));
  out.push(
    // The heading, the lead-in and the cost table stand on one page.
    kit.para("Về kinh phí:", { bold: true, before: 60, sheetBefore: 5, keepNext: true }),
    kit.para(trim(r.costLeadIn) || "Chi phí cụ thể:", { after: 40, keepNext: true }),
  );

  const priced = totals.rows.filter((row) => !row.isGroup);
  const costs: [number, boolean][] = [
    ...priced.map((row): [number, boolean] => [row.amount, false]),
    ...(vatShown ? [[totals.vatAmount, false] as [number, boolean]] : []),
    [totals.grandTotal, true],
  ];
  const costText = (amount: number) => `${formatMoney(amount)}đ`;
  const widths = keptFit(totals, `cost|${kit.measureKey}|${vatShown}`, () =>
    fitColumns(kit, [Math.round(w * 0.7), w - Math.round(w * 0.7)], 0, [
      undefined,
      { heading: "Chi phí", cells: costs.map(([amount, bold]) => ({ text: costText(amount), bold })) },
    ]),
  );
  const rows: TableRow[] = [headerRow(kit, [contentLabelOf(contract, "Nội dung"), "Chi phí"], widths)];
  const costRow = (label: string, amount: number, bold = false) =>
    tableRow([
      textCell(kit, label, widths[0], { bold }),
      textCell(kit, costText(amount), widths[1], { align: "right", bold }),
    ]);
  const layoutKey = `cost|${totalsOrigin(totals)}|${kit.measureKey}|${widths.join(",")}`;
  const labelOf = (row: ItemTotals["rows"][number]) => capitalizeFirst(row.item.title || subjectLine);
  rows.push(...keptItemRows(kit.target, layoutKey, priced, (row) => costRow(labelOf(row), row.amount), labelOf));
  if (vatShown) rows.push(costRow(`VAT ${contract.vatRate}%`, totals.vatAmount));
  rows.push(costRow("Tổng cộng", totals.grandTotal, true));
  out.push(
    fixedTable(kit, rows, widths, { borders: "grid", sheet: { before: 4 } }),
    kit.para(`Nguồn: ${contract.paymentAdvance?.fundingSource || "Nguồn ngân sách nhà nước"}`, { before: 60, sheetBefore: 5 }),
    kit.para(trim(r.closingText) || "Kính trình Lãnh đạo xem xét, cho ý kiến chỉ đạo./.", {
      before: 40,
      after: 120,
      sheetBefore: 4,
    }),
  );

  const side = Math.round(w * 0.44);
  const sigWidths = [side, w - 2 * side, side];
  const image = (id: string | undefined) => findById(signatures, id);
  const include = options.includeSignatures;
  // The signers stand under the closing sentence; nothing in their row keeps it with the opinion boxes below, which
  // go over to the next page when they do not fit (a row that keeps with the next would take the signers along).
  const signerCell = (paragraphs: Paragraph[], width: number) =>
    kit.makeCell(
      paragraphs.map((p) => (p.keepNext ? { ...p, keepNext: false } : p)),
      { widthTwips: width, noBorders: true },
    );
  const signers = tableRow([
    signerCell(
      kit.sigCellParagraphs(
        trim(r.departmentHeadTitle) || "Trưởng phòng",
        r.departmentHeadName,
        include,
        image(pa.departmentHeadSignatureId),
      ),
      side,
    ),
    signerCell([kit.para("")], sigWidths[1]),
    signerCell(kit.sigCellParagraphs("Người trình", r.requesterName, include, image(pa.handoverReceiverSignatureId)), side),
  ]);
  const opinions = effectiveOpinionSections(r);
  if (target === "preview") {
    // On the sheet each opinion is a block of its own below the signers.
    return [
      ...signedText(out, fixedTable(kit, [signers], sigWidths, { borders: "none", role: "signatures", sheet: { before: 12 } })),
      ...opinions.map((heading, i) => opinionHeading(kit, heading, i === 0)),
    ];
  }
  const sigRows: TableRow[] = [
    signers,
    ...opinions.map((heading) =>
      tableRow([
        kit.makeCell([opinionHeading(kit, heading, false), kit.para("", { before: 840, after: 840 })], {
          columnSpan: 3,
          widthTwips: w,
          noBorders: true,
        }),
      ]),
    ),
  ];
  return signedText(out, fixedTable(kit, sigRows, sigWidths, { borders: "none", role: "signatures" }));
}

export function buildScriptAnnexDoc(ctx: DocContext): Block[];
export function buildScriptAnnexDoc(contract: Contract, kit: DocKit): Block[];
export function buildScriptAnnexDoc(...args: [DocContext] | [Contract, DocKit]): Block[] {
  const [{ contract, kit, target }] = contextOf(args.length === 2 ? [args[0], [], args[1], { includeSignatures: false }] : args);
  const w = kit.contentWidthTwips;
  const widths = [Math.round(w * 0.54), w - Math.round(w * 0.54)];
  const cell = (markup: string, width: number) =>
    kit.makeCell(kit.richParas(markup, { size: kit.tableSize, before: 15, after: 15 }), { widthTwips: width });
  const rows: TableRow[] = [
    headerRow(kit, ["VOICE", "TEXT HIỂN THỊ"], widths),
    ...(contract.scriptRows ?? []).map((row) => tableRow([cell(row.voice, widths[0]), cell(row.displayText, widths[1])])),
  ];
  return [
    kit.para(contract.scriptAnnexTitle || "PHỤ LỤC KỊCH BẢN", {
      align: "center",
      bold: true,
      size: byTarget(target, { word: 30, preview: kit.baseSize * 1.14 }),
      before: 40,
      after: 20,
    }),
    kit.para(`(Kèm theo Hợp đồng số ${contract.contractNumber || "..."} ${formatLongDate(contract.contractDate)})`, {
      align: "center",
      italics: true,
      after: 100,
      sheetAfter: 10,
    }),
    fixedTable(kit, rows, widths, { borders: "grid" }),
  ];
}
