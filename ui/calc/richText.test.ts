import { parseRichLines, richTextToSafeHtml, sanitizeRichText, type RichSegment } from "./richText";

const seg = (text: string, flags: Partial<Omit<RichSegment, "text">> = {}): RichSegment => ({
  text,
  bold: false,
  italics: false,
  underline: false,
  ...flags,
});

describe("sanitizeRichText", () => {
  it.each<[string, string | null | undefined, string]>([
    ["empty", "", ""],
    ["missing", undefined, ""],
    ["plain text is untouched, entities included", "A &amp; B", "A &amp; B"],
    ["plain text keeps CRLF and leading line ends", "\r\nx\n\n\n\ny", "\r\nx\n\n\n\ny"],
    ["entities decoded once a tag is present", "<p>A &amp; B</p>", "A & B"],
    ["one-pass entity decoding", "<p>&amp;lt; &NBSP;&quot;&#39;&gt;</p>", "&lt;  \"'>"],
    ["paragraphs with strong", "<p>Một <strong>đậm</strong> chữ</p><p>Hai</p>", "Một <b>đậm</b> chữ\nHai"],
    ["list items", "<ul><li>Một</li><li>Hai</li></ul>", "- Một\n- Hai"],
    ["line breaks", "a<br>b<BR/>c<br  />d", "a\nb\nc\nd"],
    ["em and attributed b/i/u", '<em class="x">a</em><b style="x">b</b><I id=1>c</I><u class="y">d</u>', "<i>a</i><b>b</b><I>c</I><u>d</u>"],
    [
      "styled span: bold inside italics inside underline",
      '<span style="font-weight: 700; text-decoration: underline; font-style: italic">x</span>',
      "<u><i><b>x</b></i></u>",
    ],
    ["span weight bolder and text-decoration-line", '<span style="font-weight:bolder;text-decoration-line:underline">y</span>', "<u><b>y</b></u>"],
    ["span weight 400 is plain", '<span style="font-weight:400">z</span>', "z"],
    ["span without style loses the tag only", '<span class="a">z</span>', "z"],
    ["script and style removed with content", "<p>a<script type='x'>alert(1)</script>b<style>p{}</style>c</p>", "abc"],
    ["iframe, object and embed removed with content", "<p>a<iframe src=x>i</iframe><object>o</object><embed src=y></embed>b</p>", "ab"],
    ["other tags removed, content kept", '<table><tr><td><a href="javascript:x">link</a></td></tr></table>', "link"],
    ["img with handler removed", "<p>x<img src=x onerror=alert(1)>y</p>", "xy"],
    ["three or more line ends become two", "<div>a</div><div></div><div></div><div>b</div>", "a\n\nb"],
    ["literal angle brackets that form no tag stay", "<b>1 < 2</b> và 3 > 2", "<b>1 < 2</b> và 3 > 2"],
    ["DOCTYPE removed", "<!DOCTYPE html><html><body><p>x</p></body></html>", "x"],
  ])("%s", (_name, input, expected) => {
    expect(sanitizeRichText(input)).toBe(expected);
  });

  it("keeps only text and b/i/u of an office paste", () => {
    const paste = [
      "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\">",
      "<head><meta charset=utf-8><title>t</title><style><!-- p.MsoNormal {margin:0} --></style></head>",
      "<body lang=VI><!--StartFragment-->",
      "<p class=MsoNormal style='margin:0'><b><span lang=VI style='font-size:13pt'>Điều 1.</span></b>",
      "<span lang=VI> Nội dung <i>nghiêng</i></span><o:p></o:p></p>",
      "<p class=MsoListParagraph><![if !supportLists]><span>-<span style='font:7pt'>&nbsp;&nbsp;</span></span><![endif]>",
      "<span style=\"text-decoration:underline\">Gạch</span><o:p>&nbsp;</o:p></p>",
      "<!--[if gte mso 9]><xml><w:WordDocument><w:View>Normal</w:View></w:WordDocument></xml><![endif]-->",
      "<!--EndFragment--></body></html>",
    ].join("\r\n");
    expect(sanitizeRichText(paste)).toBe("<b>Điều 1.</b>\n Nội dung <i>nghiêng</i>\n\n<u>Gạch</u> \n\n");
  });

  it("leaves entity-encoded tags as text that the stored form may hold (never rendered as HTML)", () => {
    expect(sanitizeRichText("<p>&lt;img src=x onerror=alert(1)&gt;</p>")).toBe("<img src=x onerror=alert(1)>");
  });
});

describe("parseRichLines", () => {
  it.each<[string, string | undefined, RichSegment[][]]>([
    ["empty", "", []],
    ["missing", undefined, []],
    ["A, two line ends, B", "A\n\nB", [[seg("A")], [], [seg("B")]]],
    ["trailing line end dropped", "A\n", [[seg("A")]]],
    ["lone closing tag", "</b>x", [[seg("x")]]],
    ["bold carries over the line end", "<b>a\nb", [[seg("a", { bold: true })], [seg("b", { bold: true })]]],
    [
      "nested and mixed-case tags",
      "x<B>y<i>z</I><U>w</u></b>",
      [[seg("x"), seg("y", { bold: true }), seg("z", { bold: true, italics: true }), seg("w", { bold: true, underline: true })]],
    ],
    ["counters never go below 0", "</i></i><i>a</i>b", [[seg("a", { italics: true }), seg("b")]]],
    ["HTML input is sanitised first", "<p><strong>a</strong></p><p>b</p>", [[seg("a", { bold: true })], [seg("b")]]],
    ["angle brackets that form no tag are literal", "a < b > c", [[seg("a < b > c")]]],
    ["tag-like text is stripped by the sanitiser", "a <x> &lt;", [[seg("a  <")]]],
  ])("%s", (_name, input, expected) => {
    expect(parseRichLines(input)).toEqual(expected);
  });
});

describe("richTextToSafeHtml", () => {
  it("builds only b, i, u and br from the segments, bold outermost", () => {
    expect(richTextToSafeHtml("a<b><i><u>b</u></i></b>\n\nc")).toBe("a<b><i><u>b</u></i></b><br><br>c");
  });

  it("escapes every character of the text", () => {
    expect(richTextToSafeHtml(`1 < 2 & "3" > '4'`)).toBe("1 &lt; 2 &amp; &quot;3&quot; &gt; &#39;4&#39;");
    expect(richTextToSafeHtml("")).toBe("");
  });
});
