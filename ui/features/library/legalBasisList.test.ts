import type { LegalBasisEntry } from "../../model";
import { customEntry, moveEntry, removeEntry, replaceEntry } from "./legalBasisList";

const entry = (id: string): LegalBasisEntry => ({ id, label: id, text: `Căn cứ ${id};`, enabledByDefault: true, category: "law" });
const list = Object.freeze(["a", "b", "c"].map(entry)) as LegalBasisEntry[];
const ids = (l: LegalBasisEntry[]) => l.map((e) => e.id).join("");

describe("legal-basis library changes", () => {
  it.each<[string, -1 | 1, string, boolean]>([
    ["b", -1, "bac", true],
    ["b", 1, "acb", true],
    ["a", -1, "abc", false],
    ["c", 1, "abc", false],
    ["x", 1, "abc", false],
  ])("moving %s by %i gives %s", (id, step, expected, changed) => {
    const moved = moveEntry(list, id, step);
    expect(ids(moved)).toBe(expected);
    expect(moved !== list).toBe(changed);
  });

  it("replaces by id and removes by id without touching the old list", () => {
    expect(replaceEntry(list, { ...entry("b"), label: "B mới" }).map((e) => e.label)).toEqual(["a", "B mới", "c"]);
    expect(ids(removeEntry(list, "a"))).toBe("bc");
    expect(ids(list)).toBe("abc");
  });

  it.each([
    ["  Quyết định 12 ", "  Căn cứ Quyết định số 12;  ", "Quyết định 12", "Căn cứ Quyết định số 12;"],
    ["   ", "Căn cứ X;", "Căn cứ tùy chỉnh", "Căn cứ X;"],
  ])("a custom entry from %j and %j", (label, text, storedLabel, storedText) => {
    expect(customEntry(label, text)).toEqual({
      id: expect.stringMatching(/^lb_/),
      label: storedLabel,
      text: storedText,
      enabledByDefault: true,
      category: "custom",
    });
  });

  it("a blank full text adds nothing", () => {
    expect(customEntry("Tên", " \n\t ")).toBeNull();
  });
});
