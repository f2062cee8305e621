// The preview's text, read off the screen: each document kind's tab clicked in turn and the HTML of its A4
// sheets reported (finding "preview-text": kind → one HTML text per sheet). twin.py compares it with the
// exported Word files in the twin test's lines. Images lose their data (the text is what counts).
WALK.steps.previewText = async () => {
  const column = () => document.querySelector('[data-testid="sheet-column"]');
  const sheetsOf = (kind) =>
    [...(column()?.querySelectorAll(`[data-kind="${kind}"] .a4-doc-sheet[data-doc-kind="${kind}"]`) ?? [])].map((sheet) => {
      const copy = sheet.cloneNode(true);
      copy.querySelectorAll("img").forEach((img) => img.removeAttribute("src"));
      return copy.innerHTML;
    });
  const shownKind = () => [...(column()?.children ?? [])].map((el) => el.dataset.kind).join(",");
  // The tabs show outside the continuous view of the whole set.
  const whole = WALK.button("Đang xem cả bộ");
  if (whole) await WALK.click(whole, () => WALK.button("Xem cả bộ"), "the view of one document");
  const tabs = await WALK.until(() => WALK.all('[data-testid="kind-tab"]').length > 0 && WALK.all('[data-testid="kind-tab"]'), "the kind tabs");
  const found = {};
  for (let i = 0; i < tabs.length; i++) {
    const tab = WALK.all('[data-testid="kind-tab"]')[i];
    // The pressed tab and the sheets on the desk change in the same drawing.
    await WALK.click(tab, () => tab.getAttribute("aria-pressed") === "true", "the tab " + WALK.text(tab));
    const kind = await WALK.until(() => shownKind(), "the sheets of " + WALK.text(tab));
    // A document out of view is built a frame or more later: its sheets are read once the desk has settled.
    await WALK.until(WALK.previewSettled, "the sheets of " + kind + " to settle");
    found[kind] = sheetsOf(kind);
  }
  WALK.report("preview-text", found);
};
