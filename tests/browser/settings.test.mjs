// The settings page and the update dialog in chromium: the whole frame on a test page, with a document sheet
// that reads the store's settings beside it, in plain-browser mode and with a fake desktop host object.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { browserForFile, fakeDesktopHost, toastShown, workspaceStorageKey as storageKey } from "./harness.mjs";
import { projectFile, serveTestPage } from "./store-testpage.mjs";

const defaultAddress = "https://releases.brimlet.example/quenlar/latest.json";

// The whole frame, with a sheet beside it that reads the store's settings.
async function settingsPage() {
  const file = (rel) => JSON.stringify(projectFile(rel));
  return serveTestPage(
    `import { createElement } from ${file("node_modules/react/index.js")};
import { createRoot } from ${file("node_modules/react-dom/client.js")};
import { mountApp } from ${file("ui/app/App.tsx")};
import { DocumentPreview } from ${file("ui/documents/index.ts")};
import { defaultWorkspace, newContract } from ${file("ui/model/index.ts")};
import { StoreProvider, useStore } from ${file("ui/store/react.tsx")};
const store = mountApp(document.getElementById("root"));
window.testStore = store;
const contract = newContract("design", defaultWorkspace());
function StoreSheet() {
  const settings = useStore((s) => s.workspace.settings);
  return createElement(DocumentPreview, { contract, settings, signatures: [], kind: "contract" });
}
const holder = document.createElement("div");
holder.id = "sheet-holder";
document.body.appendChild(holder);
createRoot(holder).render(createElement(StoreProvider, { store }, createElement(StoreSheet)));
`,
  );
}
const { server: testPage, browser } = await browserForFile(settingsPage);

/** A fresh context on the test page; `storage` seeds the browser's workspace, `replies` makes it a desktop page. */
async function open({ storage, replies, viewport = { width: 1280, height: 900 }, acceptDownloads = false, clock = false } = {}) {
  const context = await browser.newContext({ viewport, acceptDownloads });
  const page = await context.newPage();
  // A clock the test can run forward (it runs as the real one until then).
  if (clock) await page.clock.install();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  if (storage !== undefined) {
    await context.addInitScript(([key, text]) => localStorage.setItem(key, text), [storageKey, storage]);
  }
  if (replies) {
    const answers = { get_data_dir: "/home/an/.local/share/QuenlarStudio", download_and_install_update: { hold: true }, ...replies };
    await context.addInitScript(fakeDesktopHost, { answers });
  }
  await page.goto(testPage.url);
  await page.getByTestId("sidebar").waitFor();
  return { page, context, errors };
}

const state = (page, pick) => page.evaluate(`(${pick})(window.testStore.getState())`);
const calls = (page, cmd) => page.evaluate((c) => window.hostCalls.filter((x) => x.cmd === c).map((x) => x.args), cmd);
const lastToast = (page) => page.getByTestId("toast").last();
// The sheet lies below the frame, out of view: it is built in a frame after the first.
const sheetPadding = async (page) =>
  (await page.waitForSelector("#sheet-holder .a4-doc-sheet")).evaluate((el) => {
    const s = getComputedStyle(el);
    return [s.paddingTop, s.paddingRight, s.paddingBottom, s.paddingLeft].map((v) => Math.round((parseFloat(v) * 25.4) / 96));
  });

async function showSettings(page) {
  await page.getByTestId("nav-settings").click();
  await page.getByTestId("page-settings").waitFor();
}

