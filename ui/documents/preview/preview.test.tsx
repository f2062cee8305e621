import { readdirSync, readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { renderToStaticMarkup } from "react-dom/server";
import { documentKinds, type DocKind } from "../../calc";
import { defaultSettings, type AppSettings, type Contract, type SignatureImage } from "../../model";
import { emptyContract, fixtureSignatures, fullContract } from "../../test/documents/fixtures";
import { DocumentPreview, pageRuleCss } from "./DocumentPreview";
import { SignatureStampBox } from "./SignatureStampBox";
import { clockHeldAt } from "../../test/clock";

clockHeldAt();

const allKinds: DocKind[] = documentKinds.map((k) => k.kind);

function markup(
  contract: Contract,
  kind: string,
  o: { settings?: AppSettings; signatures?: readonly SignatureImage[] } = {},
): string {
  return renderToStaticMarkup(
    <DocumentPreview
      contract={contract}
      settings={o.settings ?? defaultSettings}
      signatures={o.signatures ?? fixtureSignatures}
      kind={kind}
    />,
  );
}

/** The sheets of the markup: their kinds and the text of each. */
function sheets(html: string): { kind: string; text: string }[] {
  return [...html.matchAll(/<div class="a4-doc-sheet" data-doc-kind="([^"]+)"[^>]*>([\s\S]*?)(?=<div class="a4-doc-sheet"|$)/g)].map(
    (m) => ({ kind: m[1], text: m[2].replace(/<[^>]+>/g, " ").replace(/\s+/g, " ") }),
  );
}

describe("sheets of a kind", () => {
  test.each<[string, Contract, string, string[]]>([
    ["a two-phase handover: one sheet per phase", fullContract(), "handover", ["(GIAI ĐOẠN 1)", "(GIAI ĐOẠN 2)"]],
    ["two competitive quotations", fullContract(), "quotes_competitive", ["CẠNH TRANH 1", "CẠNH TRANH 2"]],
    ["no competitive quotation: no sheet", { ...fullContract(), competitiveQuotes: [] }, "quotes_competitive", []],
    ["a kind outside the nine shows the script annex", fullContract(), "bien_ban_khac", ["VOICE TEXT HIỂN THỊ"]],
    ["the contract: one sheet", fullContract(), "contract", ["HỢP ĐỒNG"]],
  ])("%s", (_, contract, kind, marks) => {
    const found = sheets(markup(contract, kind));
    expect(found).toHaveLength(marks.length);
    found.forEach((sheet, i) => expect(sheet.text).toContain(marks[i]));
    const expectedKind = kind === "bien_ban_khac" ? "annex_script" : kind;
    expect(found.every((s) => s.kind === expectedKind)).toBe(true);
  });
});

describe("signature boxes", () => {
  const imgCount = (html: string) => (html.match(/<img /g) ?? []).length;
  const withoutDesign = (c: Contract): Contract => ({ ...c, designImageDataUrl: "" });

  test.each(allKinds)("showSignatures off: %s shows only blank boxes, whatever is assigned", (kind) => {
    const html = markup(withoutDesign({ ...fullContract(), showSignatures: false }), kind);
    expect(imgCount(html)).toBe(0);
    // The script annex has no signatures at all.
    expect(html.includes('class="doc-sig-box"')).toBe(kind !== "annex_script");
  });

  test("showSignatures on: the contract's grid draws both parties' stamps and signatures", () => {
    const html = markup(withoutDesign(fullContract()), "contract");
    expect(imgCount(html)).toBe(4);
    expect(html).not.toContain('class="doc-sig-box"');
  });

  const stamp = fixtureSignatures[1];
  const signature = fixtureSignatures[0];
  test.each<[string, SignatureImage | undefined, SignatureImage | undefined, string[]]>([
    ["a stamp alone stays centred", undefined, stamp, [`left:calc(50% - ${stamp.widthMm / 2}mm)`]],
    [
      "with a signature the stamp moves left: 78 % of it left of the centre line",
      signature,
      stamp,
      [`left:calc(50% - ${0.78 * stamp.widthMm}mm);object-position:78% 50%`, "left:50%"],
    ],
    ["a signature alone is centred on top", signature, undefined, ["left:50%;transform:translate(-50%, -50%);z-index:1"]],
  ])("%s", (_, sig, st, styles) => {
    const html = renderToStaticMarkup(<SignatureStampBox show signature={sig} stamp={st} />);
    expect(html).toContain("doc-sig-box has-images");
    for (const style of styles) expect(html).toContain(style);
    expect(imgCount(html)).toBe(styles.length);
  });

  test.each([
    ["a javascript address", "javascript:alert(1)"],
    ["a web address", "https://example.com/stamp.png"],
    ["an SVG file's text", '<svg onload="alert(1)"></svg>'],
  ])("an image stored as %s is never drawn", (_, dataUrl) => {
    const bad = { ...signature, dataUrl };
    const html = renderToStaticMarkup(<SignatureStampBox show signature={bad} stamp={bad} />);
    expect(html).toBe('<div class="doc-sig-box"></div>');
    const contract = { ...fullContract(), designImageDataUrl: dataUrl };
    expect(imgCount(markup(contract, "contract", { signatures: [] }))).toBe(0);
  });
});

