// Every step of the editor and the dashboard on a laptop screen (1366 × 768, sidebar open) and on a wide one, in
// the light and the dark theme: screenshots for a person to look at, written under build/screens/ (or
// $SCREENS_DIR), and checks that what a clerk types or reads is whole — no number field holds more than it shows,
// no word of a label or button is split or hidden, and nothing sticks out of its card.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { browserForFileWithWorkspace, openPage } from "./harness.mjs";

const screensDir = process.env.SCREENS_DIR ?? fileURLToPath(new URL("../../build/screens/", import.meta.url));

// A 2 × 2 PNG.
const png =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR42mP8z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==";

const { server, browser, workspace: seed } = await browserForFileWithWorkspace(2);
const [full, plain] = seed.contracts;
const item = (id, title, quantity, unitPrice, more = {}) => ({ id, title, specs: "", unit: "Gói", quantity, unitPrice, manualAmount: null, note: "", ...more });
Object.assign(full, {
  // The type with the longest name.
  contractType: "visual_video",
  contractNumber: "271/2026/HĐKT-TTVHTT",
  subjectName: "Thiết kế bộ nhận diện thương hiệu và ấn phẩm truyền thông cho Trung tâm Văn hóa Thông tin tỉnh",
  partyB: { ...full.partyB, name: "CÔNG TY TNHH TRUYỀN THÔNG VÀ SỰ KIỆN ÁNH DƯƠNG MIỀN TRUNG" },
  items: [
    { id: "g1", isGroupHeader: true, groupRoman: "I", title: "THIẾT KẾ NHẬN DIỆN", specs: "", unit: "", quantity: 0, unitPrice: 0 },
    // The test types an eight-digit quantity into the first and a ten-digit price into the second.
    item("i1", "In tờ rơi khổ A5 hai mặt", 1, 1_000),
    item("i2", "Thiết kế và sản xuất hệ thống biển hiệu ngoài trời", 2, 1_000_000, { note: "Giao tại kho" }),
    item("i3", "Trọn gói truyền thông", 1, 0, { manualAmount: 9_876_543_210 }),
  ],
  itemColumns: { ...(full.itemColumns ?? {}), showNote: true },
  vatMode: "excluded_added",
  vatRate: 10,
  useSplitAccounts: true,
  accountSplits: [
    { id: "sp1", accountNumber: "9527.2.1234567", bankName: "Kho bạc Nhà nước tỉnh", amount: 1_000_000_000 },
    { id: "sp2", accountNumber: "", bankName: "", amount: 2_345_678_901 },
  ],
  useEventSchedule: true,
  eventScheduleRows: [{ id: "sch1", content: "Khai mạc", timeText: "8h00", location: "Hội trường", extraCells: {} }],
  useMultiPhase: true,
  phases: [
    {
      id: "ph1",
      phaseTitle: "Giai đoạn 1: Thiết kế",
      dateRange: "",
      summary: "",
      deliverables: "",
      handoverDate: "2026-03-09",
      handoverEmail: "",
      handoverLinks: [],
    },
  ],
  useScriptAnnex: true,
  scriptRows: [{ id: "scr1", voice: "", displayText: "" }],
  useNegotiationBasis: true,
  useAwardDecisionBasis: true,
});
// The second set keeps no image, so its items step offers "Tải ảnh"; the first shows an image and its caption.
full.designImageDataUrl = png;
plain.contractNumber = "02/2026/HĐKT";

const sizes = [
  { name: "1366x768", viewport: { width: 1366, height: 768 } },
  { name: "1920x1080", viewport: { width: 1920, height: 1080 } },
];
const steps = ["1. Chung & Ngày", "2. Căn cứ", "3. Bên A & B", "4. Hạng mục & Giá", "5. Điều khoản", "6. BG & Thanh toán"];

/**
 * What reads wrong inside `root` (a selector), as a list of texts naming each place:
 * - a number field whose text is wider than the field, or an amount shown wider than its box;
 * - a drop-down list whose chosen entry is wider than the list shows;
 * - an empty one-line field whose example text is cut, a text box that hides lines of its text;
 * - a word of a button or label wider than its box (so cut), or broken over two lines;
 * - a button or label of at most two words laid on more than one line;
 * - an element that sticks out of its card.
 */
