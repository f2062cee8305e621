import { join } from "node:path";
import { contractTotals } from "../calc";
import { defaultSettings } from "../model";
import { buildItemsTable, itemTableColumns } from "./blocks";
import { cellRoomTwips, decodeWidths, fitColumns, neededTwips, textWidthEm } from "./fit";
import { encodedWidths, metricRanges, unitsPerEm } from "./fontMetrics";
import { createDocKit } from "./kit";
import type { Table } from "./tree";
import { largeFiguresContract } from "../test/documents/fixtures";
import { defaultFontDir, rangeWidths } from "../../scripts/font-metrics.mjs";

const kit = createDocKit(defaultSettings);
/** Twips the Word file's table text (13 pt at the default settings) needs for a text on one line. */
const need = (text: string, bold = false) => neededTwips(textWidthEm(text, bold), 26);

describe("measuring text in the document face", () => {
  test.each<[string, string, boolean, number]>([
    ["a digit is half an em", "0", false, 0.5],
    ["a bold digit too", "9", true, 0.5],
    ["a dotted ten-digit figure", "1.250.000.000", false, 10 * 0.5 + 3 * 0.25],
    ["a character the table lacks counts as a whole em", "中", false, 1],
  ])("%s", (_, text, bold, em) => {
    expect(textWidthEm(text, bold)).toBeCloseTo(em, 3);
  });

  test("bold letters are wider, and text that is not composed measures as composed", () => {
    expect(textWidthEm("lượng", true)).toBeGreaterThan(textWidthEm("lượng"));
    expect(textWidthEm("lượng".normalize("NFD"), true)).toBeCloseTo(textWidthEm("lượng", true), 6);
  });

  test("the committed table is the installed face's", () => {
    for (const [face, file] of [
      ["regular", "LiberationSerif-Regular.ttf"],
      ["bold", "LiberationSerif-Bold.ttf"],
    ] as const) {
      const read = rangeWidths(join(defaultFontDir, file));
      expect(read.unitsPerEm).toBe(unitsPerEm);
      expect(decodeWidths(encodedWidths[face])).toEqual(read.ranges);
      expect(read.ranges.map((r) => r.length)).toEqual(metricRanges.map(([first, last]) => last - first + 1));
    }
  });
});

describe("fitting columns to their texts", () => {
  const figure = "1.250.000.000";

  test.each<[string, number[], Parameters<typeof fitColumns>[3], (out: number[]) => void]>([
    [
      "texts that fit keep the given widths exactly",
      [1000, 6000, 2354],
      [{ heading: "STT", cells: [{ text: "12" }] }, undefined, { heading: "Thành tiền", cells: [{ text: "7.000.000", bold: true }] }],
      (out) => expect(out).toEqual([1000, 6000, 2354]),
    ],
    [
      "a figure wider than its column widens it, the content column gives the room",
      [1000, 6000, 1276],
      [undefined, undefined, { cells: [{ text: figure }] }],
      (out) => expect(out).toEqual([1000, 6000 - (need(figure) - 1276), need(figure)]),
    ],
    [
      "a heading word is measured bold",
      [need("lượng"), 6000, 1000],
      [{ heading: "Số lượng", cells: [] }, undefined, undefined],
      (out) => expect(out[0]).toBe(need("lượng", true)),
    ],
    [
      "a word without digits gets the room the figures leave; the content keeps 15 % of the table",
      [500, 5000, 500, 500],
      [
        { cells: [{ text: "Khuyến_mãi_trọn_gói_cả_năm" }] },
        undefined,
        { cells: [{ text: figure }] },
        { cells: [{ text: "123.444.434.322", bold: true }] },
      ],
      (out) => {
        expect(out.slice(2)).toEqual([need(figure), need("123.444.434.322", true)]);
        expect(out[0]).toBeLessThan(need("Khuyến_mãi_trọn_gói_cả_năm"));
        expect(out[1] - Math.ceil(6500 * 0.15)).toBeGreaterThanOrEqual(0);
        expect(out[1] - Math.ceil(6500 * 0.15)).toBeLessThanOrEqual(1);
      },
    ],
    [
      "figures that need more than the content can give share what it gives, in proportion",
      [500, 1000, 500, 500],
      [undefined, undefined, { cells: [{ text: figure }] }, { cells: [{ text: figure }] }],
      // 15 % of 2500 stays with the content; the 625 twips above it go half and half.
      (out) => expect(out).toEqual([500, 2500 - 500 - 2 * 812, 812, 812]),
    ],
    [
      "a content column given less than 15 % of the table gets that much, the others giving in proportion",
      [1000, 0, 9000],
      [undefined, undefined, undefined],
      (out) => {
        expect(out[1]).toBeGreaterThanOrEqual(1500);
        expect(out[1]).toBeLessThanOrEqual(1502);
        expect(out[2] / out[0]).toBeCloseTo(9, 1);
      },
    ],
  ])("%s", (_, widths, columns, check) => {
    const out = fitColumns(kit, widths, 1, columns);
    expect(out.reduce((s, w) => s + w, 0)).toBe(widths.reduce((s, w) => s + w, 0));
    check(out);
  });

  test("a cell's room is the wider of the Word margins and the sheet's spacing, with the rule", () => {
    expect(cellRoomTwips).toBe(215);
    expect(need("")).toBe(Math.ceil(20 + 215));
  });
});

describe("the item table of large figures", () => {
  const contract = largeFiguresContract();
  const build = (target: "word" | "preview") => {
    const table = buildItemsTable(contract, contractTotals(contract), createDocKit(defaultSettings, target), true).find(
      (b): b is Table => b.kind === "table",
    )!;
    return { widths: table.columnWidths, part: itemTableColumns(contract, kit.contentWidthTwips, true, target).map((c) => c.width) };
  };
  // The widest text of each column beside the content: a heading word in bold, a figure (totals in bold), a word.
  const widest = [need("STT", true), need("thống"), need("lượng", true), need("1.250.000.000"), need("143.078.869.068", true), need("Khuyến")];
  const beside = [0, 2, 3, 4, 5, 6];

  test.each(["word", "preview"] as const)("%s: each column beside the content as wide as its widest text, or the part's width when wider", (target) => {
    const { widths, part } = build(target);
    expect(beside.map((i) => widths[i])).toEqual(beside.map((i, k) => Math.max(part[i], widest[k])));
    expect(widths.reduce((s, w) => s + w, 0)).toBe(part.reduce((s, w) => s + w, 0));
  });

  test("the columns the figures widen are the same in the Word file and on the sheet", () => {
    const [word, sheet] = [build("word").widths, build("preview").widths];
    expect([0, 3, 4, 5, 6].map((i) => sheet[i])).toEqual([0, 3, 4, 5, 6].map((i) => word[i]));
  });
});
