import { canonicalLines, readXml } from "./canonical-xml";

const W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

describe("the canonical form packages are compared in", () => {
  test("ignores prefixes, attribute order and white space between elements, and keeps text exactly", () => {
    const a = `<?xml version="1.0"?>\n<w:p xmlns:w="${W}"><w:r><w:t xml:space="preserve" w:x="1" w:y="2"> a &amp; b </w:t></w:r></w:p>`;
    const b = `<p xmlns="${W}" xmlns:q="${W}">\n  <q:r>\n    <t q:y="2" xml:space='preserve' q:x="1"> a &#38; b </t>\n  </q:r>\n</p>`;
    expect(canonicalLines(readXml(b))).toEqual(canonicalLines(readXml(a)));
    expect(canonicalLines(readXml(a))).toEqual(["w:p", "  w:r", '    w:t w:x="1" w:y="2" xml:space="preserve"', '      #text " a & b "']);
  });

  test.each([
    ["different text", `<w:t xmlns:w="${W}">a b</w:t>`, `<w:t xmlns:w="${W}">a  b</w:t>`],
    ["white space alone in a text element", `<w:t xmlns:w="${W}"> </w:t>`, `<w:t xmlns:w="${W}"></w:t>`],
    ["another namespace", `<w:t xmlns:w="${W}"/>`, `<w:t xmlns:w="urn:other"/>`],
    ["element order", `<w:p xmlns:w="${W}"><w:a/><w:b/></w:p>`, `<w:p xmlns:w="${W}"><w:b/><w:a/></w:p>`],
    ["an attribute value", `<w:p xmlns:w="${W}" w:v="1"/>`, `<w:p xmlns:w="${W}" w:v="01"/>`],
  ])("tells apart %s", (_what, a, b) => {
    expect(canonicalLines(readXml(a))).not.toEqual(canonicalLines(readXml(b)));
  });

  test.each([
    ["a mismatched end tag", `<a><b></a></b>`],
    ["an unclosed element", `<a><b/>`],
    ["an undeclared prefix", `<w:a/>`],
    ["a bare ampersand", `<a>x & y</a>`],
    ["an unknown entity", `<a>&nbsp;</a>`],
    ["a second root", `<a/><b/>`],
    ["text outside the root", `<a/>x`],
    ["a stray less-than", `<a>1 < 2</a>`],
    ["an attribute twice", `<a x="1" x="2"/>`],
  ])("rejects %s", (_what, xml) => {
    expect(() => readXml(xml)).toThrow();
  });
});
