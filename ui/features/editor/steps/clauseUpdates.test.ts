import { describe, expect, it } from "vitest";
import { defaultClauses, defaultWorkspace, newContract, type Contract } from "../../../model";
import { readNumberEntry } from "../../../components/fields";
import {
  addExtraArticle,
  articleBodyParagraphs,
  copiesFallback,
  extraArticleNumber,
  keptOnSetSwitch,
  moveExtraArticle,
  removeExtraArticle,
  setArticleBody,
  setClauseText,
  setCopiesCount,
  switchClauseSet,
  updateExtraArticle,
} from "./clauseUpdates";

function contractWith(patch: Partial<Contract["clauses"]> = {}): Contract {
  const c = newContract("design", defaultWorkspace());
  return { ...c, clauses: { ...c.clauses, ...patch } };
}

const edited = {
  article3Title: "T3",
  article3PartyA: ["a3"],
  article4Title: "",
  article4PartyB: ["b4", "<b>c4</b>"],
  advancePaymentText: "30%",
  paymentMethodText: "<i>CK</i>",
  contractFormLabel: "Trọn gói",
  copiesCount: 12,
  extraArticles: [{ id: "art_1", title: "X", bodyHtml: "y" }],
  article7Title: "sửa 7",
  article7Body: ["sửa"],
  article10Title: "sửa 10",
};

describe("clause set switch", () => {
  it.each([
    ["10_clauses", "9_clauses"],
    ["9_clauses", "10_clauses"],
    ["10_clauses", "10_clauses"],
  ] as const)("from %s to %s keeps the nine keys and takes the rest from the defaults", (from, to) => {
    const before = contractWith({ ...defaultClauses(from), ...edited });
    const after = switchClauseSet(to)(before).clauses;
    const defaults = defaultClauses(to);
    for (const key of keptOnSetSwitch) expect(after[key]).toEqual(before.clauses[key]);
    expect(keptOnSetSwitch).toHaveLength(9);
    for (const key of ["clauseSet", "article7Title", "article7Body", "article8Title", "article8Body", "article9Title", "article9Body", "article10Title", "article10Body"] as const)
      expect(after[key]).toEqual(defaults[key]);
  });

  it("leaves absent defaulted titles and extra articles absent", () => {
    const before = contractWith();
    delete before.clauses.article3Title;
    delete before.clauses.extraArticles;
    const after = switchClauseSet("9_clauses")(before).clauses;
    expect(after).not.toHaveProperty("article3Title");
    expect(after).not.toHaveProperty("extraArticles");
    expect(after.article10Title).toBe("");
    expect(after.article10Body).toEqual([]);
  });
});

describe("fields", () => {
  it.each([
    ["", 2],
    ["0", 2],
    ["abc", 2],
    ["12", 12],
    ["5", 5],
    ["-3", 2],
    ["1", 2],
    ["2.5", 3],
    ["150", 99],
    ["1e21", 99],
  ])("copies %j stores %d", (text, stored) => {
    expect(setCopiesCount(readNumberEntry(text, copiesFallback))(contractWith()).clauses.copiesCount).toBe(stored);
  });

  it("a title is stored as typed, an emptied one stays empty", () => {
    const c = setClauseText("article4Title", "")(contractWith());
    expect(c.clauses.article4Title).toBe("");
    expect(setClauseText("article7Title", " Điều  mới ")(c).clauses.article7Title).toBe(" Điều  mới ");
  });
});

describe("article bodies", () => {
  it.each([
    ["lines become paragraphs as they are", "a\n<b>b</b> \nc", ["a", "<b>b</b> ", "c"]],
    ["lines without text are dropped", "a\n\n  \n<b> </b>\n<i></i>\nb\n", ["a", "b"]],
    ["an emptied fifth line of nine", "1\n2\n3\n4\n\n6\n7\n8\n9", ["1", "2", "3", "4", "6", "7", "8", "9"]],
    ["nothing left", "\n<u></u>", []],
  ])("%s", (_name, markup, paragraphs) => {
    expect(articleBodyParagraphs(markup)).toEqual(paragraphs);
    expect(setArticleBody("article4PartyB", markup)(contractWith()).clauses.article4PartyB).toEqual(paragraphs);
  });
});

describe("extra articles", () => {
  it.each([
    ["10_clauses", 0, 11],
    ["10_clauses", 2, 13],
    ["9_clauses", 0, 10],
    ["9_clauses", 2, 12],
  ] as const)("with %s the article at %d is number %d", (set, index, number) => {
    expect(extraArticleNumber(set, index)).toBe(number);
  });

  it("an added article's title carries the number it gets, which stays through moves and set switches", () => {
    let c = contractWith({ clauseSet: "9_clauses", extraArticles: [] });
    c = addExtraArticle("art_a")(c);
    c = addExtraArticle("art_b")(c);
    c = addExtraArticle("art_c")(c);
    expect(c.clauses.extraArticles).toEqual([
      { id: "art_a", title: "Điều khoản bổ sung 10", bodyHtml: "" },
      { id: "art_b", title: "Điều khoản bổ sung 11", bodyHtml: "" },
      { id: "art_c", title: "Điều khoản bổ sung 12", bodyHtml: "" },
    ]);
    c = switchClauseSet("10_clauses")(moveExtraArticle(2, -1)(c));
    expect(c.clauses.extraArticles!.map((a) => a.title)).toEqual(["Điều khoản bổ sung 10", "Điều khoản bổ sung 12", "Điều khoản bổ sung 11"]);
    expect(addExtraArticle("art_d")(c).clauses.extraArticles![3].title).toBe("Điều khoản bổ sung 14");
  });

  it("a new identifier has the prefix art", () => {
    const c = addExtraArticle()(contractWith({ extraArticles: undefined }));
    expect(c.clauses.extraArticles![0].id).toMatch(/^art_[0-9a-z]+_[0-9a-z]{0,5}$/);
  });

  const three = [
    { id: "a", title: "A", bodyHtml: "" },
    { id: "b", title: "B", bodyHtml: "" },
    { id: "c", title: "C", bodyHtml: "" },
  ];
  it.each([
    ["down from the first", moveExtraArticle(0, 1), "bac"],
    ["up from the last", moveExtraArticle(2, -1), "acb"],
    ["up from the first does nothing", moveExtraArticle(0, -1), "abc"],
    ["down from the last does nothing", moveExtraArticle(2, 1), "abc"],
    ["delete the middle", removeExtraArticle(1), "ac"],
    ["edit keeps the position", updateExtraArticle(1, { bodyHtml: "<b>x</b>" }), "abc"],
  ])("%s", (_name, update, order) => {
    const before = contractWith({ extraArticles: three });
    const after = update(before);
    expect(after.clauses.extraArticles!.map((a) => a.id).join("")).toBe(order);
    expect(before.clauses.extraArticles).toEqual(three);
  });

  it("an edit replaces only its article", () => {
    const after = updateExtraArticle(1, { title: "Mới" })(contractWith({ extraArticles: three })).clauses.extraArticles!;
    expect(after).toEqual([three[0], { id: "b", title: "Mới", bodyHtml: "" }, three[2]]);
  });
});
