// The rich-text editor and the clauses step in chromium: hostile text on every way in, typing, shortcuts, toolbar,
// paste, input-method composition, and the clause step's article bodies, set switch and extra articles.
import { test } from "node:test";
import assert from "node:assert/strict";
import { browserForFile } from "./harness.mjs";
import { serveRichTextPage } from "./richtext-page.mjs";

const { server, browser } = await browserForFile(serveRichTextPage);

async function open() {
  const page = await browser.newPage({ viewport: { width: 1100, height: 1400 } });
  const errors = [];
  const dialogs = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("dialog", async (d) => {
    dialogs.push(d.message());
    await d.dismiss();
  });
  await page.goto(server.url);
  await page.waitForFunction(() => window.__rt !== undefined);
  return { page, errors, dialogs };
}

const mount = (page, value, props = {}) => page.evaluate(([v, p]) => window.__rt.mount(v, p), [value, props]);
const changes = (page) => page.evaluate(() => window.__rt.changes());
const lastChange = async (page) => (await changes(page)).at(-1);

/** The first editing area's element names, text and HTML. */
function area(page, selector = ".rich-text-area") {
  return page.$eval(selector, (el) => ({
    tags: [...el.querySelectorAll("*")].map((e) => e.tagName.toLowerCase()),
    text: el.textContent,
    html: el.innerHTML,
  }));
}

/** Puts the caret at the end of the area, then pastes the given clipboard content as the browser would. */
function paste(page, data, selector = ".rich-text-area") {
  return page.$eval(
    selector,
    (el, d) => {
      el.focus();
      const range = document.createRange();
      range.selectNodeContents(el);
      range.collapse(false);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      const clipboardData = new DataTransfer();
      for (const [type, value] of Object.entries(d)) clipboardData.setData(type, value);
      el.dispatchEvent(new ClipboardEvent("paste", { clipboardData, bubbles: true, cancelable: true }));
    },
    data,
  );
}

/**
 * Selects the first occurrence of `text` inside the area (`caret` "after" or "before": puts a collapsed caret
 * there instead).
 */
function placeSelection(page, selector, text, caret) {
  return page.$eval(
    selector,
    (el, [t, caret]) => {
      const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const at = node.data.indexOf(t);
        if (at < 0) continue;
        el.focus();
        const range = document.createRange();
        range.setStart(node, caret === "after" ? at + t.length : at);
        if (caret) range.collapse(true);
        else range.setEnd(node, at + t.length);
        getSelection().removeAllRanges();
        getSelection().addRange(range);
        return;
      }
      throw new Error(`no text ${t}`);
    },
    [text, caret],
  );
}

/** Selects the first occurrence of `text` inside the area. */
const select = (page, text, selector = ".rich-text-area") => placeSelection(page, selector, text);

/** Loads an image of the payloads' broken source ("x") and waits until it has reported its failure. */
const brokenSourceFailed = (page) =>
  page.evaluate(
    () =>
      new Promise((resolve) => {
        const probe = new Image();
        probe.onerror = resolve;
        probe.src = "x";
      }),
  );

function assertOnlyFormatElements(seen, label) {
  const others = seen.tags.filter((t) => !["b", "i", "u", "br"].includes(t));
  assert.deepEqual(others, [], `${label}: ${seen.html}`);
}

