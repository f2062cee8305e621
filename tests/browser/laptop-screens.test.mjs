// Every step of the editor and the dashboard on a laptop screen (1366 × 768, sidebar open) and on a wide one, in
// the light and the dark theme, and the screens around them (the assignment dialog, the party registers, the
// signature library, the settings, the preview at its fitting zoom), over a workspace with many entries and long
// names: screenshots for a person to look at, written under build/screens/ (or $SCREENS_DIR), and checks that what
// a clerk types or reads is whole — nothing scrolls sideways, no number field holds more than it shows, no list cuts
// its chosen entry, no word of a label or button is split or hidden, nothing sticks out of its card, signature
// pictures lie on a light ground, and the A4 sheet fits its pane. Each check waits (up to a deadline) for the screen
// to show what it asserts.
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

// A signature in the drawing pad's navy ink on a transparent ground, as the library stores one.
const navy = "#0f3a96";
const signaturePicture = await (async () => {
  const page = await browser.newPage();
  const url = await page.evaluate((ink) => {
    const canvas = Object.assign(document.createElement("canvas"), { width: 320, height: 110 });
    const g = canvas.getContext("2d");
    Object.assign(g, { strokeStyle: ink, lineWidth: 4, lineCap: "round" });
    g.beginPath();
    g.moveTo(20, 80);
    g.bezierCurveTo(60, 10, 110, 100, 150, 40);
    g.bezierCurveTo(190, 0, 230, 100, 300, 30);
    g.stroke();
    return canvas.toDataURL("image/png");
  }, navy);
  await page.close();
  return url;
})();
const picture = (id, name, roleHint, widthMm = 36) => ({ id, name, roleHint, dataUrl: signaturePicture, widthMm, createdAt: "2026-03-02T08:00:00.000Z" });
seed.signatures = [
  picture("sig1", "Chữ ký Giám đốc Trần Thị Minh Hạnh", "partyA"),
  picture("sig2", "Con dấu Trung tâm Văn hóa – Thông tin tỉnh Tân Lập", "stamp", 34),
  picture("sig3", "Chữ ký Chuyên viên Phạm Văn Bình", "staff"),
  picture("sig4", "Chữ ký Phó Giám đốc Lê Thị Thu Hà", "partyA"),
  picture("sig5", "Chữ ký Giám đốc Công ty Lam Tuyền", "partyB"),
  picture("sig6", "Con dấu Công ty TNHH Truyền thông Sự kiện Lam Tuyền", "stamp", 34),
];
// A dozen contractors: the nine built in and three more.
const firm = (id, name, taxCode, representativeName) => ({
  ...seed.partyBDirectory[0],
  id,
  name,
  shortName: "",
  taxCode,
  representativeName,
  beneficiaryName: name,
  signatureId: undefined,
  stampId: undefined,
});
seed.partyBDirectory.push(
  firm("firm10", "CÔNG TY TNHH IN ẤN VÀ QUẢNG CÁO PHƯƠNG NAM", "4801234567", "Nguyễn Hoàng Phương Nam"),
  firm("firm11", "HỘ KINH DOANH NGUYỄN VĂN AN", "4801234568", "Nguyễn Văn An"),
  firm("firm12", "CÔNG TY CỔ PHẦN TRUYỀN THÔNG VÀ SỰ KIỆN ÁNH DƯƠNG MIỀN TRUNG", "4801234569", "Võ Thị Ánh Dương"),
);
const chosenFirm = seed.partyBDirectory[0];
Object.assign(chosenFirm, { signatureId: "sig5", stampId: "sig6" });
// The client profile's people carry their signatures, and the profile its stamp.
const [profile] = seed.partyAProfiles;
profile.stampId = "sig2";
profile.representatives = profile.representatives.map((r, i) => ({ ...r, signatureId: i === 0 ? "sig1" : "sig4" }));
profile.handoverStaff = profile.handoverStaff.map((s) => ({ ...s, signatureId: "sig3" }));
assert.equal(seed.partyBDirectory.length, 12);
assert.deepEqual(profile.handoverStaff.map((s) => [s.fullName, s.department]), [["Phạm Văn Bình", "Phòng Hành chính – Tổng hợp"]]);
const item = (id, title, quantity, unitPrice, more = {}) => ({ id, title, specs: "", unit: "Gói", quantity, unitPrice, manualAmount: null, note: "", ...more });
Object.assign(full, {
  // The type with the longest name.
  contractType: "visual_video",
  contractNumber: "271/2026/HĐKT-TTVHTT",
  subjectName: "Thiết kế bộ nhận diện thương hiệu và ấn phẩm truyền thông cho Trung tâm Văn hóa Thông tin tỉnh",
  partyA: { ...full.partyA, signatureId: "sig1", stampId: "sig2", handoverReceiverSignatureId: "sig3", departmentHeadSignatureId: "sig4" },
  // Chosen from the directory, then renamed.
  partyB: { ...full.partyB, profileId: chosenFirm.id, name: "CÔNG TY TNHH TRUYỀN THÔNG VÀ SỰ KIỆN ÁNH DƯƠNG MIỀN TRUNG", signatureId: "sig5", stampId: "sig6" },
  showSignatures: true,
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
 * - a box that scrolls sideways: `root`, a box around it or a scrolling box inside it;
 * - a text cut short with an ellipsis;
 * - a one-line field of a person's row (a representative, a member of the handover staff) or of an account line that
 *   hides part of its text;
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

  const formControl = (el) => ["INPUT", "TEXTAREA", "SELECT"].includes(el.tagName);
  const scrollers = [...scope.querySelectorAll("*"), scope].filter((el) => !formControl(el) && ["auto", "scroll"].includes(getComputedStyle(el).overflowX));
  for (let up = scope.parentElement; up; up = up.parentElement) scrollers.push(up);
  for (const box of scrollers) {
    if (box.scrollWidth > box.clientWidth + 1) faults.push(`${box.tagName.toLowerCase()}[${box.dataset.testid ?? ""}] scrolls sideways: ${box.scrollWidth}px in ${box.clientWidth}px`);
  }
  for (const el of scope.querySelectorAll("*")) {
    if (!formControl(el) && seen(el) && getComputedStyle(el).textOverflow === "ellipsis" && el.scrollWidth > el.clientWidth + 1) {
      faults.push(`${name(el)} is cut short`);
    }
  }
  for (const input of scope.querySelectorAll(
    "[data-testid=representatives] input[type=text], [data-testid=handover-staff] input[type=text], [data-testid=account-line] input[type=text]",
  )) {
    if (seen(input) && textWidth(input, input.value) > contentWidth(input) + 0.5) faults.push(`field ${name(input)} cuts "${input.value}"`);
  }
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

/**
 * The boxes on which the signature pictures inside `root` lie (the nearest box around a picture with a background of
 * its own), each marked with data-ground={its index}.
 */
function pictureSurfaces(root) {
  const transparent = (s) => s.backgroundImage === "none" && /^(transparent|rgba\(0, 0, 0, 0\))$/.test(s.backgroundColor);
  return [...document.querySelectorAll(`${root} img[src^="data:image/"]`)]
    .filter((img) => img.getClientRects().length > 0)
    .map((img, index) => {
      let surface = img.parentElement;
      while (surface.parentElement && transparent(getComputedStyle(surface))) surface = surface.parentElement;
      surface.dataset.ground = String(index);
      return { name: img.alt, index };
    });
}

/**
 * The colours of the ground a screenshot of a surface shows (in `page`, which decodes the PNG): those that cover at
 * least a tenth of it, as "#rrggbb" — the thin ink of the pictures covers less. Its edge (rounded corners, a border)
 * is left out.
 */
async function groundColours(page, png) {
  return page.evaluate(
    async (data) => {
      const img = new Image();
      img.src = `data:image/png;base64,${data}`;
      await img.decode();
      const canvas = Object.assign(document.createElement("canvas"), { width: img.width, height: img.height });
      const g = canvas.getContext("2d");
      g.drawImage(img, 0, 0);
      const pixels = g.getImageData(0, 0, img.width, img.height).data;
      const counts = new Map();
      let total = 0;
      for (let y = 4; y < img.height - 4; y++) {
        for (let x = 4; x < img.width - 4; x++) {
          const i = (y * img.width + x) * 4;
          const hex = "#" + [0, 1, 2].map((k) => pixels[i + k].toString(16).padStart(2, "0")).join("");
          counts.set(hex, (counts.get(hex) ?? 0) + 1);
          total++;
        }
      }
      return [...counts].filter(([, n]) => n >= total / 10).map(([hex]) => hex);
    },
    png.toString("base64"),
  );
}

function luminance(hex) {
  const [r, g, b] = [1, 3, 5].map((i) => {
    const v = parseInt(hex.slice(i, i + 2), 16) / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

function contrast(a, b) {
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

/**
 * The signature pictures inside `root` whose ground makes the navy ink stand out less than 3 : 1 (the guidelines'
 * ratio for graphics, which the drawing pad keeps), as texts; the pictures must be there. Taken from the screen.
 */
async function darkGrounds(page, root) {
  await page.waitForFunction((r) => [...document.querySelectorAll(`${r} img[src^="data:image/"]`)].some((img) => img.complete && img.naturalWidth > 0), root);
  const faults = [];
  for (const { name, index } of await page.evaluate(pictureSurfaces, root)) {
    const colours = await groundColours(page, await page.locator(`[data-ground="${index}"]`).screenshot());
    const low = colours.filter((c) => contrast(navy, c) < 3);
    if (colours.length === 0 || low.length > 0) faults.push(`"${name}" lies on ${colours.join(", ")}: ${low.map((c) => contrast(navy, c).toFixed(2)).join(", ")} : 1`);
  }
  return faults;
}

/**
 * The faults `layoutFaults` finds inside `root`, once there are none, else those found when the deadline passes:
 * a screen is read when it has settled (fonts, pictures, the fields that grow with their text), not at a marker.
 */
async function settledFaults(page, root) {
  try {
    await page.waitForFunction((r) => window.layoutFaults(r).length === 0, root, { timeout: 10_000, polling: 100 });
    return [];
  } catch {
    return page.evaluate((r) => window.layoutFaults(r), root);
  }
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
      await page.evaluate(`window.layoutFaults = ${layoutFaults}`);
      assert.equal(await page.evaluate(() => document.documentElement.classList.contains("dark")), theme === "dark");
      const faults = {};
      const note = (where, list) => {
        if (list.length) faults[where] = list;
      };

      await shootScrolled(page, "[data-testid=page-dashboard]", join(dir, "dashboard"));
      note("dashboard", await settledFaults(page, "[data-testid=page-dashboard]"));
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
          note(`${contract === full ? "" : "plain "}step ${label}`, await settledFaults(page, "[data-testid=step-column]"));
        }
      }
      assert.deepEqual(faults, {});
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
}

/** Opens the page in `theme` at `viewport`, with layoutFaults at hand; `dir` is where its screenshots go. */
async function openScreens(theme, name, viewport) {
  const dir = join(screensDir, `${name}-${theme}`);
  await mkdir(dir, { recursive: true });
  const opened = await openPage(browser, server.url, { storage: JSON.stringify({ ...seed, theme }), viewport });
  await opened.page.getByTestId("contract-row").first().waitFor();
  await opened.page.evaluate(`window.layoutFaults = ${layoutFaults}`);
  return { ...opened, dir };
}

/**
 * Where the A4 sheet lies in the preview's desk: its right edge and the desk's visible right edge, how far the desk
 * scrolls sideways, and the zoom shown; `drawn` once the sheet has a page on it.
 */
function sheetInDesk() {
  const desk = document.querySelector("[data-testid=preview-desk]");
  const column = desk.querySelector("[data-testid=sheet-column]");
  const deskBox = desk.getBoundingClientRect();
  return {
    drawn: column.getBoundingClientRect().height > 100,
    sheetLeft: column.getBoundingClientRect().left,
    sheetRight: column.getBoundingClientRect().right,
    deskLeft: deskBox.left,
    deskRight: deskBox.left + desk.clientWidth,
    sideways: desk.scrollWidth - desk.clientWidth,
    zoom: document.querySelector("[data-testid=zoom-reset]").innerText,
  };
}

/** Waits until the drawn sheet lies whole within the desk, which does not scroll sideways; fails with where it lies. */
async function sheetFits(page) {
  const fits = (m) => m.drawn && m.sideways <= 0 && m.sheetLeft >= m.deskLeft - 0.5 && m.sheetRight <= m.deskRight + 0.5;
  try {
    await page.waitForFunction(`(${fits})((${sheetInDesk})())`, null, { timeout: 10_000, polling: 100 });
  } catch {
    assert.fail(`the sheet is not within its pane at the fitting zoom: ${JSON.stringify(await page.evaluate(sheetInDesk))}`);
  }
  return page.evaluate(sheetInDesk);
}

for (const theme of ["light", "dark"]) {
  for (const { name, viewport } of sizes) {
    test(`${name}, ${theme} theme: the preview fits its pane; the assignment dialog, the registers, the library and the settings show whole`, async () => {
      const { page, context, errors, dir } = await openScreens(theme, name, viewport);
      const faults = {};
      const note = (where, list) => {
        if (list.length) faults[where] = list;
      };

      await page.getByTestId("recent-contract").filter({ hasText: full.contractNumber }).click();
      await page.getByTestId("step-button").first().waitFor();
      // "Lưu mẫu" shows its text in a window at least 1,280 px wide, and the six steps still take two rows.
      assert.equal(await page.getByRole("button", { name: "Lưu mẫu" }).innerText(), "Lưu mẫu");
      const rows = await page.getByTestId("step-button").evaluateAll((buttons) => new Set(buttons.map((b) => Math.round(b.getBoundingClientRect().top))).size);
      assert.ok(rows <= 2, `the step buttons take ${rows} rows`);

      // The preview opens at the zoom that fits the sheet into the pane: the usual 76 % where there is room.
      const fitted = await sheetFits(page);
      if (viewport.width >= 1920) assert.equal(fitted.zoom, "76%");
      await page.screenshot({ path: join(dir, "preview-fit.png") });
      // Zoomed in, it is wider than the pane; the percentage brings it back to the fitting zoom.
      for (let i = 0; i < 5; i++) await page.getByRole("button", { name: "Phóng to" }).click();
      await page.waitForFunction(`(${sheetInDesk})().sideways > 0`);
      await page.getByTestId("zoom-reset").click();
      assert.equal((await sheetFits(page)).zoom, fitted.zoom);

      await page.getByRole("button", { name: "Gắn ký/dấu" }).click();
      const dialog = "[data-testid=signature-assign-dialog]";
      await page.locator(dialog).waitFor();
      note("assignment dialog", await settledFaults(page, dialog));
      note("assignment dialog's pictures", await darkGrounds(page, dialog));
      await shootScrolled(page, `${dialog} .overflow-y-auto`, join(dir, "assign"));
      await page.locator(dialog).getByRole("button", { name: "Đóng", exact: true }).click();

      await page.getByTestId("nav-parties").click();
      await page.getByTestId("profile-form").waitFor();
      note("client profile", await settledFaults(page, "[data-testid=page-parties]"));
      await shootScrolled(page, "[data-testid=page-parties]", join(dir, "parties-a"));
      await page.getByRole("tab", { name: /^Danh bạ Bên B/ }).click();
      await page.getByTestId("entry-form").waitFor();
      note("contractor directory", await settledFaults(page, "[data-testid=page-parties]"));
      await shootScrolled(page, "[data-testid=page-parties]", join(dir, "parties-b"));

      await page.getByTestId("nav-signatures").click();
      const library = "[data-testid=signatures-page]";
      await page.getByTestId("signature-card").first().waitFor();
      // A picture chosen for the library shows its clean-up on the same ground.
      const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.getByRole("button", { name: /^Bấm để chọn ảnh chữ ký/ }).click()]);
      await chooser.setFiles({ name: "chu-ky-giam-doc.png", mimeType: "image/png", buffer: Buffer.from(signaturePicture.split(",")[1], "base64") });
      await page.getByAltText("Xem trước chữ ký").waitFor();
      note("library", await settledFaults(page, library));
      note("library's pictures", await darkGrounds(page, library));
      await shootScrolled(page, "main", join(dir, "library"));

      await page.getByTestId("nav-settings").click();
      await page.getByTestId("page-settings").waitFor();
      note("settings", await settledFaults(page, "[data-testid=page-settings]"));
      await shootScrolled(page, "main", join(dir, "settings"));

      assert.deepEqual(faults, {});
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
}
