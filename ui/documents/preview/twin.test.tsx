// The twin check: every sheet the preview shows says what the Word file of the same kind says, line for line, in
// the same order. It renders the preview to static markup, packs the Word file and compares the lines of both
// after one normalisation; nothing else is allowed to differ.
import { renderToStaticMarkup } from "react-dom/server";
import { documentKindsFor, type DocKind } from "../../calc";
import { defaultSettings, type Contract } from "../../model";
import { buildDocChildren, kindHasContent } from "../export";
import {
  catalogueTypes,
  emptyContract,
  factoryContract,
  fixtureSignatures,
  fractionalQuantitiesContract,
  fullContract,
} from "../../test/documents/fixtures";
import { findParagraph, openDocx, packToBase64 } from "../../test/documents/test-harness";
import { docxLines, firstDifference, markupLines, normaliseLines } from "../../test/documents/twinLines";
import { DocumentPreview } from "./DocumentPreview";

beforeAll(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(2025, 2, 5, 9, 0));
});
afterAll(() => vi.useRealTimers());

const settings = { ...defaultSettings };

function previewMarkup(contract: Contract, kind: DocKind): string {
  return renderToStaticMarkup(
    <DocumentPreview contract={contract} settings={settings} signatures={fixtureSignatures} kind={kind} />,
  );
}

async function wordLines(contract: Contract, kind: DocKind): Promise<string[]> {
  const blocks = buildDocChildren(contract, settings, fixtureSignatures, kind, { includeSignatures: true });
  return docxLines(await packToBase64(blocks, settings));
}

/** Rich text with every mark, a hostile-looking tag and an entity, for every field that takes mini-markup. */
const rich = (label: string) => `<b>${label}</b> có <i>nghiêng</i>, <u>gạch chân</u> &amp; &lt;img src=x onerror=alert(1)&gt;`;

function richContract(): Contract {
  const c = fullContract();
  return {
    ...c,
    items: c.items.map((item, i) => (i === 1 ? { ...item, specs: `${rich("Quy cách")}\n- dòng <b><i>hai</i></b>` } : item)),
    phases: c.phases.map((p, i) => ({
      ...p,
      dateRange: i === 0 ? "01/03 – 15/03/2025" : "",
      summary: rich(`Tóm tắt ${i + 1}`),
      deliverables: `${rich("Sản phẩm")}\n- Tệp thiết kế`,
      handoverLinks: [
        { id: `l${i}`, label: "", url: `https://drive.example/${"rat-dai-".repeat(12)}${i}` },
        { id: `m${i}`, label: "Bản in", url: "   " },
      ],
    })),
    eventScheduleRows: c.eventScheduleRows.map((r) => ({ ...r, timeText: rich("08h00") })),
    scriptRows: [
      { id: "s1", voice: rich("Lời dẫn"), displayText: `${rich("Chữ chạy")}\nDòng 2` },
      { id: "s2", voice: "", displayText: "" },
    ],
    clauses: {
      ...c.clauses,
      clauseSet: "10_clauses",
      article10Title: "Điều khoản chung",
      article10Body: [rich("Điều 10"), ""],
      article3PartyA: [rich("Bên A"), "", "Dòng thường"],
      article4PartyB: [rich("Bên B")],
      article7Body: [rich("Điều 7")],
      paymentMethodText: `${rich("Thanh toán")}\nDòng hai không in`,
      extraArticles: [{ id: "x1", title: "Bảo hành", bodyHtml: `${rich("Bảo hành")}\n\nHết` }],
    },
    paymentAdvance: {
      ...c.paymentAdvance,
      documentNumber: "TU-07",
      requesterName: "Phạm Văn Bình",
      department: "Phòng Hành chính",
      previousAdvanceRemaining: 5_000_000,
      currentAdvanceAmount: 20_000_000,
      fundingSource: "Ngân sách sự nghiệp 2025",
      descriptionOverride: "thanh toán đợt cuối",
      unitHeadName: "Trần Thị Minh Hạnh",
      chiefAccountantName: "Lê Thu",
      paymentAccountantName: "Ngô Lan",
      departmentHeadName: "Đỗ Văn Hùng",
    },
    paymentProposal: {
      ...c.paymentProposal,
      governingAgency: "Ủy ban nhân dân tỉnh",
      recipientTitle: "Giám đốc Trung tâm",
      subjectOverride: "thanh toán hợp đồng thiết kế",
      introText: `${rich("Mở đầu")}\nDòng thứ hai`,
      timeLabel: "Thời gian:",
      timeValueOverride: "tháng 3/2025",
      contentDetailsHtml: `${rich("Nội dung")}\n- Chi tiết`,
      costLeadIn: "Chi phí như sau:",
      closingText: "Kính trình./.",
      requesterName: "Phạm Văn Bình",
      departmentName: "Phòng Kế hoạch",
      departmentHeadTitle: "Trưởng phòng Kế hoạch",
      departmentHeadName: "Đỗ Văn Hùng",
      opinionSections: ["Ý kiến của kế toán", "Ý kiến của giám đốc"],
    },
    designImageCaption: "",
    vatNoteText: "  Giá đã bao gồm VAT  ",
    // A tab and line ends of every kind in plain fields, as pasted text brings them.
    partyA: { ...c.partyA, address: "Số 12\tđường Lê Lợi\nphường Bến Nghé\r\nQuận 1\rTP HCM" },
    handoverFooterNote: rich("Ghi chú"),
  };
}

