// The whole set exported from the preview's "Xuất Word / PDF": Word + PDF split into a folder chosen in the native
// folder dialog, then merged into one file through the native save dialog.
WALK.steps.export = async (ctx) => {
  await WALK.until(() => WALK.saved(), "the autosave");
  await WALK.click(WALK.button("Xuất Word / PDF"), () => WALK.dialog(), "the export dialog");
  const dialog = WALK.dialog();
  const both = await WALK.until(() => WALK.button("Word + PDF", dialog), "Word + PDF");
  await WALK.click(both, () => both.getAttribute("aria-checked") === "true");
  await WALK.click(WALK.button("Bắt đầu xuất", dialog), () => true);
  await WALK.native("folder", "Chọn thư mục chứa bộ hồ sơ xuất ra", ctx.out + "/tach",
    () => dialog.querySelector('[role="status"]'), "the split export's result");
  WALK.report("split-result", WALK.text(dialog.querySelector('[role="status"]')));
  const merged = await WALK.until(() => WALK.all('[role="radio"]', dialog).find((b) => WALK.text(b).includes("Xuất gộp 1 tệp duy nhất")), "the merged choice");
  await WALK.click(merged, () => merged.getAttribute("aria-checked") === "true");
  await WALK.click(WALK.button("Bắt đầu xuất", dialog), () => true);
  await WALK.native("save", "Lưu tệp bộ hồ sơ hợp đồng gộp", ctx.out + "/gop/bo-ho-so.docx",
    () => WALK.text(dialog.querySelector('[role="status"]')).includes("gộp"), "the merged export's result");
  WALK.report("merged-result", WALK.text(dialog.querySelector('[role="status"]')));
  await WALK.click(WALK.button("Đóng", dialog) ?? WALK.button("Đóng hộp thoại", dialog), () => !WALK.dialog(), "the dialog closed");
};
