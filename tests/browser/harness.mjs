// Shared pieces of the browser tests: a static server for dist/ on the loopback address and Debian's chromium
// driven by playwright-core.
import { after } from "node:test";
import { createServer } from "node:http";
import { mkdtempSync, rmSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

export const distDir = fileURLToPath(new URL("../../dist/", import.meta.url));

const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css" };

// Serves dist/ (or another built folder, such as a test page built by a test).
export async function serveDist(dir = distDir) {
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname);
    const rel = normalize(path === "/" ? "index.html" : path.slice(1));
    if (rel.startsWith("..")) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(join(dir, rel));
      res.writeHead(200, { "content-type": `${types[extname(rel)] ?? "application/octet-stream"}; charset=utf-8` });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}/`, close: () => new Promise((r) => server.close(r)) };
}

/**
 * Debian's chromium, headless. It keeps settings and crash reports under the home: it gets a home of its own, which
 * goes when the browser has closed, and never writes into the chromium folders of the person running the tests.
 */
export async function launchBrowser() {
  const home = mkdtempSync(join(tmpdir(), "quenlar-chromium-home-"));
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, ".config"), XDG_CACHE_HOME: join(home, ".cache") };
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
    headless: true,
    env,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  const close = browser.close.bind(browser);
  browser.close = async (...args) => {
    await close(...args);
    rmSync(home, { recursive: true, force: true });
  };
  return browser;
}

/** The key under which the plain-browser build keeps the workspace. */
export const workspaceStorageKey = "quenlar_studio_workspace_v1";

/**
 * A fresh context and page on `url`. `storage`, when given, is put under the workspace key before the page first
 * loads (a reload keeps what the page wrote since); `host` is an init script {script, arg} that places a host object.
 * Page errors are collected in `errors`.
 */
export async function openPage(browser, url, { storage, host, viewport = { width: 1440, height: 900 } } = {}) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  if (storage !== undefined) {
    await context.addInitScript(
      ([key, text]) => {
        if (!sessionStorage.getItem("seeded")) {
          localStorage.setItem(key, text);
          sessionStorage.setItem("seeded", "1");
        }
      },
      [workspaceStorageKey, storage],
    );
  }
  if (host) await context.addInitScript(host.script, host.arg);
  await page.goto(url);
  return { page, context, errors };
}

/**
 * Records the text of every notification the page shows from now on, however soon it goes again (a busy machine
 * may take longer than a notification's life between two steps of a test); `shownToasts(page)` reads them in order.
 */
export async function recordToasts(page) {
  await page.evaluate(() => {
    window.shownToasts = [];
    new MutationObserver((records) => {
      for (const record of records)
        for (const node of record.addedNodes) {
          if (node.nodeType !== Node.ELEMENT_NODE) continue;
          const toasts = node.matches("[data-testid=toast]") ? [node] : node.querySelectorAll("[data-testid=toast]");
          for (const toast of toasts) window.shownToasts.push(toast.innerText);
        }
    }).observe(document.body, { childList: true, subtree: true });
  });
}

/** The texts of the notifications shown since recordToasts, once there are at least `count`. */
export async function shownToasts(page, count = 0) {
  await page.waitForFunction((n) => window.shownToasts.length >= n, count);
  return page.evaluate(() => window.shownToasts);
}

/**
 * Waits until the editor's preview has settled: every sheet on its desk built and laid out for good, each showing
 * the contract as it is now (the desk says it is no longer busy). Until then a sheet's text may lack what lies off
 * screen, and the page estimate is not shown. Wait first for what the awaited change shows on screen, then for this.
 */
export async function previewSettled(page) {
  await page.locator('[data-testid="preview-desk"][aria-busy="false"]').waitFor({ state: "attached" });
}

/**
 * Waits until a notification with this text and tone shows, the newest such when there are several (each is on
 * screen a few seconds only: text and tone are read in one look).
 */
export async function toastShown(page, text, tone) {
  await page.getByTestId("toast").filter({ hasText: text }).and(page.locator(`[data-tone="${tone}"]`)).last().waitFor();
}

/**
 * Reads with `read(page)` and runs `check` on what it gives until the check passes, then returns what passed; after
 * `deadlineMs` the check's last failure is thrown. For what the page does a moment after the screen changes (the
 * autosave writes after a pause).
 */
export async function eventually(page, read, check, deadlineMs = 30_000) {
  const end = Date.now() + deadlineMs;
  for (;;) {
    const value = await read(page);
    try {
      check(value);
      return value;
    } catch (failure) {
      if (Date.now() > end) throw failure;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
}

/** The workspace the page has stored. */
export async function storedWorkspace(page) {
  return JSON.parse(await page.evaluate((key) => localStorage.getItem(key), workspaceStorageKey));
}

/**
 * The host object the desktop program places into the page, for `openPage(…, { host: desktopHost({…}) })`.
 * `answers` maps a command to a value, to {fail: text} (the call rejects with the text), or to {hold: true} (the
 * call waits until window.releaseHost(cmd, value) or window.failHost(cmd, text)); a command named in neither
 * answers as the program's defaults below, else null; the load in parts reads what load_workspace_data answers, a
 * restore in parts what import_backup_file answers. A test may change an answer later through window.hostAnswers. The native open and save dialogs answer `dialogAnswer`, or
 * window.dialogAnswer once a test sets it. Every call lands in window.hostCalls as {cmd, args}, the dialogs as
 * "dialog:open" and "dialog:save"; window.emitHost(event, payload) reaches the page's listeners, and the page's
 * close hook is kept as window.closeHook.
 */
export function fakeDesktopHost({ answers = {}, dialogAnswer = null } = {}) {
  const defaults = {
    load_workspace_data: null,
    save_workspace_data: null,
    detect_word_available: true,
    get_app_version: "1.3.0",
    list_windows_printers: [],
  };
  window.hostAnswers = { ...defaults, ...answers };
  const held = {};
  const listeners = [];
  window.hostCalls = [];
  window.dialogAnswer = dialogAnswer;
  window.releaseHost = (cmd, value) => held[cmd]?.resolve(value);
  window.failHost = (cmd, error) => held[cmd]?.reject(error);
  window.emitHost = (event, payload) => {
    for (const l of listeners) if (l.active && l.event === event) l.cb({ event, payload });
  };
  // The program's load in parts, over what a test gives as the stored load (load_workspace_data's answer): the
  // begin reads it once and holds its text in parts of 2^20 units, which are then read by index.
  let heldLoad = null;
  let heldImport = null;
  let loads = 0;
  const inParts = (text) => {
    const parts = [];
    for (let from = 0; from < text.length; from += 1 << 20) parts.push(text.slice(from, from + (1 << 20)));
    return parts;
  };
  const partedLoad = {
    begin_workspace_load: () =>
      answer("load_workspace_data", {}).then((reply) => {
        heldLoad = null;
        const report = reply && typeof reply === "object" ? reply : {};
        const text = typeof reply === "string" ? reply : typeof report.json === "string" ? report.json : null;
        const facts = { fromBackup: report.fromBackup === true, setAside: report.setAside ?? [], problem: report.problem ?? "" };
        if (!text) return { loadId: null, parts: 0, ...facts };
        const parts = inParts(text);
        heldLoad = { id: `load-${++loads}`, parts };
        return { loadId: heldLoad.id, parts: parts.length, ...facts };
      }),
    read_workspace_load_part: ({ loadId, index }) =>
      heldLoad?.id === loadId && index < heldLoad.parts.length ? Promise.resolve(heldLoad.parts[index]) : Promise.reject("Lỗi đọc dữ liệu chính: lượt đọc theo phần này không còn mở"),
    end_workspace_load: () => ((heldLoad = null), Promise.resolve(null)),
    // A backup restored in parts, over what a test gives as the file's text (import_backup_file's answer).
    begin_backup_import: ({ path }) =>
      answer("import_backup_file", { path }).then((text) => {
        const parts = inParts(typeof text === "string" ? text : "");
        heldImport = { id: `import-${++loads}`, parts };
        return { importId: heldImport.id, parts: parts.length };
      }),
    read_backup_import_part: ({ importId, index }) =>
      heldImport?.id === importId && index < heldImport.parts.length ? Promise.resolve(heldImport.parts[index]) : Promise.reject("Lỗi đọc tệp sao lưu: lượt đọc theo phần này không còn mở"),
    end_backup_import: () => ((heldImport = null), Promise.resolve(null)),
  };
  const answer = (cmd, args) => {
    const a = window.hostAnswers[cmd];
    if (a === undefined && cmd in partedLoad) return partedLoad[cmd](args);
    if (a && typeof a === "object" && "fail" in a) return Promise.reject(a.fail);
    if (a && typeof a === "object" && a.hold) return new Promise((resolve, reject) => (held[cmd] = { resolve, reject }));
    // The backup is written where the page asked.
    if (a === undefined && cmd === "export_backup_file") return Promise.resolve(args?.path);
    return Promise.resolve(a === undefined ? null : a);
  };
  window.__QUENLAR_HOST__ = Object.freeze({
    invoke(cmd, args) {
      window.hostCalls.push({ cmd, args });
      return answer(cmd, args);
    },
    async listen(event, cb) {
      const entry = { event, cb, active: true };
      listeners.push(entry);
      return () => (entry.active = false);
    },
    dialog: Object.freeze({
      open: async (o) => (window.hostCalls.push({ cmd: "dialog:open", args: o }), window.dialogAnswer),
      save: async (o) => (window.hostCalls.push({ cmd: "dialog:save", args: o }), window.dialogAnswer),
      message: async () => {},
    }),
    onBeforeClose(fn) {
      window.closeHook = fn;
    },
  });
}

/** The init script {script, arg} that places the fake desktop host (see fakeDesktopHost). */
export const desktopHost = (arg = {}) => ({ script: fakeDesktopHost, arg });

/** The calls the page made to the fake desktop host, as {cmd, args}; only those of `cmd` when given. */
export const hostCalls = (page, cmd) =>
  page.evaluate((c) => window.hostCalls.filter((call) => c === undefined || call.cmd === c), cmd);

/** A workspace the plain-browser build made itself: `count` new contracts, newest first. */
export async function madeWorkspace(browser, url, count = 1) {
  const { page, context } = await openPage(browser, url);
  for (let i = 0; i < count; i++) await page.getByTestId("new-contract").click();
  await page.waitForFunction(
    ([key, n]) => JSON.parse(localStorage.getItem(key) ?? "{}").contracts?.length === n,
    [workspaceStorageKey, count],
  );
  const workspace = await storedWorkspace(page);
  await context.close();
  return workspace;
}

/**
 * Starts a server and chromium for a test file, to be awaited at the top of the file, and ends both after its
 * tests: `const { server, browser } = await browserForFile();`. The server serves dist/ unless `serve` starts
 * another (a test page built by the test, say).
 */
export async function browserForFile(serve = serveDist) {
  const started = {};
  after(async () => {
    await started.browser?.close();
    await started.server?.close();
  });
  started.server = await serve();
  started.browser = await launchBrowser();
  return started;
}

/**
 * browserForFile for tests over a workspace the program made itself: `count` new contracts, newest first (see
 * madeWorkspace), returned beside the server and browser as {server, browser, workspace} for the file to adjust
 * into its seed.
 */
export async function browserForFileWithWorkspace(count) {
  const started = await browserForFile();
  return { ...started, workspace: await madeWorkspace(started.browser, started.server.url, count) };
}
