import { defaultItemColumns, defaultOpinionSections, defaultScheduleColumns } from "./catalogues";
import {
  effectiveArticle3Title,
  effectiveArticle4Title,
  effectiveDefaultPartyA,
  effectiveExtraArticles,
  effectiveItemColumns,
  effectiveOpinionSections,
  effectiveScheduleColumns,
} from "./effective";
import { defaultWorkspace, newContract } from "./factory";
import type { Contract } from "./types";

/** A contract as an older version stored it: without the members added later. */
function olderContract(): Contract {
  const c = newContract("visual_video", defaultWorkspace());
  const { itemColumns: _c, eventScheduleColumns: _s, ...rest } = c;
  const { opinionSections: _o, ...proposal } = c.paymentProposal;
  return JSON.parse(JSON.stringify({ ...rest, paymentProposal: proposal }));
}

describe("effective readers", () => {
  it("read an older contract exactly as one holding the defaults", () => {
    const fresh = newContract("visual_video", defaultWorkspace());
    const old = olderContract();
    expect(old).not.toHaveProperty("itemColumns");
    expect(effectiveItemColumns(old)).toEqual(fresh.itemColumns);
    expect(effectiveItemColumns(old).contentLabel).toBe("Danh mục");
    expect(effectiveScheduleColumns(old)).toEqual(fresh.eventScheduleColumns);
    expect(effectiveOpinionSections(old.paymentProposal)).toEqual(fresh.paymentProposal.opinionSections);
    expect(effectiveArticle3Title(old.clauses)).toBe("Quyền lợi và nghĩa vụ của Bên A");
    expect(effectiveArticle4Title(old.clauses)).toBe("Quyền lợi và nghĩa vụ của Bên B");
    expect(effectiveExtraArticles(old.clauses)).toEqual([]);
  });

  it("treat empty lists and titles as absent, and keep what the user set", () => {
    expect(effectiveScheduleColumns({ eventScheduleColumns: [] })).toEqual(defaultScheduleColumns());
    expect(effectiveOpinionSections({ opinionSections: [] })).toEqual(defaultOpinionSections());
    expect(effectiveArticle3Title({ article3Title: "" })).toBe("Quyền lợi và nghĩa vụ của Bên A");
    const own = [{ id: "c1", label: "Cột", widthPercent: 50 }];
    expect(effectiveScheduleColumns({ eventScheduleColumns: own })).toBe(own);
    expect(effectiveOpinionSections({ opinionSections: ["Ý KIẾN A"] })).toEqual(["Ý KIẾN A"]);
    expect(effectiveArticle3Title({ article3Title: "Quyền của Bên A" })).toBe("Quyền của Bên A");
    const extra = [{ id: "art_1", title: "Điều khoản bổ sung 10", bodyHtml: "x" }];
    expect(effectiveExtraArticles({ extraArticles: extra })).toBe(extra);
  });

  it("fill item-column members that an older record lacks", () => {
    const partial = { contentLabel: "Hạng mục", showNote: true } as Contract["itemColumns"];
    expect(effectiveItemColumns({ itemColumns: partial, itemColumnTitle: "Khác" })).toEqual({
      ...defaultItemColumns("Hạng mục", true),
    });
    expect(effectiveItemColumns({ itemColumnTitle: "" }).contentLabel).toBe("Nội dung công việc");
  });

  it("find the default client profile, else the first, else none", () => {
    const ws = defaultWorkspace();
    const other = { ...ws.partyAProfiles[0], id: "partyA_2" };
    expect(effectiveDefaultPartyA({ partyAProfiles: [ws.partyAProfiles[0], other], defaultPartyAId: "partyA_2" })).toBe(other);
    expect(effectiveDefaultPartyA({ partyAProfiles: [other], defaultPartyAId: "partyA_gone" })).toBe(other);
    expect(effectiveDefaultPartyA({ partyAProfiles: [], defaultPartyAId: "x" })).toBeUndefined();
  });
});
