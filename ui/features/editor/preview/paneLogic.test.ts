import type { ValidationIssue } from "../../../calc";
import { fitZoom, issueLinks, pageEstimate, sheetWidthPx, sidewaysWheel, signatureSwitchFace, tabArrows, zoomIn, zoomOut, zoomPercent } from "./paneLogic";

test("zoom steps by a tenth, rounded to two decimals, capped at 1.25 and 0.5", () => {
  const steps = (from: number, step: (z: number) => number, n: number) => {
    const seen: number[] = [];
    for (let z = from, i = 0; i < n; i++) seen.push((z = step(z)));
    return seen;
  };
  expect(steps(0.76, zoomIn, 6)).toEqual([0.86, 0.96, 1.06, 1.16, 1.25, 1.25]);
  expect(steps(0.76, zoomOut, 4)).toEqual([0.66, 0.56, 0.5, 0.5]);
  // Rounding keeps floating-point drift out of a long walk.
  expect(steps(0.5, zoomIn, 7).at(-1)).toBe(1.2);
});

test.each([
  ["a desk not measured yet", 0, 0.76],
  ["a desk wider than the sheet at the usual zoom", 956, 0.76],
  ["a desk just as wide as the sheet at the usual zoom", sheetWidthPx * 0.76, 0.76],
  ["a laptop's desk beside the step column and the open sidebar", 551, 0.69],
  ["a desk just short of a hundredth", sheetWidthPx * 0.69 - 0.01, 0.68],
  ["a desk narrower than the sheet at the least zoom", 300, 0.5],
])("the fitting zoom of %s (%s px) is %s, and a sheet at it fits unless the least zoom holds", (_name, width, zoom) => {
  expect(fitZoom(width)).toBe(zoom);
  if (width > 0 && zoom > 0.5) expect(sheetWidthPx * zoom).toBeLessThanOrEqual(width);
});

test.each([
  [0.76, "76%"],
  [0.5, "50%"],
  [1.25, "125%"],
  [1.06, "106%"],
])("zoom %s reads %s", (zoom, text) => {
  expect(zoomPercent(zoom)).toBe(text);
});

test.each([
  [false, 0, "Chữ ký: Tắt", "neutral"],
  [false, 3, "Chữ ký: Tắt", "neutral"],
  [true, 0, "Chữ ký: Chưa gắn", "amber"],
  [true, 2, "Chữ ký: Bật (2)", "green"],
])("signature switch shown %s with %s images: %s", (on, n, label, tone) => {
  expect(signatureSwitchFace(on, n)).toEqual({ label, tone });
});

test.each([
  ["nothing drawn yet", 0, 1],
  ["half a page", 600, 1],
  ["one sheet of exactly 297 mm, rounded up to whole pixels", 1123, 1],
  ["one sheet measured in fractions", 1122.52, 1],
  ["a little more than a page", 1130, 2],
  ["two sheets and the 32 px gap", 2 * 1123 + 32, 3],
  ["five sheets and four gaps", 5 * 1123 + 4 * 32, 6],
])("page estimate: %s", (_, height, pages) => {
  expect(pageEstimate(height)).toBe(pages);
});

test("the first three issues are links; the rest is counted", () => {
  const issue = (id: string): ValidationIssue => ({ id, level: "error", message: id, stepHint: "general" });
  const four = ["a", "b", "c", "d"].map(issue);
  expect(issueLinks(four)).toEqual({ shown: four.slice(0, 3), more: 1 });
  expect(issueLinks(four.slice(0, 2))).toEqual({ shown: four.slice(0, 2), more: 0 });
  expect(issueLinks([])).toEqual({ shown: [], more: 0 });
});

test.each([
  ["at the start of a wide strip", { scrollLeft: 0, clientWidth: 300, scrollWidth: 900 }, { left: false, right: true }],
  ["4 px in: still at the start", { scrollLeft: 4, clientWidth: 300, scrollWidth: 900 }, { left: false, right: true }],
  ["5 px in", { scrollLeft: 5, clientWidth: 300, scrollWidth: 900 }, { left: true, right: true }],
  ["4 px short of the end", { scrollLeft: 596, clientWidth: 300, scrollWidth: 900 }, { left: true, right: false }],
  ["at the end", { scrollLeft: 600, clientWidth: 300, scrollWidth: 900 }, { left: true, right: false }],
  ["everything fits", { scrollLeft: 0, clientWidth: 900, scrollWidth: 900 }, { left: false, right: false }],
])("tab arrows %s", (_, strip, arrows) => {
  expect(tabArrows(strip)).toEqual(arrows);
});

test.each([
  [0, 120, 120],
  [10, -60, -60],
  [80, 20, null],
  [50, 50, null],
])("wheel (%s, %s) scrolls the strip sideways by %s", (dx, dy, sideways) => {
  expect(sidewaysWheel(dx, dy)).toBe(sideways);
});