function layoutFaults(root) {
  const faults = [];
  const scope = document.querySelector(root);
  const seen = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== "hidden";
  const name = (el) =>
    `${el.tagName.toLowerCase()} "${(el.getAttribute("aria-label") || el.labels?.[0]?.innerText || el.innerText || el.placeholder || "").trim().slice(0, 60)}"`;
  const canvas = document.createElement("canvas").getContext("2d");
  const textWidth = (el, text) => {
    const s = getComputedStyle(el);
    canvas.font = `${s.fontStyle} ${s.fontWeight} ${s.fontSize} ${s.fontFamily}`;
    return canvas.measureText(text).width;
  };
  const contentWidth = (el) => {
    const s = getComputedStyle(el);
    return el.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight);
  };

  for (const input of scope.querySelectorAll("input[type=number]")) {
    if (seen(input) && input.scrollWidth > input.clientWidth) faults.push(`number field ${name(input)} holds ${input.value} in ${input.clientWidth}px, needs ${input.scrollWidth}px`);
  }
  for (const out of scope.querySelectorAll("output")) {
    if (seen(out) && out.scrollWidth > out.clientWidth) faults.push(`amount ${name(out)} wider than its box`);
  }
  for (const box of scope.querySelectorAll("textarea")) {
    if (seen(box) && box.scrollHeight > box.clientHeight + 1) faults.push(`text box ${name(box)} hides lines of its text`);
  }
  for (const select of scope.querySelectorAll("select")) {
    const chosen = select.selectedOptions[0]?.text ?? "";
    if (seen(select) && textWidth(select, chosen) > contentWidth(select) + 0.5) faults.push(`list ${name(select)} cuts "${chosen}"`);
  }
  for (const input of scope.querySelectorAll("input[type=text]:placeholder-shown, input:not([type]):placeholder-shown")) {
    if (seen(input) && textWidth(input, input.placeholder) > contentWidth(input) + 0.5) faults.push(`field ${name(input)} cuts its example text`);
  }
  // Words of buttons and labels: each on one line and inside its box.
  const words = scope.querySelectorAll("button, label, h2, h3, h4, th, [data-testid=item-stt]");
  for (const el of words) {
    if (!seen(el)) continue;
    const box = el.getBoundingClientRect();
    const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    const lines = new Set();
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const text = node.textContent;
      for (const m of text.matchAll(/\S+/g)) {
        const range = document.createRange();
        range.setStart(node, m.index);
        range.setEnd(node, m.index + m[0].length);
        const rects = [...range.getClientRects()].filter((r) => r.width > 0);
        if (new Set(rects.map((r) => Math.round(r.top))).size > 1) faults.push(`${name(el)} breaks the word "${m[0]}"`);
        for (const r of rects) {
          lines.add(Math.round(r.top));
          if (r.left < box.left - 0.5 || r.right > box.right + 0.5) faults.push(`${name(el)}: "${m[0]}" sticks out`);
        }
      }
    }
    const wordCount = (el.innerText.match(/\S+/g) ?? []).length;
    if (el.tagName === "BUTTON" && wordCount <= 2 && lines.size > 1) faults.push(`${name(el)} lies on ${lines.size} lines`);
  }
  // Cards: step sections, item and group cards, the rows of lists, the dashboard's cards.
  const cards = scope.querySelectorAll("section, [data-testid$=-card], [data-testid$=-row]:not(tr), [data-testid=column-panel]");
  for (const card of cards) {
    if (!seen(card)) continue;
    const box = card.getBoundingClientRect();
    for (const el of card.querySelectorAll("*")) {
      if (!seen(el) || el.closest("svg") !== null && el.tagName !== "svg") continue;
      // A child inside a scrolling box of the card is the box's to show.
      let clipped = false;
      for (let up = el.parentElement; up && up !== card; up = up.parentElement) {
        const o = getComputedStyle(up).overflowX;
        if (o !== "visible") clipped = true;
      }
      if (clipped) continue;
      const r = el.getBoundingClientRect();
      if (r.width === 0 && r.height === 0) continue;
      if (r.right > box.right + 0.5 || r.left < box.left - 0.5) {
        faults.push(`${name(el)} sticks out of ${card.tagName.toLowerCase()}[${card.dataset.testid ?? ""}] by ${Math.round(Math.max(r.right - box.right, box.left - r.left))}px`);
      }
    }
  }
  return [...new Set(faults)];
}