// Each payload with the texts that must be visible as text whichever way it came in.
const payloads = [
  { name: "escaped image", html: "&lt;img src=x onerror=__hit('escaped-img')&gt;", shows: ["onerror=__hit('escaped-img')"] },
  { name: "escaped image in bold", html: "<b>&lt;img src=x onerror=__hit('bold-img')&gt;</b>", shows: ["onerror=__hit('bold-img')"] },
  { name: "escaped script", html: "&lt;script&gt;__hit('escaped-script')&lt;/script&gt;", shows: ["__hit('escaped-script')"] },
  { name: "twice escaped frame", html: "&amp;lt;iframe srcdoc=x onload=__hit('iframe')&amp;gt;", shows: ["onload=__hit('iframe')"] },
  { name: "image", html: "A<img src=x onerror=\"__hit('img')\">Z", shows: ["A", "Z"] },
  { name: "script", html: "A<script>__hit('script')</script>Z", shows: ["A", "Z"] },
  { name: "svg", html: "A<svg onload=\"__hit('svg')\"></svg>Z", shows: ["A", "Z"] },
  { name: "bold with a handler", html: "<b onmouseover=\"__hit('b')\" style=\"x\">A</b>Z", shows: ["A", "Z"] },
  { name: "link", html: "<a href=\"javascript:__hit('link')\">A</a>Z", shows: ["A", "Z"] },
  { name: "quote-broken attribute", html: "<img src=x alt=\"a>b\" onerror=\"__hit('alt')\">Z", shows: ["Z"] },
];

const paths = [
  { name: "stored value", put: (page, html) => mount(page, html) },
  { name: "pasted HTML", put: (page, html) => mount(page, "").then(() => paste(page, { "text/html": html, "text/plain": "plain" })) },
  { name: "pasted text", put: (page, html) => mount(page, "").then(() => paste(page, { "text/plain": html })) },
];

test("hostile text never becomes live markup: stored, pasted as HTML or as text, and loaded again", async () => {
  const { page, errors, dialogs } = await open();
  for (const payload of payloads) {
    for (const path of paths) {
      const label = `${payload.name} as ${path.name}`;
      await path.put(page, payload.html);
      for (const stage of ["in place", "loaded again"]) {
        if (stage === "loaded again") await page.evaluate(() => window.__rt.remount());
        const seen = await area(page);
        assertOnlyFormatElements(seen, `${label}, ${stage}`);
        // Loaded again, a decoded tag is tag-like text of the stored markup, which the markup drops.
        if (stage === "in place")
          for (const text of payload.shows) assert.ok(seen.text.includes(text), `${label}: "${text}" not in ${seen.text}`);
      }
    }
  }
  // Failed image loads report asynchronously: the payloads' broken source has failed for one loaded after them.
  await brokenSourceFailed(page);
  assert.deepEqual(await page.evaluate(() => window.__hits), []);
  assert.deepEqual(dialogs, []);
  assert.deepEqual(errors, []);
  await page.close();
});

test("a pasted escaped tag is stored as text and never comes back as an element", async () => {
  const { page } = await open();
  await mount(page, "");
  await paste(page, { "text/html": "<p>&lt;img src=x onerror=__hit(1)&gt; &amp; <strong>đậm</strong></p>" });
  assert.equal(await page.evaluate(() => window.__rt.value()), "<img src=x onerror=__hit(1)> & <b>đậm</b>");
  await page.evaluate(() => window.__rt.remount());
  // The stored text holds a tag the markup does not know: loading drops it, and nothing else.
  const seen = await area(page);
  assert.equal(seen.html, " &amp; <b>đậm</b>");
  await brokenSourceFailed(page);
  assert.deepEqual(await page.evaluate(() => window.__hits), []);
  await page.close();
});