test("margins: a preset card, then typed entries make the preset custom; the sheet follows at once", async () => {
  const { page, context, errors } = await open();
  await showSettings(page);
  const preset = page.getByTestId("preset-legacy_template");
  await preset.click();
  assert.equal(await preset.getAttribute("aria-pressed"), "true");
  assert.equal(await page.getByTestId("preset-nd30_2020").getAttribute("aria-pressed"), "false");
  await lastToast(page).getByText("Đã áp dụng lề theo đúng mẫu hợp đồng cũ.").waitFor();
  assert.deepEqual(await sheetPadding(page), [20, 18, 15, 25]);

  // Typing the same value as the preset's still makes it custom.
  const left = page.getByTestId("margin-marginLeftMm");
  await left.focus();
  await page.keyboard.press("Control+A");
  await left.pressSequentially("25");
  assert.equal(await state(page, (s) => s.workspace.settings.marginLeftMm), 25);
  assert.equal(await state(page, (s) => s.workspace.settings.preset), "custom");
  assert.equal(await preset.getAttribute("aria-pressed"), "false");

  for (const [entry, stored] of [["35", 35], ["", 20], ["0", 20], ["5", 5], ["60", 60], ["-5", 20]]) {
    await left.fill(entry);
    assert.equal(await state(page, (s) => s.workspace.settings.marginLeftMm), stored, `entry ${JSON.stringify(entry)}`);
    assert.equal((await sheetPadding(page))[3], stored, `sheet after ${JSON.stringify(entry)}`);
    assert.equal(await left.inputValue(), String(stored));
  }
  await page.getByTestId("preset-nd30_2020").click();
  assert.deepEqual(await sheetPadding(page), [20, 15, 20, 30]);
  assert.deepEqual(
    await state(page, (s) => {
      const { preset, marginTopMm, marginBottomMm, marginLeftMm, marginRightMm } = s.workspace.settings;
      return { preset, marginTopMm, marginBottomMm, marginLeftMm, marginRightMm };
    }),
    { preset: "nd30_2020", marginTopMm: 20, marginBottomMm: 20, marginLeftMm: 30, marginRightMm: 15 },
  );

  // The other controls write numbers, choices and booleans; the autosave stores them.
  await page.getByLabel("Cỡ chữ văn bản chính").selectOption("14");
  await page.getByLabel("Giãn dòng").selectOption("1.3");
  await page.getByTestId("default-city").fill("Đà Nẵng");
  await page.getByTestId("show-page-numbers").setChecked(false);
  await page.getByLabel("Kiểu đóng gói bộ hồ sơ").selectOption("merged");
  await page.getByLabel("Định dạng xuất mặc định").selectOption("pdf");
  await page.getByTestId("signatures-by-default").setChecked(false);
  const type = await (await page.waitForSelector("#sheet-holder .a4-doc-sheet")).evaluate((el) => {
    const s = getComputedStyle(el);
    return { pt: Math.round(parseFloat(s.fontSize) * 0.75 * 10) / 10, line: Math.round((parseFloat(s.lineHeight) / parseFloat(s.fontSize)) * 100) / 100 };
  });
  assert.deepEqual(type, { pt: 14, line: 1.3 });
  await page.waitForFunction(
    (key) => JSON.parse(localStorage.getItem(key) ?? "{}").settings?.defaultCity === "Đà Nẵng",
    storageKey,
  );
  const saved = JSON.parse(await page.evaluate((key) => localStorage.getItem(key), storageKey)).settings;
  assert.deepEqual(
    {
      fontSizePt: saved.fontSizePt,
      lineSpacing: saved.lineSpacing,
      showPageNumbers: saved.showPageNumbers,
      defaultExportMode: saved.defaultExportMode,
      defaultExportFormat: saved.defaultExportFormat,
      includeSignaturesByDefault: saved.includeSignaturesByDefault,
      preset: saved.preset,
    },
    {
      fontSizePt: 14,
      lineSpacing: 1.3,
      showPageNumbers: false,
      defaultExportMode: "merged",
      defaultExportFormat: "pdf",
      includeSignaturesByDefault: false,
      preset: "nd30_2020",
    },
  );
  assert.deepEqual(errors, []);
  await context.close();
});

