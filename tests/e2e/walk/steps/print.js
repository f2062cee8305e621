// The whole set printed from the preview's "In": the test queue chosen in the printer list, every document of the
// set, 2 copies, "In ngay ra máy in". Finding "print": the printer list, the copies typed and the result box's
// text, or {skipped} when the program finds no printer (no private print scheduler could run here).
WALK.steps.print = async () => {
  await WALK.click(WALK.button("In"), () => WALK.dialog()?.getAttribute("aria-label")?.startsWith("In Văn Bản"), "the print dialog");
  const dialog = WALK.dialog();
  const noPrinter = () => WALK.all('[role="note"]', dialog).find((n) => WALK.text(n).startsWith("Chưa tìm thấy máy in"));
  const select = await WALK.until(() => dialog.querySelector('select[aria-label="Máy in"]') ?? noPrinter(), "the printer list", 60000);
  if (select.tagName !== "SELECT") {
    WALK.report("print", { skipped: WALK.text(select) });
    await WALK.click(WALK.button("Đóng", dialog), () => !WALK.dialog(), "the dialog closed");
    return;
  }
  const printers = [...select.options].map((o) => WALK.text(o));
  const queue = printers.find((p) => p.startsWith("QuenlarTest"));
  if (!queue) throw new Error("the test queue is not in the printer list: " + printers.join(" | "));
  // The test queue is the scheduler's default, so the list usually shows it already; opening the list then
  // would only leave a native pop-up in the way of the next click.
  if (WALK.text(select.selectedOptions[0]) !== queue) await WALK.choose(select, queue);
  const bundle = WALK.all('[role="radio"]', dialog).find((b) => WALK.text(b).includes("In nhiều văn bản"));
  await WALK.click(bundle, () => bundle.getAttribute("aria-checked") === "true", "the whole set chosen");
  const ticked = WALK.all('input[type="checkbox"]', dialog).filter((box) => WALK.text(box.closest("label")).match(/^\d\.|^Phụ lục/));
  const kinds = ticked.filter((box) => box.checked).map((box) => WALK.text(box.closest("label")));
  await WALK.type(WALK.field("Số bản in (Copies)", dialog), "2");
  // Converting the set and handing it to the queue takes a while: the click's effect is the busy label.
  await WALK.click(WALK.button("In ngay ra máy in", dialog), () => true);
  const result = await WALK.until(() => dialog.querySelector('[role="status"]'), "the print's result", 600000);
  WALK.report("print", { printers, printer: WALK.text(select.selectedOptions[0]), kinds, copies: WALK.field("Số bản in (Copies)", dialog).value, result: WALK.text(result) });
  await WALK.click(WALK.button("Đóng", dialog), () => !WALK.dialog(), "the dialog closed");
};
