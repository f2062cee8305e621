// The application frame in chromium: the shipped build in plain-browser mode and with a fake host object, and a
// test page (the same frame plus a handle on its store) for the shared dialog and the notifications.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { browserForFile, desktopHost, openPage, recordToasts, shownToasts, workspaceStorageKey as storageKey } from "./harness.mjs";
import { projectFile, serveTestPage } from "./store-testpage.mjs";


const { server: dist, browser } = await browserForFile();
const testPage = await serveTestPage(
  `import { mountApp } from ${JSON.stringify(projectFile("ui/app/App.tsx"))};\n` +
    `window.testStore = mountApp(document.getElementById("root"));\n`,
);
after(() => testPage.close());

const contract = (n, subjectName, partyBName = "") => ({
  id: `hd_${n}`,
  contractNumber: n === 4 ? "" : `0${n}/HĐKT/2025`,
  subjectName,
  partyB: { name: partyBName },
});

// Seven contracts, newest first; the seventh is never among the recent ones.
const sevenContracts = [
  contract(1, "thiết kế bộ nhận diện", "CÔNG TY AN PHÚ"),
  contract(2, "quay phim sự kiện", "CÔNG TY BÊN KIA"),
  contract(3, "xây dựng website"),
  contract(4, ""),
  contract(5, "sản xuất đồng phục"),
  contract(6, "TVC quảng bá"),
  contract(7, "gói thứ bảy đặc biệt"),
];

/** A fresh browser context on the shipped build (or `url`), seeded and with a host object as asked. */
const open = ({ url = dist.url, ...options } = {}) => openPage(browser, url, options);

const stored = (page) => page.evaluate((key) => localStorage.getItem(key), storageKey);

test("before the load ends only the loading line shows", async () => {
  const { page, context } = await open({
    host: { script: () => (window.__QUENLAR_HOST__ = { invoke: () => new Promise(() => {}), listen: async () => () => {}, dialog: {} }) },
  });
  await page.getByText("Đang nạp Quenlar Studio...").waitFor();
  assert.equal(await page.getByTestId("sidebar").count(), 0);
  assert.equal(await page.getByTestId("topbar").count(), 0);
  await context.close();
});

test("plain browser: first start stores the default workspace; an edit survives an immediate reload", async () => {
  const { page, context, errors } = await open();
  await page.getByTestId("sidebar").waitFor();
  await page.waitForFunction((key) => localStorage.getItem(key) !== null, storageKey);
  const first = JSON.parse(await stored(page));
  assert.equal(first.schemaVersion, 2);
  assert.deepEqual(first.contracts, []);
  await page.getByTestId("save-state").getByText("Đã lưu tự động").waitFor();

  await page.getByTestId("new-contract").click();
  await page.getByTestId("theme-switch").click();
  // No waiting for the autosave delay: leaving the page writes the waiting change.
  await page.reload();
  await page.getByTestId("sidebar").waitFor();
  assert.equal(await page.getByTestId("contract-count").textContent(), "1 bộ");
  assert.equal(await page.getByTestId("recent-contract").count(), 1);
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains("dark")), true);
  assert.equal(JSON.parse(await stored(page)).theme, "dark");
  assert.deepEqual(errors, []);
  await context.close();
});

