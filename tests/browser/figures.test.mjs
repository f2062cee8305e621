// The sheets' tables in chromium hold every figure and every heading word on one line: a contract with unit prices
// of eight to ten digits, a quantity of 9,999 and totals of twelve digits, the note column shown, in every document
// that has a table of figures. A word broken inside by a narrow column lies on two lines: its range has boxes at two
// heights. Quantities typed with decimals stand as typed beside their amounts, and an event schedule whose stored
// column shares are damaged keeps every column.
import { test } from "node:test";
import assert from "node:assert/strict";
import { browserForFile } from "./harness.mjs";
import { servePreviewPage } from "./preview-page.mjs";

const { server, browser } = await browserForFile(servePreviewPage);

/**
 * Shows the documents of the given kinds of the contract that `build` makes in the page (it is handed `arg`);
 * returns the page.
 */
async function showContract(kinds, build, arg, { settings = {}, viewport = { width: 1000, height: 1200 } } = {}) {
  const page = await browser.newPage({ viewport });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(server.url);
  await page.waitForSelector(".a4-doc-sheet");
  // A priced item row of a contract, for `build`.
  await page.evaluate(() => {
    window.__pricedLine = (base, id, title, unit, quantity, unitPrice, note = "") => ({
      ...base.items.find((i) => !i.isGroupHeader),
      id,
      title,
      specs: "",
      unit,
      quantity,
      unitPrice,
      note,
      manualAmount: null,
      hideQuantityPrice: false,
    });
  });
  const contract = await page.evaluate(build, arg);
  await page.evaluate(
    ({ contract, kinds, settings }) => window.__preview.show({ contract, kinds, settings: { ...window.__previewDefaults, ...settings } }),
    { contract, kinds, settings },
  );
  await page.waitForFunction(() => window.__preview.settled());
  return { page, errors };
}

/** Shows the large-figure contract's documents of the given kinds; returns the page. */
function showLargeFigures(kinds, { showNote = true, ...options } = {}) {
  return showContract(
    kinds,
    (showNote) => {
      const base = window.__preview.newContract("event_media");
      const line = (...args) => window.__pricedLine(base, ...args);
      const group = (id, title) => ({ id, isGroupHeader: true, groupRoman: "", title, specs: "", unit: "", quantity: 0, unitPrice: 0 });
      const items = [
        group("g1", "THIẾT BỊ"),
        line("a", "Máy chiếu", "Bộ", 6, 18_500_000, "Khuyến mãi"),
        line("b", "Màn hình LED ngoài trời", "Tấm", 12, 125_000_000),
        line("c", "Hệ thống âm thanh hội trường", "Hệ thống", 3, 1_250_000_000),
        group("g2", "ẤN PHẨM"),
        line("d", "Sách ảnh", "Cuốn", 9_999, 12_345_678),
        line("e", "Tờ gấp", "Tờ", 1_500, 2_450_000),
      ];
      const priced = items.filter((i) => !i.isGroupHeader);
      return {
        ...base,
        items,
        itemColumns: { ...base.itemColumns, showNote },
        vatMode: "excluded_added",
        vatRate: 8,
        useMultiPhase: false,
        useRomanGroups: false,
        competitiveQuotes: (base.competitiveQuotes ?? []).map((q) => ({
          ...q,
          itemUnitPrices: Object.fromEntries(priced.map((i) => [i.id, Math.round(i.unitPrice * 1.05)])),
        })),
        paymentAdvance: { ...base.paymentAdvance, previousAdvanceRemaining: 1_234_567_890, currentAdvanceAmount: 9_876_543_210 },
      };
    },
    showNote,
    options,
  );
}

/**
 * Every word of every cell of the sheets' ruled tables that holds a digit, and every word of their headings, with
 * the number of heights its boxes lie at (1: on one line).
 */
function wordLines(page) {
  return page.$$eval(".a4-doc-sheet .doc-table", (tables) => {
    const out = [];
    for (const table of tables) {
      for (const cell of table.querySelectorAll("td, th")) {
        const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          for (const m of node.data.matchAll(/\S+/g)) {
            if (cell.tagName !== "TH" && !/\d/.test(m[0])) continue;
            const range = document.createRange();
            range.setStart(node, m.index);
            range.setEnd(node, m.index + m[0].length);
            const tops = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
            out.push({ kind: table.closest(".a4-doc-sheet").dataset.docKind, word: m[0], lines: tops.size });
          }
        }
      }
    }
    return out;
  });
}

const kinds = ["contract", "acceptance", "liquidation", "handover", "quote_main", "quotes_competitive", "payment_advance", "payment_proposal"];

test("every figure and heading word of the sheets' tables stands on one line, with and without the note column", async () => {
  for (const showNote of [true, false]) {
    const { page, errors } = await showLargeFigures(kinds, { showNote });
    const words = await wordLines(page);
    for (const kind of kinds) assert.ok(words.some((w) => w.kind === kind), `no table words on the ${kind} sheet`);
    for (const wanted of ["1.250.000.000", "123.444.434.322", "9.999", "STT", "lượng", "tiền"]) {
      assert.ok(words.some((w) => w.word === wanted), `no ${wanted} in the tables`);
    }
    assert.deepEqual(
      words.filter((w) => w.lines !== 1),
      [],
      `words on two lines with the note column ${showNote ? "shown" : "hidden"}`,
    );
    assert.deepEqual(errors, []);
    await page.close();
  }
});

