// The set once filled and saved: the preview's issue banner shows none for a complete, consistent set; the amount
// in words it prints (the contract's price article, the main quotation's total) and what steps 1 to 3 show are
// reported for the checks on the exported PDFs and for the comparison after the restart.
WALK.steps.issues = async () => {
  await WALK.until(() => WALK.saved(), "the autosave");
  await WALK.pause(500);
  const shown = WALK.all('[data-testid="issue-link"]').map(WALK.text);
  const more = WALK.text(document.querySelector('[data-testid="issues-banner"] span.font-semibold'));
  WALK.report("issues", { shown, more });
  if (document.querySelector('[data-testid="issues-banner"]'))
    throw new Error("the preview lists issues: " + [...shown, more].filter(Boolean).join(" | "));
  WALK.report("amount", await WALK.steps.amountShown());
  await WALK.step("1. Chung & Ngày");
  WALK.report("general", WALK.steps.generalShown());
  await WALK.step("2. Căn cứ");
  WALK.report("legal", WALK.steps.legalShown());
  await WALK.step("3. Bên A & B");
  const parties = WALK.steps.partiesShown();
  WALK.report("parties", parties);
  WALK.report("party-names", { a: parties.a["Tên Chủ đầu tư"], b: parties.b["Tên nhà thầu *"] });
};

// The amount in words of the contract's price article and of the main quotation, as the preview shows them.
WALK.steps.amountShown = async () => {
  // The tab's sheets replace what the desk showed in the same drawing; on a busy machine they are laid out later
  // still: the text is read once the desk has settled.
  const sheetMatch = async (tab, pattern) => {
    const button = await WALK.until(() => WALK.button(tab, document.querySelector('[data-testid="preview-pane"]')), "the tab " + tab);
    const shown = () => WALK.text(document.querySelector('[data-testid="sheet-column"]'));
    await WALK.click(button, () => button.getAttribute("aria-pressed") === "true", "the tab " + tab + " open");
    await WALK.until(WALK.previewSettled, "the sheets of " + tab + " to settle");
    return shown().match(pattern);
  };
  const contract = await sheetMatch("1. Hợp đồng", /Giá trị hợp đồng: ([\d.]+) đồng \(Bằng chữ: ([^)]*)\)/);
  const quote = await sheetMatch("5. Báo giá chính", /\(Bằng chữ: ([^)]*)\)/);
  if (!contract || !quote) throw new Error("the preview shows no amount in words: " + JSON.stringify({ contract, quote }));
  return { figure: contract[1], contract: contract[2].trim(), quote: quote[1].trim() };
};
