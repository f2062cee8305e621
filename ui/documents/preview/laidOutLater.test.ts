import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { buildLater, forgetSheet, laidOutAttribute, layOutLater, sheetsPending, whenSheetsChange } from "./laidOutLater";

/** A sheet on the page, as far as the queue looks at one. */
function sheet(): Element {
  const attributes = new Set<string>();
  return {
    isConnected: true,
    hasAttribute: (name: string) => attributes.has(name),
    setAttribute: (name: string) => void attributes.add(name),
  } as unknown as Element;
}

let seen: boolean[] = [];
let stop = () => {};
beforeEach(() => {
  vi.useFakeTimers();
  seen = [];
  stop = whenSheetsChange(() => seen.push(sheetsPending()));
});
afterEach(() => {
  stop();
  vi.runAllTimers();
  vi.useRealTimers();
});

test("the sheets are pending from the first queued until the last laid out, and said so once each way", () => {
  const [a, b] = [sheet(), sheet()];
  layOutLater(a);
  const built: string[] = [];
  buildLater(() => built.push("built"));
  layOutLater(b);
  expect(sheetsPending()).toBe(true);
  vi.runAllTimers();
  expect(built).toEqual(["built"]);
  expect([a, b].map((s) => s.hasAttribute(laidOutAttribute))).toEqual([true, true]);
  expect(sheetsPending()).toBe(false);
  expect(seen).toEqual([true, false]);
});

test("a sheet taken off the page, or a build taken back, before its turn leaves nothing pending", () => {
  const gone = sheet();
  layOutLater(gone);
  forgetSheet(gone);
  expect(sheetsPending()).toBe(false);
  const takeBack = buildLater(() => {});
  takeBack();
  expect(sheetsPending()).toBe(false);
  expect(seen).toEqual([true, false, true, false]);
});
