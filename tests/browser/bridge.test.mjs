// The page's host in a real browser: the plain-browser fallbacks (storage, downloads, fixed answers) and,
// with a fake host object injected before the page loads, the host's error texts passed through unchanged.
// The bridge is reached through a test page built here into a temporary folder, so the shipped build gains no
// test handle.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { browserForFile } from "./harness.mjs";
import { projectFile, serveTestPage } from "./store-testpage.mjs";

const wrapperNames = [
  "loadWorkspaceData",
  "saveWorkspaceData",
  "getDataDir",
  "detectWordAvailable",
  "getAppVersion",
  "exportBackupFile",
  "importBackupFile",
  "saveBinaryFile",
  "saveBundleFiles",
  "convertDocxToPdf",
  "openPathInExplorer",
  "readImageAsDataUrl",
  "scanDocxFolder",
  "listWindowsPrinters",
  "printDocxWithWord",
  "openDocxInWord",
  "checkForUpdate",
  "downloadAndInstallUpdate",
  "onUpdateDownloadProgress",
];

// The host the page picks at start, with every command wrapper bound to it.
const bridgePage = () =>
  serveTestPage(
    `import * as h from ${JSON.stringify(projectFile("ui/host/index.ts"))};\n` +
      `const host = h.chooseHost();\n` +
      `const wrappers = ${JSON.stringify(wrapperNames)};\n` +
      `window.bridge = Object.fromEntries(wrappers.map((n) => [n, (...a) => h[n](host, ...a)]));\n` +
      `for (const n of ["isDesktopHost", "keepUnreadableWorkspace", "pickFolder", "pickFile", "pickSavePath"]) window.bridge[n] = (...a) => host[n](...a);\n`,
  );
const { server, browser } = await browserForFile(bridgePage);

async function openPage({ host } = {}) {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  if (host) await page.addInitScript(host);
  // Record what the page hands to temporary addresses, to see types and releases.
  await page.addInitScript(() => {
    window.blobTypes = [];
    window.revoked = [];
    window.clicked = [];
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      window.clicked.push(this.download);
      return click.call(this);
    };
    const create = URL.createObjectURL.bind(URL);
    const revoke = URL.revokeObjectURL.bind(URL);
    URL.createObjectURL = (blob) => {
      const url = create(blob);
      window.blobTypes.push({ url, type: blob.type });
      return url;
    };
    URL.revokeObjectURL = (url) => {
      window.revoked.push(url);
      revoke(url);
    };
  });
  await page.goto(server.url);
  await page.waitForFunction(() => window.bridge !== undefined);
  return { page, context, errors };
}

async function collectDownloads(page, count, action) {
  const downloads = [];
  const done = new Promise((resolve) => {
    page.on("download", (d) => {
      downloads.push(d);
      if (downloads.length === count) resolve();
    });
  });
  const result = await page.evaluate(action);
  await done;
  const files = [];
  for (const d of downloads) files.push({ name: d.suggestedFilename(), bytes: await readFile(await d.path()) });
  return { result, files };
}

test("browser mode: the workspace round-trips through browser storage, also across a reload", async () => {
  const { page, context, errors } = await openPage();
  assert.equal(await page.evaluate(() => window.bridge.isDesktopHost()), false);
  assert.equal(await page.evaluate(() => window.bridge.loadWorkspaceData()), null);
  const text = '{\n  "schemaVersion": 2,\n  "ghi chú": "Hợp đồng số 12/HĐKT — “đặc biệt”"\n}';
  await page.evaluate((t) => window.bridge.saveWorkspaceData(t), text);
  assert.equal(await page.evaluate(() => window.bridge.loadWorkspaceData()), text);
  assert.equal(await page.evaluate(() => localStorage.getItem("quenlar_studio_workspace_v1")), text);
  await page.reload();
  await page.waitForFunction(() => window.bridge !== undefined);
  assert.equal(await page.evaluate(() => window.bridge.loadWorkspaceData()), text);
  // An unreadable text is kept under a dated second key; the workspace key is left alone.
  const kept = await page.evaluate(async () => {
    const key = await window.bridge.keepUnreadableWorkspace("{ broken");
    return { key, value: localStorage.getItem(key) };
  });
  assert.match(kept.key, /^quenlar_studio_workspace_v1\.workspace\.unreadable-\d{8}T\d{6}Z\.json$/);
  assert.equal(kept.value, "{ broken");
  assert.equal(await page.evaluate(() => window.bridge.loadWorkspaceData()), text);
  assert.deepEqual(errors, []);
  await context.close();
});

