// Keystroke to updated preview in chromium: typing into the subject field of the editor in continuous view, from
// the key event to the end of the next frame after the preview's text changed. A contract with 200 item rows and a
// typical new contract; then, on the items step of the 200-row contract, typing a digit into (and deleting it from)
// the unit price of its 99th row, until the preview shows the row's new amount. Median and 95th percentile over 50
// keystrokes each, and each as a multiple of the same measure on a bare page: one <input> whose text a listener
// copies into a paragraph (measured at the start and at the end of the run, both halves pooled). Then the items
// step of the 200-row contract: opening it, adding an item, deleting one and moving one, from the click to the end
// of the frame that shows the change. With --table the medians are also printed as "table" lines for
// bench/table.sh. Run by bench/editor-keystroke.sh.
import { launchBrowser, openPage, serveDist } from "../tests/browser/harness.mjs";
import { makeKeystrokeWorkspace } from "./keystroke-workspace.mjs";

const keystrokes = Number(process.env.KEYSTROKES ?? 50);
// GAP=ms waits that long before each key: with a pause longer than the editor's typing pause (250 ms) every key is
// the first of a burst, as when a clerk stops between words (0 by default: the keys follow one another at once).
const gap = Number(process.env.GAP ?? 0);
const clicks = Number(process.env.CLICKS ?? 9);
const table = process.argv.includes("--table");
// PARTS=typical,subject200,price200,items runs only those parts (all by default).
const parts = process.env.PARTS ? new Set(process.env.PARTS.split(",")) : null;
const runs = (part) => parts === null || parts.has(part);

const server = await serveDist(process.env.BENCH_DIST || undefined);
const browser = await launchBrowser();


const itemsStep = (page) => page.getByTestId("step-button").filter({ hasText: "4. Hạng mục & Giá" });

// Typing into the subject field; the preview shows the field's text as typed.
async function typeSubject(page) {
  await page.getByLabel("Tên gói thầu / Đối tượng hợp đồng *").fill("Gói thầu đo ");
  return { keys: "abcdefghij", money: false };
}

// Typing into one row's unit price (quantity 1) on the items step; the preview shows the amount with dots.
async function typeRowPrice(page) {
  await itemsStep(page).click();
  const price = page.getByTestId("item-card").nth(98).getByLabel("Đơn giá (VNĐ)");
  await price.scrollIntoViewIfNeeded();
  await price.click();
  await price.press("End");
  return { keys: ["5", "Backspace"], money: true };
}

// From each key event to the end of the frame after the first mutation below `target` that shows the field's new
// text (a message posted from the next animation frame runs once that frame is done), for `count` keys.
async function timeKeys(page, target, { keys, money }, count) {
  await page.evaluate(
    ([target, money]) => {
      const input = document.activeElement;
      const dotted = (text) => String(Math.round(Number(text))).replace(/\B(?=(\d{3})+(?!\d))/g, ".");
      const expected = () => (money ? dotted(input.value) : input.value);
      window.__latencies = [];
      let keyAt = 0;
      let waiting = false;
      input.addEventListener("keydown", (e) => {
        keyAt = e.timeStamp;
        waiting = true;
      });
      const channel = new MessageChannel();
      channel.port1.onmessage = () => window.__latencies.push(performance.now() - keyAt);
      new MutationObserver((records) => {
        if (!waiting) return;
        const text = expected();
        const shows = records.some((r) =>
          r.type === "characterData" ? r.target.data.includes(text) : [...r.addedNodes].some((n) => n.textContent?.includes(text)),
        );
        if (!shows) return;
        waiting = false;
        requestAnimationFrame(() => channel.port2.postMessage(0));
      }).observe(document.querySelector(target), { subtree: true, characterData: true, childList: true });
    },
    [target, money],
  );
  for (let i = 0; i < count; i++) {
    if (gap > 0) await page.waitForTimeout(gap);
    await page.keyboard.press(keys[i % keys.length]);
    await page.waitForFunction((n) => window.__latencies.length >= n, i + 1, { timeout: 10_000 });
  }
  return page.evaluate(() => window.__latencies);
}