test("paste keeps bold, italics, underline and line breaks of formatted and office text; plain text keeps its lines", async () => {
  const cases = [
    {
      name: "two paragraphs with a bold word",
      data: { "text/html": "<meta charset='utf-8'><p>Một <strong>đậm</strong> câu</p><p>Hai</p>", "text/plain": "x" },
      stored: "Một <b>đậm</b> câu\nHai",
    },
    {
      name: "office paste",
      data: {
        "text/html":
          '<html xmlns:o="urn:schemas-microsoft-com:office:office"><head><style>p.MsoNormal{margin:0}</style></head><body>' +
          '<!--StartFragment--><p class=MsoNormal><span style="font-weight:bold">Điều</span> <span style="font-style:italic;text-decoration:underline">một</span><o:p></o:p></p>' +
          "<![if !supportLists]><span>·</span><![endif]><p class=MsoNormal>hai<o:p>&nbsp;</o:p></p><!--EndFragment--></body></html>",
      },
      stored: "<b>Điều</b> <i><u>một</u></i>\nhai ",
    },
    { name: "a list", data: { "text/html": "<ul><li>một</li><li>hai</li></ul>" }, stored: "- một\n- hai" },
    { name: "plain text with three empty lines", data: { "text/plain": "a & <b>\r\n\r\n\r\n\r\nb" }, stored: "a & <b>\n\nb" },
  ];
  const { page, errors } = await open();
  for (const c of cases) {
    await mount(page, "");
    await paste(page, c.data);
    assert.equal(await page.evaluate(() => window.__rt.value()), c.stored, c.name);
    assertOnlyFormatElements(await area(page), c.name);
  }
  // Pasted in place of a selection.
  await mount(page, "trước GIỮA sau");
  await select(page, "GIỮA");
  await page.$eval(".rich-text-area", (el) => {
    const clipboardData = new DataTransfer();
    clipboardData.setData("text/plain", "mới");
    el.dispatchEvent(new ClipboardEvent("paste", { clipboardData, bubbles: true, cancelable: true }));
  });
  assert.equal(await lastChange(page), "trước mới sau");
  assert.deepEqual(errors, []);
  await page.close();
});

test("typing hands out every keystroke without moving the caret; blanks, ampersands and placeholder", async () => {
  const { page, errors } = await open();
  await mount(page, "", { placeholder: "Nhập nội dung..." });
  assert.equal(await page.$eval(".rich-text-placeholder", (el) => el.textContent), "Nhập nội dung...");
  await page.click(".rich-text-area");
  await page.keyboard.type("Tôi & <bạn>   ba");
  const typed = await changes(page);
  assert.equal(typed.length, [..."Tôi & <bạn>   ba"].length);
  assert.equal(typed.at(-1), "Tôi & <bạn>   ba");
  assert.equal(await page.$(".rich-text-placeholder"), null);
  // The caret stays where it was put between hand-outs.
  await page.keyboard.press("Home");
  await page.keyboard.type("X");
  await page.keyboard.press("End");
  await page.keyboard.press("Enter");
  await page.keyboard.type("Y");
  assert.equal(await lastChange(page), "XTôi & <bạn>   ba\nY");
  // Emptied again: the placeholder is back.
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Delete");
  assert.equal(await lastChange(page), "");
  assert.ok(await page.$(".rich-text-placeholder"));
  assert.deepEqual(errors, []);
  await page.close();
});

test("Ctrl+B, Ctrl+I and Ctrl+U switch the format of what is typed next and of a selection", async () => {
  const cases = [
    { key: "b", tag: "b" },
    { key: "i", tag: "i" },
    { key: "u", tag: "u" },
  ];
  const { page } = await open();
  for (const { key, tag } of cases) {
    await mount(page, "");
    await page.click(".rich-text-area");
    await page.keyboard.type("a ");
    await page.keyboard.press(`Control+${key}`);
    await page.keyboard.type("chữ");
    await page.keyboard.press(`Control+${key}`);
    await page.keyboard.type(" z");
    assert.equal(await lastChange(page), `a <${tag}>chữ</${tag}> z`, `typed, Ctrl+${key}`);

    await mount(page, "một hai ba");
    await select(page, "hai");
    await page.keyboard.press(`Control+${key}`);
    assert.equal(await lastChange(page), `một <${tag}>hai</${tag}> ba`, `selection, Ctrl+${key}`);
    await page.keyboard.press(`Control+${key}`);
    assert.equal(await lastChange(page), "một hai ba", `selection, Ctrl+${key} again`);
  }
  await page.close();
});

