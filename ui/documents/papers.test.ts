import { defaultSettings, type AppSettings, type Contract } from "../model";
import { fixtureSignatures, fullContract } from "../test/documents/fixtures";
import { createDocContext } from "./context";
import { neededTwips, textWidthEm } from "./fit";
import { createDocKit, type DocKit } from "./kit";
import type { DocTarget } from "./tree";
import { buildPaymentProposalDoc, buildScriptAnnexDoc, vendorFromPartyB } from "./papers";
import { findParagraph, measures, openDocx, packToBase64, tables, tableTexts, visibleTexts } from "../test/documents/test-harness";
import { clockHeldAt } from "../test/clock";

clockHeldAt();

const settings = { ...defaultSettings };

test.each([
  ["1234", "Ngân hàng Đông Á", "1234 Ngân hàng Đông Á"],
  ["", "Ngân hàng Đông Á", "Ngân hàng Đông Á"],
  ["1234", "", "1234"],
  ["", "", ""],
])("Party B's account %j at %j gives the quotation's account line %j", (bankAccount, bankName, line) => {
  const c = fullContract();
  expect(vendorFromPartyB({ ...c, partyB: { ...c.partyB, bankAccount, bankName } }).accountLine).toBe(line);
});

describe("payment proposal", () => {
  const open = async (contract: Contract) =>
    openDocx(await packToBase64(buildPaymentProposalDoc(contract, fixtureSignatures, createDocKit(settings), { includeSignatures: false }), settings));

  /** The full fixture with the proposal's own fields and Party A's name changed. */
  const variant = (proposal: Partial<Contract["paymentProposal"]>, more: Partial<Contract> = {}, partyAName?: string) => {
    const c = fullContract();
    return {
      ...c,
      ...more,
      partyA: { ...c.partyA, name: partyAName ?? c.partyA.name },
      paymentProposal: { ...c.paymentProposal, ...proposal },
    };
  };

  test("worked values: the proposal's own texts win over the contract's", async () => {
    const pkg = await open(
      variant(
        {
          governingAgency: "  Ủy ban nhân dân tỉnh  ",
          subjectOverride: "  in ấn ấn phẩm  ",
          recipientTitle: "Giám đốc Trung tâm",
          introText: "Mở đầu <b>đậm</b>\nDòng hai",
          timeLabel: "  Thời gian:  ",
          timeValueOverride: " Tháng 3/2025 ",
          contentDetailsHtml: "- Hạng mục <i>một</i>",
          costLeadIn: " Chi phí gồm: ",
          closingText: " Kính trình./. ",
          departmentHeadTitle: " Phó trưởng phòng ",
          opinionSections: ["Ý kiến của kế toán"],
        },
        {},
        "Trung tâm Văn hóa thành phố tân lập",
      ),
    );
    const texts = visibleTexts(pkg);
    for (const line of [
      "ỦY BAN NHÂN DÂN TỈNH",
      "TRUNG TÂM VĂN HÓA",
      "In ấn ấn phẩm",
      "Kính trình: Giám đốc Trung tâm",
      "Mở đầu đậm",
      "Dòng hai",
      "Thời gian: Tháng 3/2025",
      "- Hạng mục một",
      "Chi phí gồm:",
      "Kính trình./.",
      "Phó trưởng phòng",
      "Ý KIẾN CỦA KẾ TOÁN",
    ]) {
      expect(texts).toContain(line);
    }
    expect(texts.some((t) => t.startsWith("Thực hiện ý kiến chỉ đạo") || t.startsWith("- Về nội dung:"))).toBe(false);
    const intro = measures(findParagraph(pkg, "Mở đầu đậm"));
    expect(intro).toMatchObject({ align: "both", firstLine: 709 });
    expect(intro.runs.map((r) => [r.text, r.bold])).toEqual([["Mở đầu ", false], ["đậm", true]]);
    expect(measures(findParagraph(pkg, "Thời gian: Tháng 3/2025"))).toMatchObject({ align: "both", before: 60 });
  });

  test.each([
    // subject, department of the proposal, department of the advance request, expected introduction tail
    ["Thiết kế logo.;, ", " Phòng Kế toán ", "Phòng A", "về việc Thiết kế logo. Phòng Kế toán kính trình"],
    ["", "", " Phòng A ", "về việc .... Phòng A kính trình"],
    ["In ấn", "", "", "về việc In ấn. Phòng Hành chính – Tổng hợp kính trình"],
  ])("default introduction of subject %j: %j", async (subjectName, departmentName, department, tail) => {
    const base = fullContract();
    const pkg = await open(
      variant(
        { introText: " ", departmentName },
        { subjectName, paymentAdvance: { ...base.paymentAdvance, department } },
      ),
    );
    const intro = visibleTexts(pkg).find((t) => t.startsWith("Thực hiện ý kiến chỉ đạo của lãnh đạo "));
    expect(intro).toBe(`Thực hiện ý kiến chỉ đạo của lãnh đạo ${base.partyA.shortName} ${tail} lãnh đạo Trung tâm nội dung như sau:`);
  });

  test("without VAT added the cost table has no VAT row; an untitled item takes the subject line", async () => {
    const base = fullContract();
    const items = base.items.map((item, i) => (i === 1 ? { ...item, title: "" } : item));
    const pkg = await open(variant({}, { vatMode: "included", items, itemColumns: undefined, itemColumnTitle: "" }));
    const rows = tableTexts(tables(pkg)[1]);
    expect(rows[0]).toEqual(["Nội dung", "Chi phí"]);
    expect(rows.some(([label]) => label.startsWith("VAT"))).toBe(false);
    expect(rows.map(([label]) => label)).toContain(base.subjectName);
    expect(rows.at(-1)?.[0]).toBe("Tổng cộng");
  });
});

