// From the dashboard of a fresh data folder: the new set made with "Tạo bộ hợp đồng mới".
WALK.phases = WALK.phases ?? {};
WALK.steps.start = async () => {
  const make = await WALK.until(() => WALK.saved() && document.querySelector('[data-testid="new-contract"]'), "the dashboard");
  await WALK.pause(400);
  await WALK.click(make, () => WALK.field("Số hợp đồng *"), "the editor of the new set");
};