test("the toolbar acts on mouse-down without taking the focus or the selection", async () => {
  const { page } = await open();
  const button = (tip) => `.rich-text-editor button[title="${tip}"]`;
  const focusInArea = () => page.evaluate(() => document.activeElement?.classList.contains("rich-text-area") === true);

  for (const [tip, tag] of [["In đậm (Ctrl+B)", "b"], ["In nghiêng (Ctrl+I)", "i"], ["Gạch chân (Ctrl+U)", "u"]]) {
    await mount(page, "một hai ba");
    await select(page, "hai");
    await page.click(button(tip));
    assert.equal(await lastChange(page), `một <${tag}>hai</${tag}> ba`, tip);
    assert.ok(await focusInArea(), `${tip} keeps the focus`);
    // The selection is still there: typing replaces it.
    await page.keyboard.type("HAI");
    assert.equal(await lastChange(page), `một <${tag}>HAI</${tag}> ba`, `${tip} keeps the selection`);
  }

  // Clear formatting removes bold, italics and underline from the selection.
  await mount(page, "x <b>đậm</b> <i><u>nghiêng</u></i> y");
  await page.$eval(".rich-text-area", (el) => {
    el.focus();
    const range = document.createRange();
    range.selectNodeContents(el);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
  });
  await page.click(button("Xóa định dạng chữ"));
  assert.equal(await lastChange(page), "x đậm nghiêng y");

  // "-" and "+" insert their markers at the caret of an empty line, nothing else.
  await mount(page, "a");
  await page.click(".rich-text-area");
  await page.keyboard.press("End");
  await page.keyboard.press("Enter");
  await page.click(button("Chèn gạch đầu dòng (-)"));
  assert.equal(await lastChange(page), "a\n- ");
  await page.keyboard.type("ý");
  await page.keyboard.press("Enter");
  await page.click(button("Chèn ý phụ (+)"));
  await page.keyboard.type("phụ");
  assert.equal(await lastChange(page), "a\n- ý\n+ phụ");
  assert.ok(await focusInArea());
  await page.close();
});

test("a value from elsewhere is loaded at once; the editor's own value coming back leaves the selection", async () => {
  const { page } = await open();
  await mount(page, "một hai");
  await select(page, "hai");
  await page.evaluate(() => window.__rt.setValue("một hai"));
  assert.equal(await page.evaluate(() => getSelection().toString()), "hai");
  await page.evaluate(() => window.__rt.setValue("<i>mới</i>\nhai"));
  assert.equal((await area(page)).html, "<i>mới</i><br>hai");
  assert.deepEqual(await changes(page), []);
  await page.close();
});

test("input-method composition hands out nothing until it ends, then the composed text", async () => {
  const { page } = await open();
  await mount(page, "");
  await page.click(".rich-text-area");
  await page.keyboard.type("Vi");
  const cdp = await page.context().newCDPSession(page);
  const before = (await changes(page)).length;
  for (const text of ["e", "ê", "ệ"]) {
    await cdp.send("Input.imeSetComposition", { text, selectionStart: 1, selectionEnd: 1 });
    assert.equal((await changes(page)).length, before, `nothing handed out while composing "${text}"`);
  }
  assert.equal((await area(page)).text, "Việ");
  await cdp.send("Input.insertText", { text: "ệ" });
  await page.keyboard.type("t");
  const after = (await changes(page)).slice(before);
  assert.deepEqual(after, ["Việ", "Việt"]);
  await page.close();
});

// ---- the clauses step ---------------------------------------------------------------------------------------

const mountClauses = (page, patch) => page.evaluate((p) => window.__clauses.mount(p), patch);
const clauses = (page) => page.evaluate(() => window.__clauses.contract().clauses);
const articleArea = (n) => `section[data-article="${n}"] .rich-text-area`;

