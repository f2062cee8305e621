// Keystroke to updated preview in chromium: typing into the subject field of the editor in continuous view, from
// the key event to the end of the next frame after the preview's text changed. A contract with 200 item rows and a
// typical new contract; median and 95th percentile over 50 keystrokes each. The large contract is measured once more
// on the handover and payment step (the requester's name), whose quotation cards hold a price field per item.
// Run by bench/editor-keystroke.sh.
import { launchBrowser, openPage, serveDist, storedWorkspace } from "../tests/browser/harness.mjs";

const keystrokes = Number(process.env.KEYSTROKES ?? 50);

const server = await serveDist();
const browser = await launchBrowser();

// A workspace with two contracts the program made itself; the first gets 200 item rows.
async function makeWorkspace() {
  const { page, context } = await openPage(browser, server.url);
  await page.getByTestId("new-contract").click();
  await page.getByTestId("new-contract").click();
  await page.waitForFunction(() => JSON.parse(localStorage.getItem("quenlar_studio_workspace_v1") ?? "{}").contracts?.length === 2);
  const ws = await storedWorkspace(page);
  await context.close();
  ws.contracts[0].contractNumber = "LON/200";
  ws.contracts[0].items = Array.from({ length: 200 }, (_, i) => ({
    id: `item_${i}`,
    title: `Hạng mục số ${i + 1}: in ấn và thiết kế ấn phẩm`,
    specs: i % 3 === 0 ? "Kích thước A4, **in màu** hai mặt\nGiấy couché 150 gsm" : "",
    unit: "Cái",
    quantity: (i % 7) + 1,
    unitPrice: 150000 + i * 1000,
    manualAmount: null,
  }));
  ws.contracts[1].contractNumber = "THUONG/01";
  return ws;
}

async function measure(workspace, number, { step, label = "Tên gói thầu / Đối tượng hợp đồng *" } = {}) {
  const { page, context, errors } = await openPage(browser, server.url, { storage: JSON.stringify(workspace), viewport: { width: 1600, height: 900 } });
  await page.getByTestId("recent-contract").filter({ hasText: number }).click();
  await page.getByRole("button", { name: "Xem cả bộ" }).click();
  if (step) await page.getByTestId("step-button").filter({ hasText: step }).click();
  const subject = page.getByLabel(label, { exact: true });
  await subject.fill("Gói thầu đo ");
  await page.waitForTimeout(500);
  const stats = await page.evaluate(() => {
    const column = document.querySelector('[data-testid="sheet-column"]');
    return { sheets: column.querySelectorAll(".a4-doc-sheet").length, nodes: column.querySelectorAll("*").length };
  });
  // Per key: the key event's time, then the first mutation of the sheets holding the field's new text, then the
  // end of the frame after it (a message posted from the next animation frame runs once that frame is done).
  await page.evaluate(() => {
    const input = document.activeElement;
    const column = document.querySelector('[data-testid="sheet-column"]');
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
      const text = input.value;
      const shows = records.some((r) =>
        r.type === "characterData" ? r.target.data.includes(text) : [...r.addedNodes].some((n) => n.textContent?.includes(text)),
      );
      if (!shows) return;
      waiting = false;
      requestAnimationFrame(() => channel.port2.postMessage(0));
    }).observe(column, { subtree: true, characterData: true, childList: true });
  });
  const letters = "abcdefghij";
  for (let i = 0; i < keystrokes; i++) {
    await page.keyboard.press(letters[i % letters.length]);
    await page.waitForFunction((n) => window.__latencies.length >= n, i + 1, { timeout: 10_000 });
  }
  const latencies = await page.evaluate(() => window.__latencies);
  await context.close();
  if (errors.length) throw new Error(errors.join("\n"));
  return { latencies, ...stats };
}

const pct = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];

try {
  const workspace = await makeWorkspace();
  console.log(`editor keystroke → preview frame, continuous view, ${keystrokes} keystrokes, chromium on ${process.env.BENCH_CORES ?? "all"} cores`);
  for (const [label, number, field] of [
    ["typical contract", "THUONG/01"],
    ["200 item rows", "LON/200"],
    ["200 item rows, handover step", "LON/200", { step: "6. BG & Thanh toán", label: "Họ tên người đề nghị thanh toán" }],
  ]) {
    const { latencies, sheets, nodes } = await measure(workspace, number, field);
    const sorted = [...latencies].sort((a, b) => a - b);
    console.log(
      `  ${label} (${sheets} sheets, ${nodes} elements): median ${pct(sorted, 50).toFixed(1)} ms, ` +
        `p95 ${pct(sorted, 95).toFixed(1)} ms, max ${sorted.at(-1).toFixed(1)} ms`,
    );
  }
} finally {
  await browser.close();
  await server.close();
}
