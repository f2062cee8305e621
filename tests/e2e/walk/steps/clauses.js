// Step 5 "Điều khoản": a sentence added at the end of Article 4 with its last word made bold by a real Ctrl+B, and
// an extra article with a typed title and body. The checks in checks_clauses.py look for them in the contract.

// Clicks just past the end of the last line of a text box (so the caret lands after its last letter) and types
// there; waits until the box's text ends with `shownEnd`. The box is seen to have the focus before the first key
// is asked for: the web view may handle a key press before a click that came first, and the first key would then
// go to whatever had the focus before.
WALK.typeAtEnd = async (el, value, shownEnd) => {
  if (!el) throw new Error("no text box to type " + JSON.stringify(value) + " into");
  el.scrollIntoView({ block: "center", inline: "nearest" });
  await WALK.pause(150);
  const range = document.createRange();
  range.selectNodeContents(el);
  const box = el.getBoundingClientRect();
  const lines = [...range.getClientRects()].filter((r) => r.width > 0 || r.height > 0);
  const last = lines.at(-1) ?? box;
  const point = { x: Math.round(Math.min(last.right + 6, box.right - 4)), y: Math.round(last.top + last.height / 2) };
  WALK.report("do", { act: "click", ...point });
  await WALK.until(() => document.activeElement === el, "the text box to take the focus");
  const shown = () => WALK.text(el);
  await WALK.typeKeys(value, false, shown);
  await WALK.untilProgress(() => shown().endsWith(shownEnd), shown, "the text box to end with " + JSON.stringify(shownEnd)).catch((error) => {
    throw new Error(error.message + ", it ends with " + JSON.stringify(WALK.text(el).slice(-80)));
  });
  await WALK.pause(100);
  return el;
};

WALK.clausesData = (type) => {
  const n = { design: 1, production: 2, tvc: 3, visual_video: 4, event_media: 5, website: 6 }[type];
  return {
    article: 4,
    sentence: "Bên B khắc phục lỗi ngay",
    bold: "ngay",
    extraTitle: `Bảo mật thông tin ${n}`,
    extraBody: "Hai bên giữ kín nội dung hợp đồng.",
  };
};

WALK.steps.clauses = async (ctx) => {
  const data = WALK.clausesData(ctx.type);
  await WALK.step("5. Điều khoản");
  const articleBox = (number) => WALK.all(`section[data-article="${number}"]`)[0];
  const section = await WALK.until(() => articleBox(data.article), `Article ${data.article}'s box`);
  const area = section.querySelector('[role="textbox"]');

  // A new line at the end of the article, then the last word selected letter by letter and made bold.
  await WALK.typeAtEnd(area, "\n" + data.sentence, data.sentence);
  const lastLine = () => area.innerText.replace(/\n+$/, "").split("\n").at(-1);
  if (lastLine() !== data.sentence) throw new Error("the sentence is not a line of its own: " + JSON.stringify(area.innerHTML.slice(-160)));
  for (let i = 0; i < [...data.bold].length; i++) await WALK.key("Left", { shift: true });
  await WALK.key("b", { ctrl: true }, () => [...area.querySelectorAll("b, strong")].some((b) => WALK.text(b) === data.bold),
    `"${data.bold}" shown bold`);
  // The caret leaves the bold word so nothing typed later joins it.
  await WALK.key("End", { ctrl: true });

  // An extra article: its block appears with the default title, which is replaced by the typed one.
  const before = WALK.all("section[data-article]").length;
  await WALK.click(WALK.button("Thêm Điều khoản mới"), () => WALK.all("section[data-article]").length === before + 1,
    "the extra article's block");
  const extra = WALK.all("section[data-article]").at(-1);
  const number = Number(extra.dataset.article);
  await WALK.type(extra.querySelector(`input[aria-label="Tên Điều ${number}"]`), data.extraTitle);
  await WALK.type(extra.querySelector('[role="textbox"]'), data.extraBody);
  await WALK.until(() => WALK.saved(), "the autosave");
  WALK.report("clauses", { ...data, extraNumber: number });
};