test("clause step: editors at their heights, article numbers of both sets, Article 10 only in the ten-article set", async () => {
  const { page, errors } = await open();
  const extraArticles = [
    { id: "art_1", title: "Một", bodyHtml: "" },
    { id: "art_2", title: "Hai", bodyHtml: "<b>x</b>" },
  ];
  const heights = () =>
    page.$$eval("section[data-article]", (els) =>
      els.map((el) => [el.dataset.article, Number.parseFloat(getComputedStyle(el.querySelector(".rich-text-area")).minHeight)]),
    );
  await mountClauses(page, { clauseSet: "10_clauses", extraArticles });
  assert.deepEqual(await heights(), [["3", 96], ["4", 110], ["7", 74], ["8", 70], ["9", 110], ["10", 56], ["11", 68], ["12", 68]]);
  const paymentArea = await page.$$eval(".rich-text-area", (els) => Number.parseFloat(getComputedStyle(els[0]).minHeight));
  assert.equal(paymentArea, 52);

  await page.click('button[data-clause-set="9_clauses"]');
  assert.deepEqual(await heights(), [["3", 96], ["4", 110], ["7", 74], ["8", 70], ["9", 60], ["10", 68], ["11", 68]]);
  assert.equal((await clauses(page)).clauseSet, "9_clauses");
  assert.equal(await page.$eval('section[data-article="10"] input', (el) => el.value), "Một");

  // A new article is titled with the number it gets.
  await page.click("text=Thêm Điều khoản mới");
  const c = await clauses(page);
  assert.equal(c.extraArticles.at(-1).title, "Điều khoản bổ sung 12");
  assert.match(await page.$eval('section[data-article="12"]', (el) => el.textContent), /^Điều 12\./);
  assert.deepEqual(errors, []);
  await page.close();
});

test("clause step: deleting a line of a nine-paragraph body stores eight and shows eight lines at once", async () => {
  const { page } = await open();
  const nine = ["1", "2", "3", "4", "năm", "6", "7", "8", "9"];
  await mountClauses(page, { article4PartyB: nine });
  assert.equal((await area(page, articleArea(4))).html, nine.join("<br>"));
  await select(page, "năm", articleArea(4));
  await page.keyboard.press("Backspace");
  assert.deepEqual((await clauses(page)).article4PartyB, ["1", "2", "3", "4", "6", "7", "8", "9"]);
  assert.equal((await area(page, articleArea(4))).html, ["1", "2", "3", "4", "6", "7", "8", "9"].join("<br>"));

  // An empty line typed at the end changes nothing stored and stays on screen until text goes into it.
  await page.click(articleArea(4));
  await page.keyboard.press("Control+End");
  const updates = await page.evaluate(() => window.__clauses.updates());
  await page.keyboard.press("Enter");
  assert.equal(await page.evaluate(() => window.__clauses.updates()), updates + 1);
  assert.equal((await clauses(page)).article4PartyB.length, 8);
  await page.keyboard.type("mười");
  assert.deepEqual((await clauses(page)).article4PartyB.slice(-2), ["9", "mười"]);
  await page.close();
});

test("clause step: a Vietnamese word composed over a whole line reaches the body only when it is done", async () => {
  const { page } = await open();
  await mountClauses(page, { article7Body: ["a", "b"] });
  // The composition replaces the line's text; handing out meanwhile would store and reload the body mid-word.
  await select(page, "b", articleArea(7));
  const cdp = await page.context().newCDPSession(page);
  const updates = await page.evaluate(() => window.__clauses.updates());
  for (const text of ["t", "tô", "tôi"]) {
    await cdp.send("Input.imeSetComposition", { text, selectionStart: text.length, selectionEnd: text.length });
    assert.equal((await area(page, articleArea(7))).text, `a${text}`);
  }
  assert.equal(await page.evaluate(() => window.__clauses.updates()), updates);
  await cdp.send("Input.insertText", { text: "tôi" });
  assert.deepEqual((await clauses(page)).article7Body, ["a", "tôi"]);
  await page.close();
});

