import { describe, expect, it } from "vitest";
import { carriedCaretOffset, richTextPlain } from "./richTextCaret";

describe("carriedCaretOffset", () => {
  // "|" marks the caret before and where it must be after.
  it.each([
    ["an emptied line that goes: the caret starts the line that takes its place", "a\nb\n|\nc", "a\nb\n|c"],
    ["an empty line made by Enter goes: the caret stays at the start of the text after it", "ab\n\n|cd", "ab\n|cd"],
    ["a change after the caret leaves it", "ab|c\n\nd", "ab|c\nd"],
    ["a change before the caret moves it with its text", "a\n\nb|c", "a\nb|c"],
    ["the caret inside a removed part goes to where the part was", "ab\nx|yz\ncd", "ab\n|cd"],
    ["past the end of a shorter text: the end", "abcdef|", "abc|"],
    ["an unchanged text keeps the caret", "ab|c", "ab|c"],
    ["inside a part written over, the caret keeps its offset within the new part", "aB|Cd", "aX|YZd"],
  ])("%s", (_name, before, after) => {
    const from = before.indexOf("|");
    const to = after.indexOf("|");
    expect(carriedCaretOffset(before.replace("|", ""), after.replace("|", ""), from)).toBe(to);
  });
});

describe("richTextPlain", () => {
  it("shows lines without their formats, a line end counting one", () => {
    expect(richTextPlain("a <b>b</b>\n\n<i>c</i> &")).toBe("a b\n\nc &");
  });
});
