// Step 3 "3. Bên A & B": one party picked from a directory as a fresh data folder has it, the other typed field by
// field. Which is which alternates with the type (WALK.data): Party B from the contractors' directory with Party A
// typed over the client profile, or Party B typed and saved to the directory with Party A from the profile.
WALK.steps.parties = async (ctx) => {
  const data = WALK.data(ctx.type);
  await WALK.step("3. Bên A & B");
  const a = await WALK.until(() => document.querySelector('[data-testid="partyA-section"]'), "Party A's fields");
  const b = document.querySelector('[data-testid="partyB-section"]');
  const named = (name, within) => WALK.all(`[aria-label="${name}"]`, within)[0];

  if (data.partyBFromDirectory) {
    const directory = named("Danh bạ Bên B", b);
    await WALK.choose(directory, data.directoryEntry);
    await WALK.until(() => WALK.field("Tên nhà thầu *", b).value === data.directoryEntry, "Party B filled from the directory");
    for (const [label, value] of Object.entries(data.partyA)) await WALK.type(WALK.field(label, a), value);
    for (const [name, value] of Object.entries(data.partyAPeople)) await WALK.type(named(name, a), value);
    WALK.report("typed-parties", { a: { ...data.partyA, ...data.partyAPeople }, b: { "Tên nhà thầu *": data.directoryEntry } });
  } else {
    const profile = named("Hồ sơ Bên A", a);
    if (!profile || profile.value === "") throw new Error("the new set has no client profile chosen");
    for (const [label, value] of Object.entries(data.partyB)) await WALK.type(WALK.field(label, b), value);
    await WALK.choose(WALK.field("Danh xưng", b), data.partyBSalutation);
    WALK.report("typed-parties", { a: {}, b: { ...data.partyB, "Danh xưng": data.partyBSalutation } });
    const directory = named("Danh bạ Bên B", b);
    const entries = directory.options.length;
    await WALK.click(WALK.button("Lưu danh bạ", b), () => directory.options.length === entries + 1, "Party B saved to the directory");
  }
};

// What step 3 shows: the labelled fields of both parties and the named ones (people, directory choices).
WALK.steps.partiesShown = () => {
  const a = document.querySelector('[data-testid="partyA-section"]');
  const b = document.querySelector('[data-testid="partyB-section"]');
  const values = (within, selector) =>
    Object.fromEntries(WALK.all(selector, within).map((el) => [el.getAttribute("aria-label") ?? el.id,
      el.tagName === "SELECT" ? WALK.text(el.selectedOptions[0]) : el.value]));
  const labelled = (within) =>
    Object.fromEntries(WALK.all("label", within).map((l) => [WALK.text(l), WALK.field(WALK.text(l), within)])
      .filter(([, el]) => el && el.type !== "checkbox")
      .map(([label, el]) => [label, el.tagName === "SELECT" ? WALK.text(el.selectedOptions[0]) : el.value]));
  return {
    a: { ...labelled(a), ...values(a, "[aria-label]:is(input,select)") },
    b: { ...labelled(b), ...values(b, "[aria-label]:is(input,select)") },
  };
};