describe("what the sheet shows differently from the Word file", () => {
  const text = (html: string) => html.replace(/<[^>]+>/g, "");
  const dots = (n: number) => ".".repeat(n);

  test("placeholders: 32 dots for a missing name, address and funding source, 24 for a missing receiver", () => {
    const contract = emptyContract();
    expect(text(markup(contract, "contract"))).toContain(`Tên nhà thầu: ${dots(32)}Địa chỉ: ${dots(32)}Mã số thuế: ${dots(16)}`);
    expect(text(markup(contract, "payment_advance"))).toContain(`Nguồn kinh phí: ${dots(32)}`);
    expect(text(markup(contract, "handover"))).toMatch(new RegExp(`Đại diện\\s+${dots(24).replace(/\./g, "\\.")} Chức vụ: Chuyên viên`));
  });

  test("the handover receiver's title keeps a 24 pt gap after the bold name; link lines are plain text that breaks anywhere", () => {
    const html = markup(fullContract(), "handover");
    expect(html).toMatch(/<span style="font-weight:700">[^<]+<\/span> <span style="margin-left:24pt;display:inline-block">Chức vụ: /);
    expect(html).not.toMatch(/<a[\s>]/);
    expect(html).toMatch(/<p style="[^"]*overflow-wrap:anywhere[^"]*">- (Link sản phẩm|[^:<]+): https?:/);
  });

  test.each<[DocKind, RegExp, string]>([
    ["contract", /HỢP ĐỒNG/, "1.18em"],
    ["acceptance", /BIÊN BẢN NGHIỆM THU HỢP ĐỒNG/, "1.16em"],
    ["liquidation", /BIÊN BẢN THANH LÝ HỢP ĐỒNG/, "1.16em"],
    ["handover", /BIÊN BẢN BÀN GIAO/, "1.14em"],
    ["quote_main", /BẢNG BÁO GIÁ/, "1.18em"],
    ["payment_advance", /GIẤY ĐỀ NGHỊ THANH TOÁN TẠM ỨNG/, "1.15em"],
    ["payment_proposal", /PHIẾU TRÌNH/, "1.18em"],
    ["annex_script", /KỊCH BẢN TVC/, "1.14em"],
  ])("%s: its title is set at %s of the sheet's size", (kind, title, size) => {
    const html = markup(fullContract(), kind);
    const p = html.match(new RegExp(`<p style="([^"]*)"><span style="font-weight:700">${title.source}[^<]*</span></p>`));
    expect(p?.[1]).toContain(`font-size:${size}`);
  });

  test.each<[string, Partial<AppSettings>, string]>([
    ["default margins: 8 mm into the left margin, 5 mm into the right", {}, "margin-left:-8mm;margin-right:-5mm;width:calc(100% + 13mm)"],
    ["narrow margins: never past the paper's edge", { marginLeftMm: 5, marginRightMm: 3 }, "margin-left:-5mm;margin-right:-3mm;width:calc(100% + 8mm)"],
    ["side margins of 0: those of the preset", { marginLeftMm: 0, marginRightMm: 0 }, "margin-left:-8mm;margin-right:-5mm;width:calc(100% + 13mm)"],
  ])("the advance request's signature row, %s", (_, margins, style) => {
    const html = markup(fullContract(), "payment_advance", { settings: { ...defaultSettings, ...margins } });
    const row = html.match(/<table class="doc-sig-grid" style="([^"]*)">/);
    expect(row?.[1]).toContain(style);
    expect(row?.[1]).toContain("margin-top:16pt");
  });

  test("the item table's columns: unit 9 %, unit price 14 %, amount 16 %, note 9 %; stt and quantity as wide as their headings; content the rest", () => {
    const html = markup(fullContract(), "contract");
    const table = html.match(/<table class="doc-table"[^>]*><colgroup>(.*?)<\/colgroup>/)![1];
    const widths = [...table.matchAll(/width:([\d.]+)%/g)].map((m) => Number(m[1]));
    const [stt, content, unit, quantity, price, amount, note] = widths;
    expect([unit, price, amount, note].map(Math.round)).toEqual([9, 14, 16, 9]);
    // 7 % and 9 % would break "STT" and "lượng" in bold; the room comes from the content column.
    expect(stt).toBeGreaterThan(7);
    expect(quantity).toBeGreaterThan(9);
    expect(content).toBeCloseTo(100 - stt - unit - quantity - price - amount - note, 1);
  });
});

describe("the print page", () => {
  test.each<[string, Partial<AppSettings>, string]>([
    ["the settings' margins", {}, "@page { size: A4 portrait; margin: 20mm 15mm 20mm 30mm; }"],
    ["other margins", { marginTopMm: 25, marginRightMm: 10, marginBottomMm: 15, marginLeftMm: 35 }, "margin: 25mm 10mm 15mm 35mm;"],
    ["unreadable margins are the preset's", { preset: "legacy_template", marginTopMm: Number.NaN, marginLeftMm: -4 }, "margin: 20mm 15mm 20mm 25mm;"],
  ])("%s", (_, margins, rule) => {
    const settings = { ...defaultSettings, ...margins };
    expect(pageRuleCss(settings)).toContain(rule);
    expect(markup(fullContract(), "contract", { settings })).toContain(`<style>${pageRuleCss(settings)}</style>`);
  });
});

test("no stored text reaches the sheets as markup: nothing in the renderer sets inner HTML", () => {
  const dir = fileURLToPath(new URL(".", import.meta.url));
  const sources = readdirSync(dir).filter((f) => /\.tsx?$/.test(f) && !/\.test\./.test(f));
  expect(sources.length).toBeGreaterThan(2);
  for (const file of sources) expect(readFileSync(`${dir}/${file}`, "utf8"), file).not.toMatch(/dangerouslySetInnerHTML|innerHTML/);
  const hostile = '<img src=x onerror="alert(1)"><script>alert(2)</script>';
  const contract = { ...fullContract(), subjectName: hostile, partyB: { ...fullContract().partyB, name: hostile } };
  for (const kind of allKinds) {
    const html = markup(contract, kind);
    expect(html, kind).not.toMatch(/<script|<img src=x/);
  }
});
