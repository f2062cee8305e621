// The signer's signature and the stamp of Party A: the preview's "Gắn ký/dấu" dialog, each image uploaded into
// its place through the program's file dialog (the PNGs the driver wrote), the display switched on, then applied.
WALK.steps.signature = async (ctx) => {
  const open = await WALK.until(() => WALK.button("Gắn ký/dấu"), "the preview's signature button");
  const dialog = await WALK.click(open, () => WALK.all('[role="dialog"][aria-label="Gắn Chữ ký & Con dấu vào Bộ hồ sơ"]')[0], "the assignment dialog");
  const upload = async (slot, file) => {
    const box = dialog.querySelector(`[data-testid="slot-${slot}"]`);
    await WALK.click(WALK.button("Tải ảnh", box), () => true);
    await WALK.native("open", "Chọn ảnh chữ ký hoặc con dấu (PNG/JPG)", ctx.tmp + "/" + file,
      () => WALK.text(box).includes("Đã gắn") && box.querySelector("img"), "the image in its place");
  };
  await upload("partyASig", "chu-ky.png");
  await upload("partyAStamp", "con-dau.png");
  const show = WALK.all('input[type="checkbox"]', dialog).find((box) => WALK.text(box.closest("label")).startsWith("Hiển thị chữ ký"));
  if (!show.checked) await WALK.click(show, () => show.checked, "the display switched on");
  WALK.report("signatures", WALK.text(dialog.querySelector('[data-testid="assigned-count"]')));
  await WALK.click(WALK.button("Áp dụng & Đóng", dialog), () => !dialog.isConnected, "the dialog closed");
  const face = await WALK.until(() => document.querySelector('[data-testid="signature-switch"]'), "the signature switch");
  await WALK.until(() => WALK.text(face) === "Chữ ký: Bật (2)", "the switch to read \"Chữ ký: Bật (2)\"")
    .catch(() => { throw new Error("the signature switch reads " + JSON.stringify(WALK.text(face))); });
  WALK.report("signature-switch", WALK.text(face));
};
