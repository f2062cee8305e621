// Step 2 "2. Căn cứ": the bases reloaded from the settings' library, one left-out basis ticked, one basis of the
// contract's own typed and added; the bidding bases' fields filled where the type shows them.
WALK.steps.legal = async (ctx) => {
  const data = WALK.data(ctx.type);
  await WALK.step("2. Căn cứ");
  const rows = () => WALK.all('[data-testid="legal-basis-row"]');
  const reload = await WALK.until(() => WALK.button("Nạp từ Cài đặt"), "the reload button");
  const before = rows().map((row) => row.querySelector("textarea"));
  await WALK.click(reload, () => rows().length > 0 && rows().every((row, i) => row.querySelector("textarea") !== before[i]),
    "the bases reloaded");
  const off = rows().map((row) => row.querySelector('input[type="checkbox"]')).find((box) => !box.checked);
  if (off) await WALK.click(off, () => off.checked, "the basis ticked");

  const draft = WALK.all("input").find((el) => el.placeholder.startsWith("Nhập thêm căn cứ riêng"));
  await WALK.type(draft, data.legalBasis);
  const count = rows().length;
  await WALK.click(WALK.button("Thêm"), () => rows().length === count + 1 && draft.value === "", "the basis added");

  WALK.report("typed-basis", data.legalBasis);
  if (WALK.field("Số Quyết định")) {
    await WALK.date(WALK.field("Ngày biên bản thương thảo"), "2026-02-27");
    await WALK.type(WALK.field("Số Quyết định"), `${data.n}9/QĐ-TT`);
    await WALK.date(WALK.field("Ngày Quyết định"), "2026-02-28");
    WALK.report("typed-decision", { decision: `${data.n}9/QĐ-TT`, decisionDate: "28/02/2026", negotiationDate: "27/02/2026" });
  }
};

// What step 2 shows: every basis with its tick, and the bidding bases' fields when shown.
WALK.steps.legalShown = () => ({
  bases: WALK.all('[data-testid="legal-basis-row"]').map((row) => ({
    text: row.querySelector("textarea").value,
    on: row.querySelector('input[type="checkbox"]').checked,
  })),
  decision: WALK.field("Số Quyết định")?.value ?? null,
  decisionDate: WALK.field("Ngày Quyết định")?.value ?? null,
  negotiationDate: WALK.field("Ngày biên bản thương thảo")?.value ?? null,
});