test("sidebar: recent contracts, quick search and Ctrl+K", async () => {
  const { page, context } = await open({ storage: JSON.stringify({ schemaVersion: 2, contracts: sevenContracts }) });
  const sidebar = page.getByTestId("sidebar");
  await sidebar.waitFor();
  const recent = sidebar.getByTestId("recent-contract");
  assert.equal(await recent.count(), 6);
  assert.deepEqual((await recent.allInnerTexts()).map((t) => t.split("\n")[0]), [
    "01/HĐKT/2025",
    "02/HĐKT/2025",
    "03/HĐKT/2025",
    "Chưa có số HĐ",
    "05/HĐKT/2025",
    "06/HĐKT/2025",
  ]);
  assert.match(await recent.nth(3).innerText(), /Chưa đặt tên gói thầu/);
  assert.equal(await page.getByTestId("contract-count").textContent(), "7 bộ");

  const search = page.getByPlaceholder("Tìm nhanh... (Ctrl+K)");
  await search.fill("  BÊN ");
  assert.deepEqual(await sidebar.locator("[data-testid^=nav-]").evaluateAll((els) => els.map((e) => e.dataset.testid)), [
    "nav-parties",
  ]);
  assert.equal(await sidebar.getByText("Làm việc").count(), 0);
  assert.equal(await sidebar.getByText("Thiết lập dùng chung").count(), 1);
  assert.deepEqual((await recent.allInnerTexts()).map((t) => t.split("\n")[0]), ["02/HĐKT/2025"]);

  // Only the six newest are searched.
  await search.fill("đặc biệt");
  assert.equal(await recent.count(), 0);
  assert.equal(await sidebar.getByText("Hồ sơ gần đây").count(), 0);
  await search.fill("");

  // Collapsed: icons only; Ctrl+K opens the sidebar and focuses the search.
  await sidebar.getByTitle("Thu gọn thanh bên").click();
  assert.equal(await page.getByPlaceholder("Tìm nhanh... (Ctrl+K)").count(), 0);
  assert.equal(await sidebar.getByTestId("nav-settings").getAttribute("title"), "Cài đặt thể thức");
  await page.locator("main").click();
  await page.keyboard.press("Control+k");
  await page.waitForFunction(() => document.activeElement?.getAttribute("placeholder") === "Tìm nhanh... (Ctrl+K)");
  await sidebar.getByTitle("Thu gọn thanh bên").waitFor();
  await context.close();
});

test("tab strip: open, middle click, close button, the dashboard tab and the plus button", async () => {
  const { page, context } = await open({ storage: JSON.stringify({ schemaVersion: 2, contracts: sevenContracts }) });
  const sidebar = page.getByTestId("sidebar");
  await sidebar.waitFor();
  assert.equal(await page.getByTestId("tab-strip").count(), 0);
  for (const i of [0, 1, 2]) await sidebar.getByTestId("recent-contract").nth(i).click();
  const tabs = page.getByTestId("contract-tab");
  assert.deepEqual(await tabs.allInnerTexts(), ["01/HĐKT/2025", "02/HĐKT/2025", "03/HĐKT/2025"]);
  assert.equal(await tabs.nth(1).getAttribute("title"), "quay phim sự kiện");
  assert.equal(await page.getByTestId("crumb-title").textContent(), "Soạn thảo bộ hồ sơ");
  assert.equal(await page.getByTestId("crumb-contract").innerText(), "03/HĐKT/2025");
  assert.match(await sidebar.getByTestId("nav-editor").innerText(), /3 mở/);
  // Opening an open contract again adds no tab.
  await sidebar.getByTestId("recent-contract").nth(0).click();
  assert.equal(await tabs.count(), 3);
  assert.equal(await page.getByTestId("crumb-contract").innerText(), "01/HĐKT/2025");

  // Middle click closes the active tab; the last remaining tab becomes active.
  await tabs.nth(0).click({ button: "middle" });
  assert.deepEqual(await tabs.allInnerTexts(), ["02/HĐKT/2025", "03/HĐKT/2025"]);
  assert.equal(await page.getByTestId("crumb-contract").innerText(), "03/HĐKT/2025");
  // The close button closes without opening its tab.
  await tabs.nth(0).getByTitle("Đóng tab").click();
  assert.deepEqual(await tabs.allInnerTexts(), ["03/HĐKT/2025"]);
  assert.equal(await page.getByTestId("crumb-contract").innerText(), "03/HĐKT/2025");

  await page.getByTestId("tab-strip").getByText("Tổng quan").click();
  assert.equal(await page.getByTestId("crumb-title").textContent(), "Tổng quan & Hồ sơ");
  assert.equal(await page.getByTestId("crumb-home").count(), 0);
  await tabs.nth(0).click();
  assert.equal(await page.getByTestId("crumb-title").textContent(), "Soạn thảo bộ hồ sơ");

  await recordToasts(page);
  await page.getByTitle("Tạo thêm bộ hợp đồng mới").click();
  assert.equal(await tabs.count(), 2);
  assert.equal(await page.getByTestId("contract-count").textContent(), "8 bộ");
  assert.deepEqual(await shownToasts(page, 1), ["Đã tạo bộ hồ sơ hợp đồng mới."]);

  // The keyboard reaches the tabs and their close buttons: Tab moves on, Enter and Space press.
  await page.getByTestId("tab-strip").getByText("Tổng quan").click();
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.textContent), "03/HĐKT/2025");
  await page.keyboard.press("Enter");
  assert.equal(await page.getByTestId("crumb-contract").innerText(), "03/HĐKT/2025");
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute("aria-label")), "Đóng tab");
  await page.keyboard.press("Tab");
  assert.match(await page.evaluate(() => document.activeElement.textContent), /Hợp đồng mới|\/HĐKT/);
  await page.keyboard.press("Space");
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute("aria-current")), "page");
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("Space");
  assert.equal(await tabs.count(), 1);

  // Closing every tab hides the strip and, from the editor, shows the dashboard.
  await tabs.nth(0).getByTitle("Đóng tab").click();
  assert.equal(await page.getByTestId("tab-strip").count(), 0);
  assert.equal(await page.getByTestId("crumb-title").textContent(), "Tổng quan & Hồ sơ");
  await context.close();
});

