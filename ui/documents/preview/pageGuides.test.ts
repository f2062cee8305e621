import { pageEnds, type SheetPiece } from "./pageGuides";

// Pages of 100 pixels of text, the first starting at 0.
const frame = { firstTop: 0, height: 100 };
/** Rows of the given heights one under the other from `top`, none kept. */
const rows = (top: number, ...heights: number[]): SheetPiece[] => {
  let y = top;
  return heights.map((h) => ({ top: y, bottom: (y += h) }));
};
const kept = (p: SheetPiece): SheetPiece => ({ ...p, keepNext: true });

describe("where the printed pages of a sheet end", () => {
  test.each<[string, SheetPiece[], number[]]>([
    ["everything fits on one page", rows(0, 30, 30, 40), []],
    ["a row that does not fit starts the next page", rows(0, 30, 30, 30, 30), [90]],
    ["pieces of many pages", rows(0, ...Array<number>(10).fill(30)), [90, 180, 270]],
    // A heading at the foot of a page goes over with the row it introduces.
    ["a heading stays with what it heads", [...rows(0, 30, 30), kept({ top: 60, bottom: 70 }), { top: 70, bottom: 110 }], [60]],
    [
      "the text a signature grid closes goes over with it",
      [...rows(0, 30, 30), kept({ top: 62, bottom: 80, lines: 2 }), { top: 84, bottom: 130 }],
      [62],
    ],
    [
      "a long closing paragraph: its last two lines go with the grid",
      [...rows(0, 30), kept({ top: 30, bottom: 90, lines: 6 }), { top: 90, bottom: 130 }],
      [70],
    ],
    ["a chain of kept pieces that fills the page from its top is cut where the page ends", rows(0, 10, 10, 10).map(kept).concat(rows(30, 90)), [30]],
    [
      "a chain that would take everything from the page's top is cut",
      [kept({ top: 0, bottom: 60 }), kept({ top: 60, bottom: 90 }), { top: 90, bottom: 120 }],
      [90],
    ],
    ["a paragraph parts between its lines", [...rows(0, 50), { top: 50, bottom: 150, lines: 10 }], [100]],
    ["two lines at least stay at the foot of a page", [...rows(0, 85), { top: 85, bottom: 125, lines: 4 }], [85]],
    ["two lines at least go to the next page", [...rows(0, 40), { top: 40, bottom: 110, lines: 7 }], [90]],
    ["of a paragraph of three lines, two stay and one goes rather than none", [...rows(0, 75), { top: 75, bottom: 105, lines: 3 }], [95]],
    ["a picture never parts", [...rows(0, 50), { top: 50, bottom: 150 }], [50]],
    ["a page break starts a page whatever room is left", [...rows(0, 20), { top: 30, bottom: 40, breakBefore: true }], [30]],
    ["a piece higher than a page is cut at each page's end", rows(0, 250), [100, 200]],
    ["a piece that ends a fraction of a pixel below the page still fits", rows(0, 50, 50.4, 10), [100.4]],
  ])("%s", (_, pieces, ends) => {
    expect(pageEnds(pieces, frame)).toEqual(ends);
  });

  test("each page is as high as the text area and starts where the one before ended", () => {
    // The first page's text starts at 20 and ends by 120; the heading at 100 goes over with its row, so the second
    // page starts at 100 and holds what ends by 200: the row from 160 starts the third.
    const pieces = [...rows(20, 40, 40), kept({ top: 100, bottom: 110 }), ...rows(110, 50, 50, 50)];
    expect(pageEnds(pieces, { firstTop: 20, height: 100 })).toEqual([100, 160]);
  });
});
