import { describe, expect, it } from "vitest";
import { editorHtmlToRichText, pastedEditorHtml, plainTextToEditorHtml, richTextToEditorHtml } from "./richTextEditorContent";

describe("richTextToEditorHtml", () => {
  it.each([
    ["plain lines", "a\nb", "a<br>b"],
    ["formats, bold outermost", "x<u><b>y</b></u>", "x<b><u>y</u></b>"],
    ["a trailing line end keeps its empty line", "a\n\n", "a<br><br>"],
    ["a leading line end of a tagless text", "\nx", "<br>x"],
    ["entity-like text of a tagless text is shown as written", "A &amp; B", "A &amp;amp; B"],
    ["an escaped tag stored in a value stays text", "&lt;img src=x onerror=alert(1)&gt;<b>k</b>", "&lt;img src=x onerror=alert(1)&gt;<b>k</b>"],
    ["empty", "", ""],
  ])("%s", (_name, markup, html) => {
    expect(richTextToEditorHtml(markup)).toBe(html);
  });
});

describe("editorHtmlToRichText", () => {
  it.each([
    ["a lone unformatted line is decoded", "A &amp; B &lt;c&gt;", "A & B <c>"],
    ["chromium's paragraphs become lines", "a<div>b</div><div><br></div><div>c</div>", "a\nb\n\nc"],
    ["an empty line typed at the end", "abc<div><br></div>", "abc\n\n"],
    ["format elements and styled spans", '<b>x</b><span style="font-style: italic;">y</span>', "<b>x</b><i>y</i>"],
    ["no-break spaces become spaces", "a&nbsp;&nbsp;b", "a  b"],
    ["empty area", "", ""],
  ])("%s", (_name, html, markup) => {
    expect(editorHtmlToRichText(html)).toBe(markup);
  });

  it("round-trips what it loads", () => {
    for (const markup of ["a < b & c > d", "<b>đậm</b> thường\n- <i>ý</i>\n+ <u>phụ</u>", "  hai  khoảng  "]) {
      expect(editorHtmlToRichText(richTextToEditorHtml(markup))).toBe(markup);
    }
  });
});

describe("pasted content", () => {
  it("plain text stays text and keeps at most one empty line", () => {
    expect(plainTextToEditorHtml("a <b>x</b> &amp;\r\n\r\n\r\n\r\nb")).toBe("a &lt;b&gt;x&lt;/b&gt; &amp;amp;<br><br>b");
  });

  it("HTML is taken before the plain text, which stands in only for empty HTML", () => {
    expect(pastedEditorHtml("<p><strong>W</strong> one</p><p>two</p>", "ignored")).toBe("<b>W</b> one<br>two");
    expect(pastedEditorHtml("  ", "t<i>")).toBe("t&lt;i&gt;");
  });

  it("office HTML keeps only the text with bold, italics, underline and line ends", () => {
    const office =
      '<html xmlns:o="urn:schemas-microsoft-com:office:office"><head><meta charset="utf-8"><style>p.MsoNormal{margin:0}</style></head>' +
      '<body><!--StartFragment--><p class=MsoNormal><span style="font-weight:700;text-decoration:underline">Điều</span> một<o:p></o:p></p>' +
      "<![if !supportLists]><span>1.</span><![endif]><p class=MsoNormal><i>hai</i><o:p></o:p></p><!--EndFragment--></body></html>";
    expect(pastedEditorHtml(office, "")).toBe("<b><u>Điều</u></b> một<br><i>hai</i>");
  });
});