/** On how many lines the text of `el` lies. */
function linesOf(el) {
  const tops = new Set();
  const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const range = document.createRange();
    range.selectNodeContents(node);
    for (const r of range.getClientRects()) if (r.width > 0) tops.add(Math.round(r.top));
  }
  return tops.size;
}

/** Screenshots of the scrolling box `selector` from top to bottom, one screen at a time: `stem`-1.png, -2.png, … */
async function shootScrolled(page, selector, stem) {
  const height = await page.evaluate((s) => document.querySelector(s).clientHeight, selector);
  const total = await page.evaluate((s) => document.querySelector(s).scrollHeight, selector);
  let n = 0;
  for (let top = 0; n === 0 || top < total; top += Math.max(200, height - 80)) {
    await page.evaluate(([s, y]) => (document.querySelector(s).scrollTop = y), [selector, top]);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await page.screenshot({ path: `${stem}-${++n}.png` });
    if (n >= 12) break;
  }
  await page.evaluate((s) => (document.querySelector(s).scrollTop = 0), selector);
}

for (const theme of ["light", "dark"]) {
  for (const { name, viewport } of sizes) {
    test(`${name}, ${theme} theme: the dashboard and every step show their figures and words whole`, async () => {
      const dir = join(screensDir, `${name}-${theme}`);
      await mkdir(dir, { recursive: true });
      const { page, context, errors } = await openPage(browser, server.url, {
        storage: JSON.stringify({ ...seed, theme }),
        viewport,
      });
      await page.getByTestId("contract-row").first().waitFor();
      assert.equal(await page.evaluate(() => document.documentElement.classList.contains("dark")), theme === "dark");
      const faults = {};
      const note = (where, list) => {
        if (list.length) faults[where] = list;
      };

      await shootScrolled(page, "[data-testid=page-dashboard]", join(dir, "dashboard"));
      note("dashboard", await page.evaluate(layoutFaults, "[data-testid=page-dashboard]"));
      // Each row's "Mở sửa" lies on one line.
      const openButtons = await page.getByRole("button", { name: /^Mở sửa/ }).all();
      assert.deepEqual(await Promise.all(openButtons.map((b) => b.evaluate(linesOf))), [1, 1]);

      for (const contract of [full, plain]) {
        await page.getByTestId("recent-contract").filter({ hasText: contract.contractNumber }).click();
        for (const [i, label] of steps.entries()) {
          if (contract === plain && label !== "4. Hạng mục & Giá") continue;
          await page.getByTestId("step-button").filter({ hasText: label }).click();
          await page.getByTestId("step-body").waitFor();
          if (label === "4. Hạng mục & Giá") {
            await page.getByRole("button", { name: "Thêm hạng mục" }).waitFor();
            if (contract === full) {
              // Typed as a clerk types: an eight-digit quantity and a ten-digit price.
              const cards = page.getByTestId("item-card");
              await cards.nth(0).getByLabel("Số lượng", { exact: true }).fill("");
              await cards.nth(0).getByLabel("Số lượng", { exact: true }).pressSequentially("12345678");
              await cards.nth(1).getByLabel("Đơn giá (VNĐ)").fill("");
              await cards.nth(1).getByLabel("Đơn giá (VNĐ)").pressSequentially("2500000000");
              assert.equal(await cards.nth(0).getByTestId("item-amount").innerText(), "12.345.678.000");
              assert.equal(await cards.nth(1).getByTestId("item-amount").innerText(), "5.000.000.000");
            } else {
              const upload = page.getByRole("button", { name: "Tải ảnh" });
              assert.equal(await upload.evaluate(linesOf), 1);
            }
          }
          const stem = join(dir, `${contract === full ? "" : "plain-"}step-${i + 1}`);
          await shootScrolled(page, "[data-testid=step-body]", stem);
          note(`${contract === full ? "" : "plain "}step ${label}`, await page.evaluate(layoutFaults, "[data-testid=step-column]"));
        }
      }
      assert.deepEqual(faults, {});
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
}