// The bare page: one input whose text a listener copies into a paragraph.
async function measureBare(count) {
  const context = await browser.newContext({ viewport: { width: 1600, height: 900 } });
  const page = await context.newPage();
  await page.setContent(
    '<input id="field" value="Gói thầu đo "><p id="copy"></p>' +
      "<script>const f = document.getElementById('field'); const p = document.getElementById('copy');" +
      "f.addEventListener('input', () => { p.textContent = f.value; });</script>",
  );
  await page.focus("#field");
  await page.press("#field", "End");
  const latencies = await timeKeys(page, "#copy", { keys: "abcdefghij", money: false }, count);
  await context.close();
  return latencies;
}

async function openContract(workspace, number) {
  const opened = await openPage(browser, server.url, { storage: JSON.stringify(workspace), viewport: { width: 1600, height: 900 } });
  await opened.page.getByTestId("recent-contract").filter({ hasText: number }).click();
  await opened.page.getByRole("button", { name: "Xem cả bộ" }).click();
  return opened;
}

async function measureEditor(workspace, number, prepare) {
  const { page, context, errors } = await openContract(workspace, number);
  const typing = await prepare(page);
  await page.waitForTimeout(500);
  const stats = await page.evaluate(() => {
    const column = document.querySelector('[data-testid="sheet-column"]');
    return { sheets: column.querySelectorAll(".a4-doc-sheet").length, nodes: column.querySelectorAll("*").length };
  });
  const latencies = await timeKeys(page, '[data-testid="sheet-column"]', typing, keystrokes);
  await context.close();
  if (errors.length) throw new Error(errors.join("\n"));
  return { latencies, ...stats };
}

// From a click (the event's own time) to the end of the frame after each of `checks` (functions of the page, each
// given `arg`) first holds in the page; one time per check.
async function timeClick(page, locator, checks, arg) {
  await page.evaluate(
    ([sources, arg]) => {
      const checks = sources.map((source) => new Function("arg", `return (${source})(arg);`));
      let clicked = null;
      window.__clickTimes = checks.map(() => null);
      const pending = new Set(checks.keys());
      const channel = new MessageChannel();
      channel.port1.onmessage = (e) => (window.__clickTimes[e.data] = performance.now() - clicked);
      const observer = new MutationObserver(() => {
        if (clicked === null) return;
        for (const i of [...pending]) {
          if (!checks[i](arg)) continue;
          pending.delete(i);
          requestAnimationFrame(() => channel.port2.postMessage(i));
        }
        if (pending.size === 0) observer.disconnect();
      });
      observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
      document.addEventListener("click", (e) => (clicked ??= e.timeStamp), { capture: true, once: true });
    },
    [checks.map(String), arg],
  );
  await locator.click();
  await page.waitForFunction(() => window.__clickTimes.every((t) => t !== null), null, { timeout: 30_000 });
  return page.evaluate(() => window.__clickTimes);
}

const cardCount = () => document.querySelectorAll('[data-testid="item-card"]').length;
const hasCards = (n) => document.querySelectorAll('[data-testid="item-card"]').length === n;

// The items step of the 200-row contract: open it (from the general step) until it shows its first cards and its
// totals, and until all 200 cards are in the page; add an item, delete the one added, and move the 100th row up.
// Each `clicks` times, the opening in a fresh page each time, the rest in one page.
async function measureItemsStep(workspace) {
  const times = { open: [], full: [], add: [], remove: [], move: [] };
  for (let i = 0; i < clicks; i++) {
    const { page, context, errors } = await openContract(workspace, "LON/200");
    await page.waitForTimeout(300);
    const shown = () => document.querySelector('[data-testid="items-totals"]') !== null && document.querySelector('[data-testid="item-card"]') !== null;
    const [open, full] = await timeClick(page, itemsStep(page), [shown, hasCards], 200);
    times.open.push(open);
    times.full.push(full);
    if (i === 0) {
      await page.waitForTimeout(300);
      for (let k = 0; k < clicks; k++) {
        const count = await page.evaluate(cardCount);
        times.add.push(...(await timeClick(page, page.getByRole("button", { name: "Thêm hạng mục" }), [hasCards], count + 1)));
        const last = page.getByTestId("item-card").last().getByRole("button", { name: "Xóa", exact: true });
        await last.scrollIntoViewIfNeeded();
        times.remove.push(...(await timeClick(page, last, [hasCards], count)));
        const up = page.getByTestId("item-card").nth(99).getByRole("button", { name: "Lên", exact: true });
        await up.scrollIntoViewIfNeeded();
        const title = await page.getByTestId("item-card").nth(99).getByLabel("Tiêu đề hạng mục").inputValue();
        const moved = (title) => document.querySelectorAll('[data-testid="item-card"]')[98]?.querySelector("textarea")?.value === title;
        times.move.push(...(await timeClick(page, up, [moved], title)));
      }
    }
    await context.close();
    if (errors.length) throw new Error(errors.join("\n"));
  }
  return times;
}