test("top bar: texts give way to icons on narrow windows", async () => {
  const { page, context } = await open({ storage: JSON.stringify({ schemaVersion: 2, contracts: sevenContracts }) });
  await page.getByTestId("sidebar").getByTestId("recent-contract").nth(1).click();
  const bar = page.getByTestId("topbar");
  await bar.getByText("Đã lưu tự động").waitFor();
  const visible = async () => ({
    home: await bar.getByText("Tổng quan", { exact: true }).isVisible(),
    saved: await bar.getByText("Đã lưu tự động").isVisible(),
    number: await bar.getByText("02/HĐKT/2025").isVisible(),
    word: await bar.getByText("Xuất Word & In A4 sẵn sàng").isVisible(),
  });
  const cases = [
    [1100, { home: true, saved: true, number: true, word: true }],
    [1000, { home: true, saved: true, number: true, word: false }],
    [760, { home: true, saved: true, number: false, word: false }],
    [700, { home: true, saved: true, number: false, word: false }],
    [630, { home: false, saved: false, number: false, word: false }],
  ];
  // The breadcrumb gives way inside its own area: whatever does not fit is cut off, never drawn over the
  // Word badge or the save state beside it.
  const uncovered = () =>
    page.evaluate(() => {
      const nav = document.querySelector("[data-testid=crumb-title]").closest("nav");
      const right = nav.getBoundingClientRect().right;
      const spills = [...nav.querySelectorAll("*")].some((el) => el.getBoundingClientRect().right > right + 0.5);
      return !spills || ["hidden", "clip"].includes(getComputedStyle(nav).overflowX);
    });
  for (const [width, expected] of cases) {
    await page.setViewportSize({ width, height: 800 });
    assert.deepEqual(await visible(), expected, `at ${width} px`);
    assert.equal(await uncovered(), true, `at ${width} px`);
  }
  // The icons stay.
  assert.equal(await bar.getByTestId("crumb-home").isVisible(), true);
  assert.equal(await bar.getByTestId("word-badge").isVisible(), true);
  await context.close();
});

/**
 * The fake desktop host over the stored text `stored`; `fail` maps commands to the texts they fail with; the
 * native dialogs answer `savePath`.
 */
const desktop = (stored, fail = {}, savePath = null) =>
  desktopHost({
    answers: {
      load_workspace_data: stored,
      get_data_dir: "/home/an/.local/share/QuenlarStudio/",
      ...Object.fromEntries(Object.entries(fail).map(([cmd, text]) => [cmd, { fail: text }])),
    },
    dialogAnswer: savePath,
  });
const calls = (page) => page.evaluate(() => window.hostCalls);

