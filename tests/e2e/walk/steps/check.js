// The reopen phase: the program started again on the same data folder; the set opened from the dashboard's list
// as a user finds it (by its number), then what steps 1 to 3 show, the signature switch, the issue banner and the
// amount in words, reported under the same names as the fill phase (the driver compares the two).
WALK.phases.check = async (ctx) => {
  const data = WALK.data(ctx.type);
  const row = await WALK.until(() => WALK.all('[data-testid="contract-row"]')
    .find((r) => WALK.text(r.querySelector('[data-testid="contract-number"]')) === data.number), "the set in the dashboard's list");
  WALK.report("listed", WALK.all('[data-testid="contract-row"]').length);
  await WALK.click(WALK.button("Mở sửa", row), () => WALK.field("Số hợp đồng *"), "the editor of the set");
  const face = await WALK.until(() => document.querySelector('[data-testid="signature-switch"]'), "the signature switch");
  WALK.report("signature-switch", WALK.text(face));
  await WALK.steps.issues(); // the issue banner, the amount in words and what steps 1 to 3 show
};