test("at the largest text size the settings offer, between wide margins, as at the defaults", async () => {
  const { page, errors } = await showLargeFigures(["contract", "quote_main"], {
    settings: { fontSizePt: 14, marginLeftMm: 35, marginRightMm: 20 },
  });
  const words = await wordLines(page);
  assert.ok(words.length > 40);
  assert.deepEqual(words.filter((w) => w.lines !== 1), []);
  assert.deepEqual(errors, []);
  await page.close();
});

/** A contract of quantities typed with decimals, whose event schedule's second column holds the stored share `share`. */
function showFractional(kinds, share) {
  return showContract(
    kinds,
    (share) => {
      const base = window.__preview.newContract("event_media");
      const line = (...args) => window.__pricedLine(base, ...args);
      const items = [
        line("a", "Thảm trải sàn sân khấu", "m²", 38.4, 145_000),
        line("b", "Thuê sân khấu ngoài trời", "Ngày", 2.5, 3_500_000),
        line("c", "Băng rôn", "Mét", 1_500.5, 12_000),
      ];
      const column = (id, label, widthPercent) => ({ id, label, widthPercent });
      const row = (id, content, timeText, location, extra) => ({ id, content, timeText, location, extraCells: { scol_x: extra } });
      return {
        ...base,
        items,
        useMultiPhase: false,
        useRomanGroups: false,
        competitiveQuotes: (base.competitiveQuotes ?? []).map((q) => ({ ...q, itemUnitPrices: Object.fromEntries(items.map((i) => [i.id, i.unitPrice])) })),
        useEventSchedule: true,
        eventScheduleColumns: [column("content", "Nội dung", 44), column("timeText", "Thời gian", share), column("location", "Địa điểm", 22), column("scol_x", "Phụ trách", 18)],
        eventScheduleRows: [row("r1", "Đón khách", "08h00", "Sân khấu chính", "Ban tổ chức"), row("r2", "Biểu diễn", "09h00 – 11h00", "Quảng trường", "")],
      };
    },
    share,
  );
}

/** The texts of the rows of the sheets' ruled tables, cells joined by " | ", with the kind of their sheet. */
function tableRows(page) {
  return page.$$eval(".a4-doc-sheet .doc-table tr", (rows) =>
    rows.map((tr) => ({
      kind: tr.closest(".a4-doc-sheet").dataset.docKind,
      text: [...tr.children].map((cell) => cell.textContent.trim()).join(" | "),
    })),
  );
}

/** The header widths of the sheet's schedule and every word of its cells with the number of heights its boxes lie at. */
function scheduleWords(page) {
  return page.$$eval(".a4-doc-sheet .doc-table", (tables) => {
    const table = tables.find((t) => t.querySelector("tr")?.textContent.includes("Phụ trách"));
    const cells = [...table.querySelectorAll("tr")].map((tr) => [...tr.children]);
    const words = [];
    for (const cell of cells.flat()) {
      const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        for (const m of node.data.matchAll(/\S+/g)) {
          const range = document.createRange();
          range.setStart(node, m.index);
          range.setEnd(node, m.index + m[0].length);
          words.push({ word: m[0], lines: new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top))).size });
        }
      }
    }
    return { widths: cells[0].map((cell) => cell.getBoundingClientRect().width), words };
  });
}

test("quantities typed with decimals stand as typed beside their amounts; a schedule share of 1e9 hides no column", async () => {
  const listing = ["contract", "acceptance", "liquidation", "handover", "quote_main", "quotes_competitive"];
  const { page, errors } = await showFractional(listing, 1e9);
  const rows = await tableRows(page);
  const priced = [
    ["38,4", "145.000", "5.568.000"],
    ["2,5", "3.500.000", "8.750.000"],
    ["1.500,5", "12.000", "18.006.000"],
  ];
  for (const kind of listing) {
    for (const figures of priced) {
      // The handover lists quantities without prices.
      const wanted = kind === "handover" ? figures.slice(0, 1) : figures;
      const found = rows.find((r) => r.kind === kind && wanted.every((f) => r.text.split(" | ").includes(f)));
      assert.ok(found, `no row of ${wanted.join(", ")} on the ${kind} sheet`);
    }
  }
  assert.deepEqual((await wordLines(page)).filter((w) => w.lines !== 1), []);

  const schedule = await scheduleWords(page);
  assert.equal(schedule.widths.length, 5);
  assert.ok(schedule.widths.every((w) => w > 30), `column widths ${schedule.widths}`);
  assert.deepEqual(schedule.words.filter((w) => w.lines !== 1), []);
  for (const word of ["Nội", "Thời", "Địa", "Phụ", "Đón", "08h00", "chính", "Quảng", "Ban"]) {
    assert.ok(schedule.words.some((w) => w.word === word), `no ${word} in the schedule`);
  }
  assert.deepEqual(errors, []);
  await page.close();
});