test("desktop: the Word badge, the first save and a flush through the close hook", async () => {
  const { page, context } = await open({ host: desktop(null) });
  const badge = page.getByTestId("word-badge");
  await badge.getByText("Word + PDF chuẩn sẵn sàng").waitFor();
  assert.equal(await badge.getAttribute("title"), "Đã phát hiện Microsoft Word — hỗ trợ chuyển thẳng sang PDF chuẩn từng trang");
  await page.waitForFunction(() => window.hostCalls.some((c) => c.cmd === "save_workspace_data"));
  const saves = (await calls(page)).filter((c) => c.cmd === "save_workspace_data");
  assert.equal(saves.length, 1);
  assert.match(saves[0].args.json, /^\{\n {2}"schemaVersion": 2,/);

  await page.getByTestId("new-contract").click();
  const saved = await page.evaluate(async () => {
    await window.closeHook();
    const last = window.hostCalls.filter((c) => c.cmd === "save_workspace_data").at(-1);
    return JSON.parse(last.args.json).contracts.length;
  });
  assert.equal(saved, 1);
  await context.close();
});

test("desktop: an unreadable stored text is copied aside before the first save", async () => {
  const { page, context } = await open({ host: desktop("{ not json") });
  await page.getByTestId("sidebar").waitFor();
  await page.waitForFunction(() => window.hostCalls.some((c) => c.cmd === "save_workspace_data"));
  const order = (await calls(page)).map((c) => c.cmd).filter((c) => c === "export_backup_file" || c === "save_workspace_data");
  assert.deepEqual(order, ["export_backup_file", "save_workspace_data"]);
  const copy = (await calls(page)).find((c) => c.cmd === "export_backup_file").args;
  assert.match(copy.path, /^\/home\/an\/\.local\/share\/QuenlarStudio\/workspace\.unreadable-\d{8}T\d{6}Z\.json$/);
  assert.equal(copy.json, "{ not json");
  await context.close();
});

test("desktop: a load that fails never saves in that run and says why and where, lastingly, with a way to keep the work", async () => {
  const text = "Lỗi đọc dữ liệu chính: Permission denied; không đặt được tệp sang bên để giữ lại: Read-only file system";
  const { page, context } = await open({ host: desktop(null, { load_workspace_data: text }, "/media/usb/sao-luu.json") });
  const banner = page.getByTestId("autosave-off");
  await banner.waitFor();
  const said = await banner.innerText();
  assert.ok(said.includes("Tự động lưu đã tắt trong lần chạy này"), said);
  assert.ok(said.includes(text), said);
  assert.ok(said.includes("/home/an/.local/share/QuenlarStudio/"), said);
  await page.getByTestId("save-state").getByText("Lỗi lưu tự động").waitFor();
  await page.getByTestId("new-contract").click();
  await page.evaluate(() => window.closeHook());
  await page.getByTestId("save-state").getByText("Lỗi lưu tự động").waitFor();
  assert.equal((await calls(page)).filter((c) => c.cmd === "save_workspace_data").length, 0);
  // The notice stays on every page and keeps the work of the run in a backup file elsewhere.
  await page.getByTestId("nav-settings").click();
  await banner.getByRole("button", { name: "Xuất tệp sao lưu toàn bộ dữ liệu" }).click();
  await page.getByTestId("toast").filter({ hasText: "Đã sao lưu toàn bộ hồ sơ & danh bạ thành công." }).waitFor();
  const exported = (await calls(page)).filter((c) => c.cmd === "export_backup_file");
  assert.equal(exported.length, 1);
  assert.equal(exported[0].args.path, "/media/usb/sao-luu.json");
  assert.equal(JSON.parse(exported[0].args.json).contracts.length, 1);
  assert.ok(await banner.isVisible());
  await context.close();
});

test("dialogs: prompt with Enter and Escape, confirmation buttons, a newer request cancels the older", async () => {
  const { page, context } = await open({ url: testPage.url });
  await page.getByTestId("sidebar").waitFor();
  const dialog = page.getByRole("dialog");

  await page.evaluate(() => {
    window.answer = window.testStore.actions.promptDialog({
      title: "Lưu thành mẫu",
      message: "Đặt tên cho mẫu.",
      label: "Tên mẫu",
      placeholder: "Nhập tên mẫu",
      defaultValue: "Mẫu thiết kế",
    });
  });
  const field = dialog.getByPlaceholder("Nhập tên mẫu");
  assert.equal(await field.inputValue(), "Mẫu thiết kế");
  // The field takes the focus with its whole text selected.
  await page.waitForFunction(() => {
    const el = document.activeElement;
    return el?.tagName === "INPUT" && el.selectionStart === 0 && el.selectionEnd === el.value.length && el.value.length > 0;
  });
  assert.equal(await dialog.getByText("Tên mẫu", { exact: true }).isVisible(), true);
  await field.fill("   ");
  assert.equal(await dialog.getByRole("button", { name: "Lưu" }).isDisabled(), true);
  await field.press("Enter");
  assert.equal(await dialog.count(), 1);
  await field.fill("  Mẫu sự kiện ");
  await field.press("Enter");
  assert.equal(await page.evaluate(() => window.answer), "Mẫu sự kiện");
  assert.equal(await dialog.count(), 0);

  await page.evaluate(() => {
    window.answer = window.testStore.actions.promptDialog({ title: "Tên" });
  });
  await dialog.waitFor();
  await page.keyboard.press("Escape");
  assert.equal(await page.evaluate(() => window.answer), null);
  assert.equal(await dialog.count(), 0);

  const confirm = async (options, act) => {
    await page.evaluate((o) => {
      window.answer = window.testStore.actions.confirmDialog(o);
    }, options);
    await dialog.waitFor();
    await act();
    const answer = await page.evaluate(() => window.answer);
    assert.equal(await dialog.count(), 0);
    return answer;
  };
  assert.equal(await confirm({ title: "Tiếp tục?" }, () => dialog.getByRole("button", { name: "Xác nhận" }).click()), true);
  assert.equal(await confirm({ title: "Tiếp tục?" }, () => dialog.getByRole("button", { name: "Hủy" }).click()), false);
  assert.equal(await confirm({ title: "Tiếp tục?" }, () => dialog.getByTitle("Đóng").click()), false);
  assert.equal(await confirm({ title: "Tiếp tục?" }, () => page.keyboard.press("Escape")), false);
  const danger = { title: "Xóa bộ hồ sơ?", message: "Không thể hoàn tác.", danger: true, confirmLabel: "Xóa", cancelLabel: "Giữ lại" };
  assert.equal(
    await confirm(danger, async () => {
      const button = dialog.getByRole("button", { name: "Xóa", exact: true });
      assert.match(await button.getAttribute("class"), /bg-red-600/);
      await dialog.getByRole("button", { name: "Giữ lại" }).waitFor();
      await button.click();
    }),
    true,
  );

  const outcome = await page.evaluate(async () => {
    const first = window.testStore.actions.confirmDialog({ title: "Một" });
    window.testStore.actions.promptDialog({ title: "Hai" });
    return first;
  });
  assert.equal(outcome, false);
  assert.equal(await dialog.getAttribute("aria-label"), "Hai");
  await context.close();
});

test("notifications: at most five, oldest on top, by tone, closable", async () => {
  const { page, context } = await open({ url: testPage.url });
  await page.getByTestId("sidebar").waitFor();
  // The page's clock stands still: the notifications stay however long the steps below take.
  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 1000);
  await page.evaluate(() => {
    const tones = ["info", "success", "warning", "error", "info", "success"];
    tones.forEach((tone, i) => window.testStore.actions.notify(`Thông báo ${i + 1}`, tone));
  });
  const toasts = page.getByTestId("toast");
  assert.deepEqual(await toasts.allInnerTexts(), ["Thông báo 2", "Thông báo 3", "Thông báo 4", "Thông báo 5", "Thông báo 6"]);
  assert.deepEqual(await toasts.evaluateAll((els) => els.map((e) => e.dataset.tone)), ["success", "warning", "error", "info", "success"]);
  await toasts.nth(2).getByTitle("Đóng").click();
  assert.deepEqual(await toasts.allInnerTexts(), ["Thông báo 2", "Thông báo 3", "Thông báo 5", "Thông báo 6"]);
  await context.close();
});