test("clause step: set switch keeps Articles 3 and 4, copies field stores what the rules say", async () => {
  const { page } = await open();
  await mountClauses(page, { clauseSet: "10_clauses", article3PartyA: ["riêng"], article7Title: "sửa" });
  await page.click('button[data-clause-set="10_clauses"]');
  let c = await clauses(page);
  assert.notEqual(c.article7Title, "sửa");
  assert.deepEqual(c.article3PartyA, ["riêng"]);
  assert.equal(await page.$eval(articleArea(3), (el) => el.textContent), "riêng");

  const copies = 'input[type="number"]';
  for (const [typed, stored] of [["", 2], ["0", 2], ["12", 12]]) {
    await page.fill(copies, typed);
    c = await clauses(page);
    assert.equal(c.copiesCount, stored, `typed ${JSON.stringify(typed)}`);
  }

  // Cleared with the keys and typed again: the field keeps what is typed while it has the focus.
  await page.click(copies);
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Backspace");
  assert.equal(await page.inputValue(copies), "");
  assert.equal((await clauses(page)).copiesCount, 2);
  await page.keyboard.type("4");
  assert.equal(await page.inputValue(copies), "4");
  assert.equal((await clauses(page)).copiesCount, 4);
  await page.keyboard.press("Backspace");
  await page.keyboard.press("Tab");
  assert.equal(await page.inputValue(copies), "2", "left empty, the field shows the stored 2");
  assert.equal(await page.getAttribute(copies, "max"), "10");
  await page.close();
});

/** Puts a collapsed caret after the first occurrence of `text` in the area (at its start with `atStart`). */
const caretAt = (page, selector, text, atStart = false) => placeSelection(page, selector, text, atStart ? "before" : "after");

test("clause step: after the body is tidied and shown again, typing goes on where the caret was", async () => {
  const { page, errors } = await open();
  const area4 = articleArea(4);
  await mountClauses(page, {});
  const body = (await clauses(page)).article4PartyB;
  assert.ok(body.length >= 6 && body.every((p) => !p.includes("<")), "the default Article 4 is plain paragraphs");

  // Paragraph 5 erased letter by letter: the emptied line goes, the caret stays on that line of the area.
  await caretAt(page, area4, body[4]);
  for (let i = 0; i < [...body[4]].length; i++) await page.keyboard.press("Backspace");
  assert.deepEqual((await clauses(page)).article4PartyB, [...body.slice(0, 4), ...body.slice(5)]);
  await page.keyboard.type("Dong moi");
  assert.deepEqual((await clauses(page)).article4PartyB, [...body.slice(0, 4), "Dong moi" + body[5], ...body.slice(6)]);

  // Enter twice in the middle of the first paragraph: the empty line goes, what follows is typed on the new line.
  await mountClauses(page, {});
  const cut = body[0].indexOf(" ", 8);
  await caretAt(page, area4, body[0].slice(0, cut));
  await page.keyboard.press("Enter");
  await page.keyboard.press("Enter");
  await page.keyboard.type("Q");
  await page.keyboard.type("RS");
  assert.deepEqual((await clauses(page)).article4PartyB, [body[0].slice(0, cut), "QRS" + body[0].slice(cut), ...body.slice(1)]);

  // A pasted office passage ending in an empty paragraph: the empty line goes, typing goes on at the next line.
  await mountClauses(page, {});
  await caretAt(page, area4, body[1]);
  await page.$eval(area4, (el) => {
    const clipboardData = new DataTransfer();
    clipboardData.setData("text/html", '<p class=MsoNormal>Thêm <b>đậm</b><o:p></o:p></p><p class=MsoNormal><o:p>&nbsp;</o:p></p>');
    el.dispatchEvent(new ClipboardEvent("paste", { clipboardData, bubbles: true, cancelable: true }));
  });
  await page.keyboard.type(" tiếp");
  assert.deepEqual((await clauses(page)).article4PartyB, [
    body[0],
    body[1] + "Thêm <b>đậm</b>",
    " tiếp" + body[2],
    ...body.slice(3),
  ]);
  assert.deepEqual(errors, []);
  await page.close();
});