test("plain browser: local data folder, no folder button, version 1.3.0 and the desktop-only check message", async () => {
  const { page, context } = await open();
  await showSettings(page);
  assert.equal(await page.getByTestId("data-dir").textContent(), "Trình duyệt cục bộ");
  assert.equal(await page.getByTestId("open-data-dir").count(), 0);
  assert.equal(await page.getByTestId("installed-version").textContent(), "Đang cài: v1.3.0");
  assert.equal(await page.getByTestId("about-version").textContent(), "v1.3.0");
  assert.equal(await page.getByTestId("update-url").inputValue(), defaultAddress);
  await page.getByTestId("check-update").click();
  await toastShown(page, "Kiểm tra cập nhật tự động chỉ hoạt động trên bản ứng dụng máy tính.", "info");
  await context.close();
});

test("plain browser: a backup downloads and restores; the restore closes the tabs and fills what the file lacks", async () => {
  const { page, context } = await open({ acceptDownloads: true });
  await page.getByTestId("new-contract").click();
  await showSettings(page);
  await page.getByTestId("default-city").fill("Huế");
  const [download] = await Promise.all([page.waitForEvent("download"), page.getByTestId("backup-export").click()]);
  assert.match(download.suggestedFilename(), /^QuenlarStudio_Backup_\d{4}-\d{2}-\d{2}\.json$/);
  const today = await page.evaluate(() => new Date().toISOString().slice(0, 10));
  assert.equal(download.suggestedFilename(), `QuenlarStudio_Backup_${today}.json`);
  const text = await readFile(await download.path(), "utf8");
  assert.match(text, /^\{\n {2}"schemaVersion": 2,/);
  const backup = JSON.parse(text);
  assert.equal(backup.contracts.length, 1);
  assert.equal(backup.settings.defaultCity, "Huế");
  assert.equal(await page.getByTestId("toast").filter({ hasText: "sao lưu" }).count(), 0);

  // Change things, then bring the backup back.
  await page.getByTestId("default-city").fill("Vinh");
  await page.getByTestId("new-contract").click();
  assert.equal(await state(page, (s) => s.openTabs.length), 2);
  await showSettings(page);
  await page.getByTestId("backup-file").setInputFiles({ name: "b.json", mimeType: "application/json", buffer: Buffer.from(text) });
  await lastToast(page).getByText("Đã khôi phục toàn bộ dữ liệu thành công.").waitFor();
  assert.deepEqual(await state(page, (s) => [s.activeSection, s.openTabs.length, s.activeContractId]), ["dashboard", 0, null]);
  assert.deepEqual(await state(page, (s) => s.workspace), backup);

  // A file of an older, partial form: the screens meet full lists at once.
  const partial = JSON.stringify({ contracts: [{ id: "hd_old", contractNumber: "9/HĐ" }] });
  await showSettings(page);
  await page.getByTestId("backup-file").setInputFiles({ name: "old.json", mimeType: "application/json", buffer: Buffer.from(partial) });
  await page.getByTestId("page-dashboard").waitFor();
  const restored = await state(page, (s) => ({
    directory: Array.isArray(s.workspace.partyBDirectory),
    signatures: Array.isArray(s.workspace.signatures),
    templates: Array.isArray(s.workspace.customTemplates),
    profiles: Array.isArray(s.workspace.partyAProfiles),
    number: s.workspace.contracts[0].contractNumber,
  }));
  assert.deepEqual(restored, { directory: true, signatures: true, templates: true, profiles: true, number: "9/HĐ" });
  await context.close();
});

test("plain browser: a file that is not a workspace, or not JSON, is refused and nothing is replaced", async () => {
  const { page, context, errors } = await open();
  await page.getByTestId("new-contract").click();
  await showSettings(page);
  const before = await state(page, (s) => JSON.stringify(s.workspace));
  for (const [body, message] of [
    ['{"theme":"dark","partyBDirectory":[]}', "Tệp sao lưu không đúng định dạng."],
    ["[]", "Tệp sao lưu không đúng định dạng."],
    ["{ not json", "Tệp sao lưu không hợp lệ."],
  ]) {
    await page.getByTestId("backup-file").setInputFiles({ name: "x.json", mimeType: "application/json", buffer: Buffer.from(body) });
    await toastShown(page, message, "error");
    assert.equal(await state(page, (s) => JSON.stringify(s.workspace)), before);
    assert.deepEqual(await state(page, (s) => [s.activeSection, s.openTabs.length]), ["settings", 1]);
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test("desktop: data folder and its button, backup through the save dialog, restore through the open dialog", async () => {
  const restoredText = JSON.stringify({ schemaVersion: 2, contracts: [], theme: "dark" });
  const { page, context } = await open({
    replies: { import_backup_file: restoredText, check_for_update: { available: false, currentVersion: "1.3.0" } },
  });
  await showSettings(page);
  assert.equal(await page.getByTestId("data-dir").textContent(), "/home/an/.local/share/QuenlarStudio");
  await page.getByTestId("open-data-dir").click();
  await page.waitForFunction(() => window.hostCalls.some((c) => c.cmd === "open_path_in_explorer"));
  assert.deepEqual(await calls(page, "open_path_in_explorer"), [{ path: "/home/an/.local/share/QuenlarStudio" }]);

  // Cancelled: nothing written, nothing said.
  await page.getByTestId("backup-export").click();
  await page.waitForFunction(() => window.hostCalls.some((c) => c.cmd === "dialog:save"));
  assert.deepEqual(await calls(page, "export_backup_file"), []);
  await page.evaluate(() => (window.dialogAnswer = "/home/an/Tài liệu/sao-luu.json"));
  await page.getByTestId("backup-export").click();
  await lastToast(page).getByText("Đã sao lưu toàn bộ hồ sơ & danh bạ thành công.").waitFor();
  const [dialog] = await calls(page, "dialog:save");
  assert.equal(dialog.title, "Lưu tệp sao lưu toàn bộ dữ liệu");
  assert.match(dialog.defaultPath, /^QuenlarStudio_Backup_\d{4}-\d{2}-\d{2}\.json$/);
  assert.deepEqual(dialog.filters, [{ name: "Tệp sao lưu dữ liệu", extensions: ["json"] }]);
  const [written] = await calls(page, "export_backup_file");
  assert.equal(written.path, "/home/an/Tài liệu/sao-luu.json");
  assert.equal(written.json, await state(page, (s) => JSON.stringify(s.workspace, null, 2)));

  await page.evaluate(() => (window.dialogAnswer = "/home/an/b.json"));
  await page.getByTestId("backup-restore").click();
  await lastToast(page).getByText("Đã khôi phục toàn bộ dữ liệu thành công.").waitFor();
  const [opened] = await calls(page, "dialog:open");
  assert.equal(opened.title, "Chọn tệp sao lưu Quenlar Studio (.json)");
  assert.deepEqual(opened.filters, [{ name: "Tệp sao lưu", extensions: ["json"] }]);
  assert.deepEqual(await calls(page, "begin_backup_import"), [{ path: "/home/an/b.json" }]);
  assert.equal(await state(page, (s) => s.workspace.theme), "dark");
  await page.getByTestId("page-dashboard").waitFor();
  await context.close();
});

test("desktop: a backup of another shape is refused with the format message and replaces nothing", async () => {
  const { page, context } = await open({ replies: { import_backup_file: '{"contracts":{}}' } });
  await page.getByTestId("new-contract").click();
  await showSettings(page);
  const before = await state(page, (s) => JSON.stringify(s.workspace));
  await page.evaluate(() => (window.dialogAnswer = "/home/an/b.json"));
  await page.getByTestId("backup-restore").click();
  await lastToast(page).getByText("Tệp sao lưu không đúng định dạng.", { exact: true }).waitFor();
  assert.equal(await state(page, (s) => JSON.stringify(s.workspace)), before);
  await context.close();
});

const notes = "Sửa lỗi xuất PDF\n  - <b>đậm</b> & <img src=x onerror=alert(1)>\nDòng cuối";
const found = { available: true, currentVersion: "1.3.0", version: "1.4.0", date: "2025-06-30T08:00:00Z", notes: `\n${notes}\n\n` };

test("update: the automatic check opens the dialog; progress, installing state, failure and closing", async () => {
  const { page, context, errors } = await open({ replies: { check_for_update: found } });
  const modal = page.getByTestId("update-modal");
  // About 2.8 s after loading, silently.
  await modal.waitFor();
  assert.deepEqual(await calls(page, "check_for_update"), [{ endpointUrl: defaultAddress }]);
  await lastToast(page).getByText("Đã có phiên bản mới v1.4.0 — bấm Cập nhật để cài ngay!").waitFor();
  assert.equal(await modal.getByText("Có phiên bản mới của Quenlar Studio").count(), 1);
  assert.equal(await page.getByTestId("update-current").textContent(), "v1.3.0");
  assert.equal(await page.getByTestId("update-version").textContent(), "v1.4.0");
  // The notes are text, trimmed, with their line breaks and spaces; no markup comes alive; no date anywhere.
  const shown = page.getByTestId("update-notes");
  assert.equal(await shown.textContent(), notes);
  assert.equal(await shown.locator("*").count(), 0);
  assert.equal(await shown.evaluate((el) => getComputedStyle(el).whiteSpace), "pre-wrap");
  assert.ok((await shown.innerText()).includes("\n  - <b>đậm</b>"));
  assert.doesNotMatch(await modal.innerText(), /2025|30\/06|06\/30/);
  assert.equal(await modal.evaluate((el) => el.closest(".no-print") !== null), true);
  assert.equal(await page.getByTestId("update-progress").count(), 0);

  // Clicks on the overlay and keys do nothing.
  await modal.click({ position: { x: 5, y: 5 } });
  await page.keyboard.press("Escape");
  assert.equal(await modal.isVisible(), true);

  await page.getByTestId("update-install").click();
  assert.deepEqual(await calls(page, "download_and_install_update"), [{ endpointUrl: defaultAddress }]);
  const view = async () => ({
    stage: await page.getByTestId("update-stage").textContent(),
    percent: await page.getByTestId("update-percent").textContent(),
    bar: await page.getByTestId("update-bar").evaluate((el) => el.style.width),
    sizes: (await page.getByTestId("update-sizes").count()) ? await page.getByTestId("update-sizes").textContent() : null,
  });
  const downloading = "Đang tải gói cập nhật từ máy chủ...";
  assert.deepEqual(await view(), { stage: downloading, percent: "0%", bar: "4%", sizes: null });
  assert.equal(await page.getByRole("button", { name: "Để sau" }).count(), 0);
  assert.equal(await modal.getByLabel("Đóng").count(), 0);
  assert.equal(await page.getByTestId("update-install").isDisabled(), true);
  assert.equal(await page.getByTestId("update-install").textContent(), "Đang cập nhật...");

  const steps = [
    [{ stage: "downloading", downloadedBytes: 12_939_428, totalBytes: 30_807_163, percent: 42 }, { stage: downloading, percent: "42%", bar: "42%", sizes: "12.34 MB / 29.38 MB" }],
    [{ stage: "downloading", downloadedBytes: 5_242_880, totalBytes: null, percent: null }, { stage: downloading, percent: "0%", bar: "4%", sizes: "5.00 MB" }],
    [{ stage: "installing", downloadedBytes: 30_807_163, totalBytes: 30_807_163, percent: 100 }, { stage: "Đang cài đặt & khởi động lại ứng dụng...", percent: "100%", bar: "100%", sizes: null }],
  ];
  for (const [payload, expected] of steps) {
    await page.evaluate((p) => window.emitHost("update-download-progress", p), payload);
    assert.deepEqual(await view(), expected);
  }

  // A failure: the text in the dialog and as a notification; the buttons come back; the last progress stays known.
  await page.evaluate(() => window.failHost("download_and_install_update", "Xác thực chữ ký bản cập nhật thất bại: bad signature"));
  await page.getByTestId("update-error").getByText("Xác thực chữ ký bản cập nhật thất bại: bad signature").waitFor();
  await toastShown(page, "Xác thực chữ ký bản cập nhật thất bại: bad signature", "error");
  assert.equal(await page.getByTestId("update-progress").count(), 0);
  assert.equal(await page.getByTestId("update-install").isDisabled(), false);
  assert.equal(await page.getByTestId("update-install").textContent(), "Cập nhật & Khởi động lại");
  // Events after the end of the subscription are not seen.
  await page.evaluate(() => window.emitHost("update-download-progress", { stage: "downloading", downloadedBytes: 1, totalBytes: 2, percent: 50 }));
  assert.equal(await state(page, (s) => s.updateProgress.stage), "installing");

  // Closed and reopened from the settings page: the error is still there.
  await page.getByRole("button", { name: "Để sau" }).click();
  assert.equal(await modal.count(), 0);
  await showSettings(page);
  await page.getByTestId("open-update").getByText("Cài bản mới v1.4.0").waitFor();
  await page.getByTestId("open-update").click();
  await page.getByTestId("update-error").waitFor();
  await modal.getByLabel("Đóng").click();
  assert.equal(await modal.count(), 0);
  assert.deepEqual(errors, []);
  await context.close();
});

test("update: the manual check from the settings page, its states and messages", async () => {
  const { page, context } = await open({
    replies: {
      load_workspace_data: JSON.stringify({ schemaVersion: 2, contracts: [], settings: { autoCheckUpdates: false, updateManifestUrl: "https://u.example/" } }),
      check_for_update: { available: false, currentVersion: "1.3.0", version: null, date: null, notes: null },
    },
    clock: true,
  });
  await showSettings(page);
  assert.equal(await page.getByTestId("auto-check").isChecked(), false);
  // Nothing checks by itself with the switch off, even well past the moment the automatic check would come.
  await page.clock.runFor(10_000);
  assert.deepEqual(await calls(page, "check_for_update"), []);

  await page.getByTestId("update-url").fill("  https://cdn.example/app  ");
  assert.equal(await state(page, (s) => s.workspace.settings.updateManifestUrl), "  https://cdn.example/app  ");
  await page.getByTestId("check-update").click();
  await lastToast(page).getByText("Bạn đang sử dụng phiên bản mới nhất (v1.3.0).").waitFor();
  assert.deepEqual(await calls(page, "check_for_update"), [{ endpointUrl: "https://cdn.example/app" }]);
  assert.equal(await page.getByTestId("open-update").count(), 0);

  // While a check runs the button is disabled and says so; a found version opens the dialog and is offered here.
  await page.evaluate(() => (window.hostAnswers.check_for_update = { hold: true }));
  await page.getByTestId("check-update").click();
  const button = page.getByTestId("check-update");
  await button.getByText("Đang kiểm tra...").waitFor();
  assert.equal(await button.isDisabled(), true);
  await page.evaluate((reply) => window.releaseHost("check_for_update", reply), found);
  await page.getByTestId("update-modal").waitFor();
  await page.getByRole("button", { name: "Để sau" }).click();
  await page.getByTestId("open-update").getByText("Cài bản mới v1.4.0").waitFor();
  assert.equal(await button.isDisabled(), false);
  // A later check that finds nothing newer stops offering it.
  await button.click();
  await page.evaluate(() => window.releaseHost("check_for_update", { available: false, currentVersion: "1.3.0" }));
  await page.getByTestId("open-update").waitFor({ state: "detached" });
  assert.equal(await state(page, (s) => s.availableUpdate), null);
  await context.close();

  // An emptied address gives the warning and sends nothing.
  const second = await open({
    replies: {
      load_workspace_data: JSON.stringify({ schemaVersion: 2, contracts: [], settings: { autoCheckUpdates: false } }),
    },
  });
  await showSettings(second.page);
  await second.page.getByTestId("update-url").fill("   ");
  await second.page.getByTestId("check-update").click();
  await toastShown(second.page, "Vui lòng nhập đường dẫn Cloudflare (latest.json) trong Cài đặt trước khi kiểm tra cập nhật.", "warning");
  assert.deepEqual(await calls(second.page, "check_for_update"), []);
  await second.context.close();
});
