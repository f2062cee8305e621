import { sameTree } from "./sameTree";

const bytes = (...b: number[]) => new Uint8Array(b);
const para = (text: string, extra: object = {}) => ({ kind: "paragraph", runs: [{ kind: "text", text, size: 27 }], spacing: { before: 0, after: 0 }, ...extra });

test.each<[string, unknown, unknown, boolean]>([
  ["equal paragraphs made apart", para("a"), para("a"), true],
  ["another text", para("a"), para("b"), false],
  ["a member only one side has", para("a"), para("a", { keepNext: true }), false],
  ["a member set to undefined is still a member", para("a", { align: undefined }), para("a"), false],
  ["another run count", para("a"), { ...para("a"), runs: [] }, false],
  ["the same bytes in two arrays", { data: bytes(1, 2, 3) }, { data: bytes(1, 2, 3) }, true],
  ["other bytes", { data: bytes(1, 2, 3) }, { data: bytes(1, 2, 4) }, false],
  ["bytes beside a plain array", { data: bytes(1) }, { data: [1] }, false],
  ["an array beside an object with the same members", [1], { 0: 1 }, false],
  ["NaN equals NaN", { n: NaN }, { n: NaN }, true],
  ["null beside an object", { x: null }, { x: {} }, false],
  ["a number beside its text", { x: 1 }, { x: "1" }, false],
])("%s", (_, a, b, same) => {
  expect(sameTree(a, b)).toBe(same);
  expect(sameTree(b, a)).toBe(same);
});
