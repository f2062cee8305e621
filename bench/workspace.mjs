// Large workspaces in chromium: the production build with a stand-in desktop host that answers the storage
// commands at once (the time the stand-in takes to have the stored text is not counted). For a one-contract
// workspace (the baseline) and
// workspaces of 200 and 1,000 contracts of 30 item rows made from the project's fixtures (bench/workspace-run.ts):
//   - time to the dashboard: from the start of the page to the frame that shows the dashboard's contract list, less
//     the time the page waited for the stand-in to have the stored text (a host that answers at once);
//   - opening a contract: from the click on its row to the frame that shows the editor's subject field, and to the
//     frame that shows the first sheet of its preview;
//   - typing with pauses: rounds of four letters typed into the subject field, then a pause in which the automatic
//     save runs; the longest block of the page in the whole typing (long tasks, and the lag of a 10 ms timer),
//     and the longest one while the saves were made (from 350 ms after the last key to the save reaching the host);
//   - the save's size.
// Run by bench/workspace.sh; with --table, "table" lines for bench/table.sh follow.
import { spawnSync } from "node:child_process";
import { cpSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { distDir, launchBrowser, serveDist } from "../tests/browser/harness.mjs";
import { projectFile } from "../tests/browser/store-testpage.mjs";

const table = process.argv.includes("--table");
const counts = [1, 200, 1000];
const rounds = Number(process.env.ROUNDS ?? 6);

// The build and the workspaces in one folder, served from the loopback address.
const dir = mkdtempSync(join(tmpdir(), "quenlar-workspace-bench-"));
cpSync(distDir, dir, { recursive: true });
const made = spawnSync(process.execPath, [projectFile("bench/docx.mjs"), "bench/workspace-run.ts", join(dir, "__bench"), counts.join(",")], {
  cwd: projectFile(""),
  stdio: "inherit",
});
if (made.status !== 0) process.exit(made.status ?? 1);

// The stand-in host, placed before any page script runs. The stored text is fetched when the page asks for it, from
// the name the test gives in the page's address: fetching and decoding tens of megabytes takes the page's own
// thread for seconds, which a host that answers at once does not, so the time from the question to the text is
// not counted (the page has nothing else to do meanwhile). The save command records when it was called and the
// text's size. Blocks of the page are recorded from the start: long tasks, and the lag of a timer that asks to run
// every 10 ms.
function standInHost() {
  if (!location.protocol.startsWith("http")) return;
  const bench = (window.__bench = { saves: [], keys: [], longTasks: [], lags: [], dashboardAt: null, storedAt: null, askedAt: null });
  const stored = () =>
    fetch(`/__bench/${location.hash.slice(1)}`)
      .then((r) => r.text())
      .then((text) => {
        bench.storedAt = performance.now();
        return text;
      });
  document.addEventListener("keydown", (e) => bench.keys.push(e.timeStamp), true);
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) bench.longTasks.push({ start: e.startTime, duration: e.duration });
  }).observe({ type: "longtask", buffered: true });
  let expected = performance.now() + 10;
  const tick = () => {
    const now = performance.now();
    bench.lags.push({ at: now, lag: Math.max(0, now - expected) });
    expected = now + 10;
    setTimeout(tick, 10);
  };
  setTimeout(tick, 10);
  new MutationObserver((_, observer) => {
    if (!document.querySelector('[data-testid="contract-row"]')) return;
    observer.disconnect();
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => (bench.dashboardAt = performance.now());
      channel.port2.postMessage(null);
    });
  }).observe(document, { childList: true, subtree: true });
  const answers = {
    load_workspace_data: () => {
      bench.askedAt = performance.now();
      return stored();
    },
    // The program's load in parts: the stored text held, then read in parts of 2^20 units.
    begin_workspace_load: async () => {
      bench.askedAt = performance.now();
      const text = await stored();
      bench.held = [];
      for (let from = 0; from < text.length; from += 1 << 20) bench.held.push(text.slice(from, from + (1 << 20)));
      return { loadId: "bench", parts: bench.held.length, fromBackup: false, setAside: [], problem: "" };
    },
    read_workspace_load_part: ({ index }) => bench.held[index],
    end_workspace_load: () => ((bench.held = null), null),
    save_workspace_data: ({ json }) => {
      // The size in bytes is counted after the measures (counting encodes the whole text).
      bench.saves.push({ at: performance.now() });
      bench.lastText = [json];
      return null;
    },
    // A large text arrives in parts; it counts as saved when the last part is in.
    begin_workspace_save: () => ((bench.parts = []), "bench"),
    write_workspace_save_part: ({ text }) => (bench.parts.push(text), null),
    commit_workspace_save: () => {
      bench.saves.push({ at: performance.now() });
      bench.lastText = bench.parts;
      return null;
    },
    detect_word_available: () => false,
    get_app_version: () => "1.3.0",
    get_data_dir: () => "/bench",
  };
  window.__QUENLAR_HOST__ = Object.freeze({
    invoke: async (cmd, args) => {
      if (!(cmd in answers)) throw new Error(`${cmd} is not part of the benchmark`);
      return answers[cmd](args ?? {});
    },
    listen: async () => () => {},
    dialog: { open: async () => null, save: async () => null, message: async () => {} },
    onBeforeClose: () => {},
  });
}