test("browser mode: a full storage rejects the save and keeps the stored text", async () => {
  const { page, context } = await openPage();
  const outcome = await page.evaluate(async () => {
    await window.bridge.saveWorkspaceData("old");
    const huge = "x".repeat(12 * 1024 * 1024);
    const saving = window.bridge.saveWorkspaceData(huge);
    let threw = false;
    try {
      await saving;
    } catch {
      threw = true;
    }
    return { isPromise: saving instanceof Promise, threw, stored: localStorage.getItem("quenlar_studio_workspace_v1") };
  });
  assert.deepEqual(outcome, { isPromise: true, threw: true, stored: "old" });
  await context.close();
});

test("browser mode: fixed answers", async () => {
  const { page, context, errors } = await openPage();
  const answers = await page.evaluate(async () => {
    const b = window.bridge;
    const hostOnly = [
      () => b.importBackupFile("/b.json"),
      () => b.convertDocxToPdf("/a.docx", "/a.pdf"),
      () => b.readImageAsDataUrl("/a.png"),
      () => b.scanDocxFolder("/d"),
      () => b.printDocxWithWord({ base64Data: "QUJD", fileName: "a.docx" }),
      () => b.openDocxInWord("QUJD", "a.docx"),
    ];
    const rejected = [];
    for (const run of hostOnly) {
      const p = run();
      rejected.push(await p.then(() => "resolved", () => "rejected"));
    }
    return {
      dataDir: await b.getDataDir(),
      word: await b.detectWordAvailable(),
      version: await b.getAppVersion(),
      printers: await b.listWindowsPrinters(),
      update: await b.checkForUpdate("https://u.example/latest.json"),
      install: (await b.downloadAndInstallUpdate("https://u.example/latest.json")) ?? "nothing",
      explorer: (await b.openPathInExplorer("/data")) ?? "nothing",
      progress: await b.onUpdateDownloadProgress(() => {}),
      folder: await b.pickFolder("Chọn thư mục"),
      file: await b.pickFile("Chọn tệp", [{ name: "Tệp", extensions: ["json"] }]),
      savePath: await b.pickSavePath("Lưu", "a.json", []),
      rejected,
    };
  });
  assert.deepEqual(answers, {
    dataDir: "Trình duyệt cục bộ",
    word: false,
    version: "1.3.0",
    printers: [],
    update: { available: false, currentVersion: "1.3.0" },
    install: "nothing",
    explorer: "nothing",
    progress: null,
    folder: null,
    file: null,
    savePath: null,
    rejected: Array(6).fill("rejected"),
  });
  assert.deepEqual(errors, []);
  await context.close();
});

test("browser mode: single files download under the last segment of the path or the fixed name", async () => {
  const { page, context } = await openPage();
  const cases = [
    { run: () => window.bridge.saveBinaryFile("C:\\Ho so\\01_Hop_dong_12.docx", "UEsDBA=="), name: "01_Hop_dong_12.docx", bytes: [0x50, 0x4b, 3, 4] },
    { run: () => window.bridge.saveBinaryFile("/home/an/out/", "QUJD"), name: "document.docx", bytes: [65, 66, 67] },
    { run: () => window.bridge.saveBinaryFile("C:\\out\\", "QUJD"), name: "document.docx", bytes: [65, 66, 67] },
  ];
  for (const c of cases) {
    const { result, files } = await collectDownloads(page, 1, c.run);
    assert.equal(files[0].name, c.name);
    assert.deepEqual([...files[0].bytes], c.bytes);
    assert.ok(typeof result === "string" && result.length > 0);
  }
  const json = '{"schemaVersion":2,"tên":"Sở Văn hóa"}';
  const backup = await collectDownloads(page, 1, () =>
    window.bridge.exportBackupFile("C:\\Users\\An\\Desktop\\QuenlarStudio_Backup_2025-06-01.json", '{"schemaVersion":2,"tên":"Sở Văn hóa"}'),
  );
  assert.equal(backup.result, "C:\\Users\\An\\Desktop\\QuenlarStudio_Backup_2025-06-01.json");
  assert.equal(backup.files[0].name, "QuenlarStudio_Backup_2025-06-01.json");
  assert.equal(backup.files[0].bytes.toString("utf8"), json);
  const fixed = await collectDownloads(page, 1, () => window.bridge.exportBackupFile("/tmp/", "{}"));
  assert.equal(fixed.files[0].name, "quenlar-backup.json");
  // The backup is typed as JSON, the binary files carry no type.
  const types = await page.evaluate(() => window.blobTypes.map((b) => b.type));
  assert.deepEqual(types, ["", "", "", "application/json", "application/json"]);
  // Every temporary address is released again, later.
  await page.waitForFunction(() => window.revoked.length === window.blobTypes.length);
  await context.close();
});

