import { defaultLegalBasisLibrary, defaultWorkspace, newContract, type Contract, type LegalBasisEntry } from "../../../model";
import { deepFreeze } from "../../../test/freeze";
import { addLegalBasis, moveLegalBasis, newLegalBasisId, patchLegalBasis, reloadLegalBases, removeLegalBasis } from "./legal";

const line = (id: string, text = id, enabled = true) => ({ id, text, enabled });

const withLines = (...ids: string[]): Contract =>
  deepFreeze({
    ...newContract("design", defaultWorkspace()),
    legalBases: ids.map((id) => line(id)),
    useAwardDecisionBasis: true,
    awardDecisionNumber: "259/QĐ",
  });

const idsOf = (c: Contract) => c.legalBases.map((b) => b.id);

test("new line ids carry the prefix clb", () => {
  expect(newLegalBasisId()).toMatch(/^clb_[0-9a-z]+_[0-9a-z]{0,5}$/);
});

describe("reload from the library", () => {
  test("replaces every line, hand-made ones too, with fresh ids, in library order and switched as the entry says", () => {
    const library: LegalBasisEntry[] = [
      { id: "lb_a", label: "A", text: "Căn cứ A;", enabledByDefault: true, category: "law" } as LegalBasisEntry,
      { id: "lb_b", label: "B", text: "Căn cứ B;", enabledByDefault: false, category: "law" } as LegalBasisEntry,
    ];
    const before = { ...withLines("own"), legalBases: [line("own", "Căn cứ riêng;")] };
    const next = reloadLegalBases(library)(deepFreeze(before));
    expect(next.legalBases.map(({ text, enabled }) => [text, enabled])).toEqual([
      ["Căn cứ A;", true],
      ["Căn cứ B;", false],
    ]);
    expect(next.legalBases.every((b) => b.id.startsWith("clb_") && b.id !== "own")).toBe(true);
    expect(new Set(idsOf(next)).size).toBe(2);
    // The generated bases and their fields are not touched.
    expect([next.useAwardDecisionBasis, next.awardDecisionNumber]).toEqual([true, "259/QĐ"]);
  });

  test("the seed library gives its lines; an empty library an empty list", () => {
    expect(reloadLegalBases(defaultLegalBasisLibrary())(withLines("x")).legalBases).toHaveLength(defaultLegalBasisLibrary().length);
    expect(reloadLegalBases([])(withLines("x", "y")).legalBases).toEqual([]);
  });
});

describe("adding a line", () => {
  test.each([
    ["blank text does nothing", "  \t ", null],
    ["empty text does nothing", "", null],
    ["text with blanks around is stored trimmed", "  Căn cứ Quyết định số 12;  ", "Căn cứ Quyết định số 12;"],
  ])("%s", (_, typed, stored) => {
    const updater = addLegalBasis(typed, () => "clb_new");
    if (stored === null) {
      expect(updater).toBeNull();
      return;
    }
    const next = updater!(withLines("a"));
    expect(next.legalBases).toEqual([line("a"), { id: "clb_new", text: stored, enabled: true }]);
  });
});

describe("line operations", () => {
  test.each<[string, (c: Contract) => Contract, string[]]>([
    ["up swaps with the line above", moveLegalBasis("b", -1), ["b", "a", "c"]],
    ["down swaps with the line below", moveLegalBasis("b", 1), ["a", "c", "b"]],
    ["up on the first line does nothing", moveLegalBasis("a", -1), ["a", "b", "c"]],
    ["down on the last line does nothing", moveLegalBasis("c", 1), ["a", "b", "c"]],
    ["delete removes the line", removeLegalBasis("b"), ["a", "c"]],
    ["an unknown id changes nothing", removeLegalBasis("zz"), ["a", "b", "c"]],
  ])("%s", (_, updater, order) => {
    expect(idsOf(updater(withLines("a", "b", "c")))).toEqual(order);
  });

  test("ticking and editing write only that line; the text is kept untrimmed", () => {
    const c = withLines("a", "b");
    const off = patchLegalBasis("b", { enabled: false })(c);
    expect(off.legalBases).toEqual([line("a"), line("b", "b", false)]);
    const edited = patchLegalBasis("a", { text: " Căn cứ mới " })(off);
    expect(edited.legalBases).toEqual([line("a", " Căn cứ mới "), line("b", "b", false)]);
    expect(edited.legalBases[1]).toBe(off.legalBases[1]);
  });
});