function emptyPartyB(): Contract {
  const c = fullContract();
  const blank = Object.fromEntries(Object.entries(c.partyB).map(([k, v]) => [k, typeof v === "string" ? "" : v]));
  return { ...c, partyB: { ...c.partyB, ...blank }, competitiveQuotes: c.competitiveQuotes.map((q) => ({ ...q, vendorName: "" })) };
}

const fixtures: [string, () => Contract][] = [
  ...catalogueTypes.map((type): [string, () => Contract] => [`new ${type} contract`, () => factoryContract(type)]),
  ["every option on", fullContract],
  ["rich text everywhere, advance and proposal filled", richContract],
  ["empty party B and vendors", emptyPartyB],
  ["every text empty", emptyContract],
  ["quantities with decimals, a schedule share of 1e9", fractionalQuantitiesContract],
];

const cases = fixtures.flatMap(([name, make]) =>
  documentKindsFor(make()).map((k): [string, DocKind, () => Contract] => [name, k.kind, make]),
);

describe("a tab and a line break in a plain field", () => {
  test("are Word's own tab and break elements in the file, and a tab stop and a new line on the sheet", async () => {
    const contract = richContract();
    const blocks = buildDocChildren(contract, settings, fixtureSignatures, "contract", { includeSignatures: true });
    const word = openDocx(await packToBase64(blocks, settings));
    const address = findParagraph(word, /^Địa chỉ: Số 12/);
    const xml = address.outerHTML;
    expect(xml.match(/<w:tab\/>/g)).toHaveLength(1);
    expect(xml.match(/<w:br\/>/g)).toHaveLength(3);
    // No tab or line end is left inside the text itself, where readers show it as a blank.
    expect([...address.getElementsByTagName("w:t")].map((t) => t.textContent).join("|")).toBe(
      "Địa chỉ: |Số 12|đường Lê Lợi|phường Bến Nghé|Quận 1|TP HCM",
    );

    const html = previewMarkup(contract, "contract");
    const line = /<p[^>]*>(?:(?!<\/p>)[\s\S])*Số 12(?:(?!<\/p>)[\s\S])*<\/p>/.exec(html)?.[0] ?? "";
    expect(line).toContain('Số 12<span class="doc-tab">\t</span>đường Lê Lợi<br/>phường Bến Nghé<br/>Quận 1<br/>TP HCM');
  });
});

describe("the preview and the Word file say the same", () => {
  test.each(cases)("%s: %s", async (_name, kind, make) => {
    const contract = make();
    const word = normaliseLines(await wordLines(contract, kind));
    const preview = normaliseLines(markupLines(previewMarkup(contract, kind)));
    // Only the competitive quotations can have no page at all, and then neither side shows any.
    expect(word.length > 0).toBe(kindHasContent(contract, kind));
    expect(preview).toEqual(word);
  });

  test("the check sees a changed word on either side, a dropped line and a swapped order", async () => {
    const contract = fullContract();
    const word = normaliseLines(await wordLines(contract, "acceptance"));
    const html = previewMarkup(contract, "acceptance");
    const preview = normaliseLines(markupLines(html));
    expect(preview).toEqual(word);
    const changedMarkup = html.replace("Phương thức thanh toán: Chuyển khoản", "Phương thức thanh toán: Chuyển  khoản.");
    expect(changedMarkup).not.toBe(html);
    const at = word.indexOf("- Phương thức thanh toán: Chuyển khoản");
    expect(at).toBeGreaterThan(0);
    const variants = [
      normaliseLines(markupLines(changedMarkup)),
      preview.filter((_, i) => i !== at),
      [...preview.slice(0, at - 1), preview[at], preview[at - 1], ...preview.slice(at + 1)],
      [...preview.slice(0, -1), `${preview.at(-1)} ./.`],
    ];
    for (const lines of variants) expect(lines).not.toEqual(word);
    // The first differing line is where the change is, shown from both sides.
    expect(variants.map((lines) => firstDifference(lines, word)?.at)).toEqual([at, at, at - 1, word.length - 1]);
    const changed = firstDifference(variants[0], word);
    expect([changed?.preview[0], changed?.word[0]]).toEqual(["- Phương thức thanh toán: Chuyển khoản.", "- Phương thức thanh toán: Chuyển khoản"]);
    expect(firstDifference(preview, word)).toBeNull();
    expect(firstDifference(preview.slice(0, -1), word)).toMatchObject({ at: word.length - 1, preview: [], word: [word.at(-1)] });
    // A blank more or a longer row of dots is not a change of wording.
    expect(normaliseLines(["Tên:  ........", "  "])).toEqual(normaliseLines(["Tên: ................................"]));
  });
});
