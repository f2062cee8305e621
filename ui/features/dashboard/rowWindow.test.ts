import { overscanPx, rowWindow, wholeListRows } from "./rowWindow";

describe("the rows of a long list that are drawn", () => {
  it.each([
    // count, top of the body in the visible part, visible height, row height → start, end
    [wholeListRows, -50_000, 800, 60, 0, wholeListRows],
    [0, 0, 800, 60, 0, 0],
    // The body below the top: rows from the first to beyond the visible part and the overscan, in steps of 20.
    [1000, 300, 800, 60, 0, 40],
    // Scrolled to the middle: the visible rows 500 to 513 with 15 rows of overscan on each side, widened to steps.
    [1000, -30_000, 800, 60, 480, 540],
    // Scrolled to the end: never past the last row.
    [1000, -59_500, 800, 60, 960, 1000],
    // Far below the list (the body measured after a shrink): an empty range at the end, not a negative one.
    [1000, -200_000, 800, 60, 1000, 1000],
    // A row height not yet known counts as one pixel rather than dividing by zero.
    [1000, 0, 10, 0, 0, 920],
  ])("%i rows, body at %i, %i visible, rows of %i → %i to %i", (count, top, viewport, rowHeight, start, end) => {
    expect(rowWindow(count, top, viewport, rowHeight)).toEqual({ start, end });
  });

  it.each([
    // The list's first frame: only the rows in view, neither overscan nor steps.
    [1000, 300, 800, 60, 0, 9],
    [1000, -30_000, 800, 60, 500, 514],
    // A body still below the visible part draws no row yet.
    [1000, 900, 800, 60, 0, 0],
    [40, 900, 800, 60, 0, 40],
  ])("first frame: %i rows, body at %i, %i visible, rows of %i → %i to %i", (count, top, viewport, rowHeight, start, end) => {
    expect(rowWindow(count, top, viewport, rowHeight, true)).toEqual({ start, end });
  });

  it("always covers the visible rows", () => {
    for (let scrolled = 0; scrolled < 65_000; scrolled += 777) {
      const { start, end } = rowWindow(1000, 400 - scrolled, 700, 65);
      const firstVisible = Math.max(0, Math.floor((scrolled - 400) / 65));
      const lastVisible = Math.min(1000, Math.ceil((scrolled - 400 + 700) / 65));
      expect(start).toBeLessThanOrEqual(firstVisible);
      expect(end).toBeGreaterThanOrEqual(Math.min(lastVisible, 1000));
      expect(end - start).toBeLessThanOrEqual(Math.ceil((700 + 2 * overscanPx) / 65) + 40);
    }
  });
});
