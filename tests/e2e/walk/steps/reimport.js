// The "reimport" phase, on a fresh data folder: the directory page ("Danh bạ Bên A & B"), its "Quét nạp từ thư
// mục Word cũ" given the split folder the fill phase exported, then what the directory holds afterwards.
// Findings: "import-toast" (the notification's text) and "directory" ({partyA: profile names, partyB: entries,
// partyBBefore: the entries before the import}).
WALK.phases = WALK.phases ?? {};
WALK.phases.reimport = async (ctx) => {
  await WALK.until(() => WALK.saved() && document.querySelector('[data-testid="nav-parties"]'), "the dashboard");
  const nav = document.querySelector('[data-testid="nav-parties"]');
  await WALK.click(nav, () => document.querySelector('[data-testid="page-parties"]'), "the directory page");
  const page = document.querySelector('[data-testid="page-parties"]');
  const names = (list) => WALK.all("li button > span:first-child", list).map(WALK.text);
  const tabB = WALK.all('[role="tab"]', page).find((t) => WALK.text(t).startsWith("Danh bạ Bên B"));
  await WALK.click(tabB, () => tabB.getAttribute("aria-selected") === "true", "the contractor directory");
  const listB = () => page.querySelector('ul[aria-label="Danh bạ Bên B"]');
  const before = listB() ? names(listB()) : [];
  // The folder's path is typed into the native dialog; on a busy machine a key may go astray and another folder be
  // read, which a notification other than the count says: the import is then asked again, as a user would.
  const toasts = () => WALK.all('[data-testid="toast"]');
  let toast = null;
  for (let attempt = 1; ; attempt++) {
    const before = new Set(toasts());
    await WALK.click(WALK.button("Quét nạp từ thư mục Word cũ", page), () => true);
    await WALK.native("folder", "Chọn thư mục chứa file hợp đồng / báo giá Word (.docx)", ctx.out + "/tach",
      () => toasts().some((t) => !before.has(t)), "the import's notification");
    toast = toasts().find((t) => !before.has(t));
    if (WALK.text(toast).startsWith("Đã quét ")) break;
    WALK.report("import-again", WALK.text(toast));
    if (attempt === 3) throw new Error("the import said " + JSON.stringify(WALK.text(toast)));
    await WALK.until(() => !toast.isConnected, "the notification to go", 30000).catch(() => {});
  }
  WALK.report("import-toast", WALK.text(toast));
  const partyB = names(await WALK.until(listB, "the contractor list"));
  const tabA = WALK.all('[role="tab"]', page).find((t) => WALK.text(t).startsWith("Hồ sơ Bên A"));
  await WALK.click(tabA, () => tabA.getAttribute("aria-selected") === "true", "the client profiles");
  const partyA = names(await WALK.until(() => page.querySelector('ul[aria-label="Hồ sơ Bên A"]'), "the client profiles"));
  WALK.report("directory", { partyA, partyB, partyBBefore: before });
};