const pct = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
const sortedOf = (values) => [...values].sort((a, b) => a - b);
const loadAverage = async () => (await import("node:fs")).readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");

try {
  const workspace = await makeKeystrokeWorkspace(browser, server.url);
  console.log(
    `editor keystroke → preview frame, continuous view, ${keystrokes} keystrokes${gap > 0 ? ` each after a pause of ${gap} ms` : ""}, chromium on ${process.env.BENCH_CORES ?? "all"} cores` +
      ` (load average ${await loadAverage()})`,
  );
  const bareFirst = await measureBare(Math.ceil(keystrokes / 2));
  const results = [];
  for (const [label, key, number, prepare] of [
    ["typical contract", "typical", "THUONG/01", typeSubject],
    ["200 item rows", "subject200", "LON/200", typeSubject],
    ["200 item rows, one row's unit price on the items step", "price200", "LON/200", typeRowPrice],
  ]) {
    if (runs(key)) results.push({ label, key, ...(await measureEditor(workspace, number, prepare)) });
  }
  const bare = sortedOf([...bareFirst, ...(await measureBare(Math.floor(keystrokes / 2)))]);
  const bareMedian = pct(bare, 50);
  console.log(`  bare page, one <input> copied into a paragraph: median ${bareMedian.toFixed(1)} ms, p95 ${pct(bare, 95).toFixed(1)} ms`);
  if (table) console.log(`table\tkeystroke.bare\t${bareMedian.toFixed(1)}\t${bare.length}`);
  for (const { label, key, latencies, sheets, nodes } of results) {
    const sorted = sortedOf(latencies);
    const [median, p95] = [pct(sorted, 50), pct(sorted, 95)];
    console.log(
      `  ${label} (${sheets} sheets, ${nodes} elements): median ${median.toFixed(1)} ms (${(median / bareMedian).toFixed(2)} × bare), ` +
        `p95 ${p95.toFixed(1)} ms (${(p95 / bareMedian).toFixed(2)} × bare), max ${sorted.at(-1).toFixed(1)} ms`,
    );
    if (table) {
      console.log(`table\tkeystroke.${key}.program\t${median.toFixed(1)}\t${sorted.length}`);
      console.log(`table\tkeystroke.${key}.baseline\t${bareMedian.toFixed(1)}\t${bare.length}`);
    }
  }
  if (runs("items")) {
    const steps = await measureItemsStep(workspace);
    console.log(`items step of the 200-row contract, click → frame that shows the change (${clicks} clicks each):`);
    for (const [key, label] of [
      ["open", "opening the step (its first cards and the totals)"],
      ["full", "opening the step, all 200 cards in the page"],
      ["add", "adding an item"],
      ["remove", "deleting an item"],
      ["move", "moving an item up"],
    ]) {
      const sorted = sortedOf(steps[key]);
      console.log(`  ${label}: median ${pct(sorted, 50).toFixed(1)} ms, slowest ${sorted.at(-1).toFixed(1)} ms`);
      if (table) console.log(`table\titems200.${key}\t${pct(sorted, 50).toFixed(1)}\t${sorted.length}`);
    }
  }
  console.log(`  (load average ${await loadAverage()} at the end)`);
} finally {
  await browser.close();
  await server.close();
}
