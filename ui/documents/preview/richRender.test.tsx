import { renderToStaticMarkup } from "react-dom/server";
import { renderRichBlock, renderRichSegments } from "./richRender";
import { parseRichLines, richTextToSafeHtml } from "../../calc";

const html = (node: React.ReactNode) => renderToStaticMarkup(<>{node}</>);

/** Fails unless every tag of the HTML is one of the allowed bare tags and no other "<" is left. */
function expectOnlyTags(output: string, allowed: string[]) {
  const tags = output.match(/<[^>]*>/g) ?? [];
  for (const tag of tags) expect(allowed.map((name) => [`<${name}>`, `</${name}>`]).flat()).toContain(tag);
  expect(output.replace(/<[^>]*>/g, "")).not.toMatch(/[<>]/);
}

describe("safety: markup never yields a live element", () => {
  const hostile: [string, string][] = [
    ["encoded img with handler", "&lt;img src=x onerror=alert(1)&gt;"],
    ["encoded img inside a paragraph (decoded into the markup)", "<p>&lt;img src=x onerror=alert(1)&gt;</p>"],
    ["encoded script inside bold", "<b>&lt;script&gt;alert(1)&lt;/script&gt;</b>"],
    ["double-encoded tag", "<p>&amp;lt;img src=x onerror=alert(1)&amp;gt;</p>"],
    ["encoded bold with a handler", "<p>&lt;b onclick=alert(1)&gt;t&lt;/b&gt;</p>"],
    ["encoded svg onload", "<div>&lt;svg/onload=alert(1)&gt;</div>"],
    ["encoded javascript link", '<p>&lt;a href="javascript:alert(1)"&gt;x&lt;/a&gt;</p>'],
    ["attribute break-out", "<p>&quot;&gt;&lt;img src=x onerror=alert(1)&gt;&#39;</p>"],
    ["live img and script", "<img src=x onerror=alert(1)><script>alert(1)</script>x"],
    ["unclosed tag text", "<b>a</b><img src=x onerror=alert(1)"],
  ];

  it.each(hostile)("richTextToSafeHtml: %s", (_name, markup) => {
    expectOnlyTags(richTextToSafeHtml(markup), ["b", "i", "u", "br"]);
  });

  it.each(hostile)("renderRichBlock: %s", (_name, markup) => {
    expectOnlyTags(html(renderRichBlock(markup)), ["div", "strong", "em", "u"]);
  });

  it.each(hostile)("renderRichSegments: %s", (_name, markup) => {
    expectOnlyTags(html(parseRichLines(markup).map((line) => renderRichSegments(line))), ["strong", "em", "u"]);
  });

  it("shows the decoded tag text literally", () => {
    const markup = "<p>&lt;img src=x onerror=alert(1)&gt;</p>";
    expect(richTextToSafeHtml(markup)).toBe("&lt;img src=x onerror=alert(1)&gt;");
    expect(html(renderRichBlock(markup))).toBe("<div>&lt;img src=x onerror=alert(1)&gt;</div>");
  });
});

describe("renderRichSegments and renderRichBlock", () => {
  it("nests underline in italics in bold", () => {
    expect(html(renderRichSegments(parseRichLines("a<b><i><u>b</u></i></b><u>c</u>")[0]))).toBe(
      "a<strong><em><u>b</u></em></strong><u>c</u>",
    );
  });

  it.each<[string, string, string]>([
    ["empty text renders nothing", "", ""],
    ["an empty line keeps its height", "a\n\nb", "<div>a</div><div>\u00a0</div><div>b</div>"],
    ["leading line end kept without tags", "\nx", "<div>\u00a0</div><div>x</div>"],
    ["leading line end removed when a tag is present", "\nx<b>y</b>", "<div>x<strong>y</strong></div>"],
  ])("%s", (_name, markup, expected) => {
    expect(html(renderRichBlock(markup))).toBe(expected);
  });
});