test("browser mode: a set downloads every file in list order and reports them", async () => {
  const { page, context } = await openPage();
  const { result, files } = await collectDownloads(page, 3, () =>
    window.bridge.saveBundleFiles({
      dirPath: "C:\\out",
      folderName: "HoSo_12",
      alsoPdf: true,
      keepDocx: false,
      files: [
        { fileName: "01_Hop_dong_12.docx", base64Data: "QUFB" },
        { fileName: "02_Bien_ban_nghiem_thu_12.docx", base64Data: "QkJC" },
        { fileName: "03_Bien_ban_thanh_ly_12.docx", base64Data: "Q0ND" },
      ],
    }),
  );
  assert.deepEqual(result, {
    outputDir: "Downloads",
    docxPaths: ["01_Hop_dong_12.docx", "02_Bien_ban_nghiem_thu_12.docx", "03_Bien_ban_thanh_ly_12.docx"],
    pdfPaths: [],
    pdfWarnings: [],
  });
  assert.deepEqual(
    files.map((f) => [f.name, f.bytes.toString()]).sort(),
    [
      ["01_Hop_dong_12.docx", "AAA"],
      ["02_Bien_ban_nghiem_thu_12.docx", "BBB"],
      ["03_Bien_ban_thanh_ly_12.docx", "CCC"],
    ],
  );
  assert.deepEqual(await page.evaluate(() => window.clicked), result.docxPaths);
  // A file that cannot be decoded rejects the set before any download starts.
  const bad = await page.evaluate(async () => {
    const before = window.blobTypes.length;
    const outcome = await window.bridge
      .saveBundleFiles({
        dirPath: "x",
        alsoPdf: false,
        keepDocx: false,
        files: [
          { fileName: "a.docx", base64Data: "QUFB" },
          { fileName: "b.docx", base64Data: "not base64!" },
        ],
      })
      .then(() => "resolved", () => "rejected");
    return { outcome, started: window.blobTypes.length - before };
  });
  assert.deepEqual(bad, { outcome: "rejected", started: 0 });
  await context.close();
});

test("desktop mode: arguments reach the host object and its error texts come back unchanged", async () => {
  const host = () => {
    const calls = [];
    const texts = {
      load_workspace_data: "Lỗi đọc dữ liệu chính: stream did not contain valid UTF-8",
      save_workspace_data: "Lỗi ghi tệp tạm: Permission denied (os error 13)",
      scan_docx_folder: "Thư mục không tồn tại.",
    };
    window.__QUENLAR_HOST__ = Object.freeze({
      calls,
      invoke(cmd, args) {
        calls.push({ cmd, args });
        if (cmd in texts) return Promise.reject(texts[cmd]);
        return Promise.resolve(cmd === "get_app_version" ? "1.3.0" : null);
      },
      listen: async () => () => {},
      dialog: Object.freeze({ open: async () => null, save: async () => "", message: async () => {} }),
    });
  };
  const { page, context } = await openPage({ host });
  const outcome = await page.evaluate(async () => {
    const b = window.bridge;
    const failure = (p) => p.then(() => "resolved", (e) => e);
    return {
      desktop: b.isDesktopHost(),
      version: await b.getAppVersion(),
      load: await failure(b.loadWorkspaceData()),
      save: await failure(b.saveWorkspaceData("{}")),
      scan: await failure(b.scanDocxFolder("/nope")),
      savePath: await b.pickSavePath("Lưu", "a.json", []),
      // Nothing went to browser storage in desktop mode.
      stored: localStorage.getItem("quenlar_studio_workspace_v1"),
      calls: window.__QUENLAR_HOST__.calls,
    };
  });
  assert.deepEqual(outcome, {
    desktop: true,
    version: "1.3.0",
    load: "Lỗi đọc dữ liệu chính: stream did not contain valid UTF-8",
    save: "Lỗi ghi tệp tạm: Permission denied (os error 13)",
    scan: "Thư mục không tồn tại.",
    savePath: null,
    stored: null,
    calls: [
      { cmd: "get_app_version", args: {} },
      { cmd: "load_workspace_data", args: {} },
      { cmd: "save_workspace_data", args: { json: "{}" } },
      { cmd: "scan_docx_folder", args: { dirPath: "/nope" } },
    ],
  });
  await context.close();
});