const server = await serveDist(dir);
const browser = await launchBrowser();
const figures = [];
try {
  for (const count of counts) {
    const context = await browser.newContext({ viewport: { width: 1600, height: 900 } });
    await context.addInitScript(standInHost);
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(`${server.url}#workspace-${count}.json`, { waitUntil: "commit", timeout: 120_000 });
    await page.waitForFunction(() => window.__bench.dashboardAt !== null, null, { timeout: 120_000 });
    // The first save after loading writes the whole workspace; wait for it before going on.
    await page.waitForFunction(() => window.__bench.saves.length > 0, null, { timeout: 120_000 });
    const { dashboardAt, storedAt, askedAt } = await page.evaluate(() => ({ ...window.__bench, lags: [], longTasks: [] }));
    const waited = storedAt - askedAt;
    const dashboardMs = dashboardAt - waited;
    const firstSave = await page.evaluate(() => window.__bench.saves[0]);

    // Open the last drawn contract of the list, timed inside the page from the click to the frame that shows the
    // editor's subject field, and to the frame that shows the preview's first sheet.
    const { openMs, sheetsMs } = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const rows = document.querySelectorAll('[data-testid="contract-row"]');
          const start = performance.now();
          const times = {};
          const frameAfter = (name) =>
            requestAnimationFrame(() => {
              const channel = new MessageChannel();
              channel.port1.onmessage = () => {
                times[name] = performance.now() - start;
                if ("openMs" in times && "sheetsMs" in times) resolve(times);
              };
              channel.port2.postMessage(null);
            });
          let field = false;
          new MutationObserver((_, observer) => {
            if (!field && [...document.querySelectorAll("label")].some((l) => l.textContent.includes("Tên gói thầu / Đối tượng hợp đồng"))) {
              field = true;
              frameAfter("openMs");
            }
            if (!document.querySelector('[data-testid="sheet-column"] .a4-doc-sheet')) return;
            observer.disconnect();
            if (!field) {
              field = true;
              frameAfter("openMs");
            }
            frameAfter("sheetsMs");
          }).observe(document, { childList: true, subtree: true });
          rows[rows.length - 1].click();
        }),
    );
    const subject = page.getByLabel("Tên gói thầu / Đối tượng hợp đồng *");
    await subject.click();
    await subject.press("End");
    await page.waitForTimeout(1500);

    // Typing with pauses. A save's window runs from 300 ms after the last key before it to its arrival at the host.
    const typingStart = await page.evaluate(() => performance.now());
    for (let round = 0; round < rounds; round++) {
      const saved = await page.evaluate(() => window.__bench.saves.length);
      for (const key of "abcd") await subject.press(key, { delay: 60 });
      await page.waitForFunction((n) => window.__bench.saves.length > n, saved, { timeout: 120_000 });
      await page.waitForTimeout(400);
    }
    const blocks = await page.evaluate((from) => {
      const { longTasks, lags, keys, saves, storedAt } = window.__bench;
      const windows = saves
        .filter((s) => s.at >= from)
        .map((s) => [Math.max(...keys.filter((k) => k < s.at)) + 300, s.at + 1]);
      const inAny = (start, end) => windows.some(([a, b]) => start < b && end > a);
      const longest = (list) => list.reduce((m, x) => Math.max(m, x), 0);
      return {
        typingTask: longest(longTasks.filter((t) => t.start >= from).map((t) => t.duration)),
        typingLag: longest(lags.filter((l) => l.at >= from).map((l) => l.lag)),
        saveTask: longest(longTasks.filter((t) => inAny(t.start, t.start + t.duration)).map((t) => t.duration)),
        saveLag: longest(lags.filter((l) => inAny(l.at - l.lag, l.at)).map((l) => l.lag)),
        startTask: longest(longTasks.filter((t) => t.start >= storedAt && t.start < from).map((t) => t.duration)),
      };
    }, typingStart);
    const saves = await page.evaluate(() => window.__bench.saves);
    const bytes = await page.evaluate(() => new Blob(window.__bench.lastText).size);
    if (errors.length > 0) throw new Error(`page errors: ${errors.join("; ")}`);
    await context.close();
    const mb = (bytes / 1e6).toFixed(2);
    console.log(
      `workspace bench: ${count} contract(s), save ${mb} MB: dashboard after ${dashboardMs.toFixed(0)} ms ` +
        `(not counting ${waited.toFixed(0)} ms the page waited for the stand-in to have the stored text) ` +
        `(first save written at ${(firstSave.at - waited).toFixed(0)} ms; longest block from the stored text to typing ` +
        `${blocks.startTask.toFixed(0)} ms); ` +
        `opening a contract ${openMs.toFixed(0)} ms (its preview drawn after ${sheetsMs.toFixed(0)} ms); typing with pauses (${rounds} rounds of 4 keys, ${saves.length - 1} saves): ` +
        `longest block ${blocks.typingTask.toFixed(0)} ms as a long task, ${blocks.typingLag.toFixed(0)} ms of timer lag; ` +
        `while saving ${blocks.saveTask.toFixed(0)} ms long task, ${blocks.saveLag.toFixed(0)} ms timer lag ` +
        `(chromium, ${process.env.BENCH_CORES ?? "all"} cores)`,
    );
    figures.push({ count, dashboardMs, openMs, sheetsMs, blocks, bytes });
  }
} finally {
  await browser.close();
  await server.close();
  rmSync(dir, { recursive: true, force: true });
}
// For bench/table.sh: each figure of a large workspace beside the one-contract workspace's as the baseline.
if (table) {
  const baseline = figures.find((f) => f.count === 1);
  const measures = {
    dashboard: (f) => f.dashboardMs,
    open: (f) => f.openMs,
    sheets: (f) => f.sheetsMs,
    block: (f) => Math.max(f.blocks.typingTask, f.blocks.typingLag),
    saveblock: (f) => Math.max(f.blocks.saveTask, f.blocks.saveLag),
    bytes: (f) => f.bytes,
  };
  for (const f of figures.filter((x) => x !== baseline)) {
    for (const [name, value] of Object.entries(measures)) {
      console.log(`table\tworkspace${f.count}.${name}.program\t${value(f).toFixed(0)}\t1`);
      console.log(`table\tworkspace${f.count}.${name}.baseline\t${value(baseline).toFixed(0)}\t1`);
    }
  }
}
