// From the dashboard of a fresh data folder: the new set made with the quick-create card of the contract type.
WALK.steps.start = async (ctx) => {
  const name = WALK.data(ctx.type).typeName;
  const card = () => WALK.all('[data-testid^="create-"]').find((b) => WALK.text(b).includes(name));
  const make = await WALK.until(() => WALK.saved() && card(), "the dashboard's card " + JSON.stringify(name));
  await WALK.pause(400);
  await WALK.click(make, () => WALK.field("Số hợp đồng *"), "the editor of the new set");
};
