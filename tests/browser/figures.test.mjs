// The sheets' tables in chromium hold every figure and every heading word on one line: a contract with unit prices
// of eight to ten digits, a quantity of 9,999 and totals of twelve digits, the note column shown, in every document
// that has a table of figures. A word broken inside by a narrow column lies on two lines: its range has boxes at two
// heights.
import { test } from "node:test";
import assert from "node:assert/strict";
import { browserForFile } from "./harness.mjs";
import { servePreviewPage } from "./preview-page.mjs";

const { server, browser } = await browserForFile(servePreviewPage);

/** Shows the large-figure contract's documents of the given kinds; returns the page. */
async function showLargeFigures(kinds, { settings = {}, showNote = true, viewport = { width: 1000, height: 1200 } } = {}) {
  const page = await browser.newPage({ viewport });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(server.url);
  await page.waitForSelector(".a4-doc-sheet");
  await page.evaluate(
    ({ kinds, settings, showNote }) => {
      const base = window.__preview.newContract("event_media");
      const line = (id, title, unit, quantity, unitPrice, note = "") => ({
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
      const contract = {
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
      window.__preview.show({ contract, kinds, settings: { ...window.__previewDefaults, ...settings } });
    },
    { kinds, settings, showNote },
  );
  await page.waitForFunction(() => window.__preview.settled());
  return { page, errors };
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
