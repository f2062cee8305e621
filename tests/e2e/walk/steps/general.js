// Step 1: the contract's number and subject typed into their labelled fields.
WALK.steps.general = async (ctx) => {
  const data = WALK.data(ctx.type);
  await WALK.type(await WALK.until(() => WALK.field("Số hợp đồng *"), "the number field"), data.number);
  await WALK.type(WALK.field("Tên gói thầu / Đối tượng hợp đồng *"), data.subject);
  WALK.report("typed", { number: data.number, subject: data.subject });
};