describe("the proposal's heading: the motto and the line under it each on one line", () => {
  const motto = "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM";
  // The cell holds its text between margins of 40 twips either side.
  const mottoTwips = (kit: DocKit) => neededTwips(textWidthEm(motto, true), Math.max(24, kit.baseSize * 0.92), 80);
  const headingWidths = (at: AppSettings, target: DocTarget) => {
    const heading = buildPaymentProposalDoc(createDocContext({ contract: fullContract(), settings: at, signatures: [], target }))[0];
    if (heading.kind !== "table") throw new Error("the proposal does not start with its heading table");
    return heading.columnWidths;
  };

  test.each<[string, Partial<AppSettings>, boolean]>([
    ["the default 165 mm of text: the right cell is widened", {}, false],
    ["14 pt between margins of 35 and 20 mm", { fontSizePt: 14, marginLeftMm: 35, marginRightMm: 20 }, false],
    ["12 pt", { fontSizePt: 12 }, false],
    ["180 mm of text: the motto fits beside the left cell's 46 %, which keeps it", { marginLeftMm: 20, marginRightMm: 10 }, true],
  ])("%s", (_, patch, keeps) => {
    const at = { ...settings, ...patch };
    const kit = createDocKit(at);
    const w = kit.contentWidthTwips;
    const [left, right] = headingWidths(at, "word");
    expect(left + right).toBe(w);
    expect(right).toBeGreaterThanOrEqual(mottoTwips(kit));
    expect(left === Math.round(w * 0.46)).toBe(keeps);
    // The sheet shares the same widths.
    expect(headingWidths(at, "preview")).toEqual([left, right]);
  });
});

test("script annex without rows: the header row alone", async () => {
  const c = { ...fullContract(), scriptRows: [], scriptAnnexTitle: "", contractNumber: "" };
  const pkg = openDocx(await packToBase64(buildScriptAnnexDoc(c, createDocKit(settings)), settings));
  expect(tableTexts(tables(pkg)[0])).toEqual([["VOICE", "TEXT HIỂN THỊ"]]);
  expect(visibleTexts(pkg).slice(0, 2)).toEqual(["PHỤ LỤC KỊCH BẢN", `(Kèm theo Hợp đồng số ... ngày 05 tháng 3 năm 2025)`]);
});
