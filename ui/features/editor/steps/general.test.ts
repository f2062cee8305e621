import { defaultItemColumns, defaultWorkspace, newContract, type Contract } from "../../../model";
import { deepFreeze } from "../../../test/freeze";
import { chooseContentTitle, contentTitleChoices, shownContentTitle, syncDates } from "./general";

const base = (overrides: Partial<Contract> = {}): Contract =>
  deepFreeze({ ...newContract("design", defaultWorkspace()), ...overrides });

describe("content column title", () => {
  test.each([
    ["the column label first", { itemColumnTitle: "Danh mục", itemColumns: { ...defaultItemColumns(), contentLabel: "Hạng mục in" } }, "Hạng mục in"],
    ["the contract's title when the label is empty", { itemColumnTitle: "Danh mục", itemColumns: { ...defaultItemColumns(), contentLabel: "" } }, "Danh mục"],
    ["the title without columns", { itemColumnTitle: "Nội dung", itemColumns: undefined }, "Nội dung"],
    ["the default when both are empty", { itemColumnTitle: "", itemColumns: undefined }, "Nội dung công việc"],
  ])("shows %s", (_, overrides, shown) => {
    expect(shownContentTitle(base(overrides))).toBe(shown);
  });

  test("a title typed elsewhere is offered first, before the four fixed ones", () => {
    const fixed = ["Nội dung công việc", "Tên hàng hóa dịch vụ", "Danh mục", "Nội dung"];
    const typed = base({ itemColumns: { ...defaultItemColumns(), contentLabel: "Hạng mục in" } });
    expect(contentTitleChoices(typed)).toEqual(["Hạng mục in", ...fixed]);
    expect(contentTitleChoices(base({ itemColumnTitle: "Danh mục", itemColumns: undefined }))).toEqual(fixed);
  });

  test("choosing a title sets both fields and keeps the other labels and switches", () => {
    const columns = { ...defaultItemColumns("Hạng mục in", true), unitLabel: "Đơn vị", showQuantity: false };
    const next = chooseContentTitle("Danh mục")(base({ itemColumnTitle: "Hạng mục in", itemColumns: columns }));
    expect(next.itemColumnTitle).toBe("Danh mục");
    expect(next.itemColumns).toEqual({ ...columns, contentLabel: "Danh mục" });
  });

  test("a contract without columns gets the full default record of its old title, note column off", () => {
    const next = chooseContentTitle("Tên hàng hóa dịch vụ")(base({ itemColumnTitle: "Nội dung", itemColumns: undefined }));
    expect(next.itemColumns).toEqual({ ...defaultItemColumns("Nội dung", false), contentLabel: "Tên hàng hóa dịch vụ" });
    expect(next.itemColumnTitle).toBe("Tên hàng hóa dịch vụ");
  });
});

describe("date synchronisation", () => {
  type Dates = Pick<
    Contract,
    "contractDate" | "handoverDate" | "acceptanceDate" | "liquidationDate" | "executionStartDate" | "executionEndDate"
  > & { advance: string; proposal: string };

  const withDates = (d: Dates): Contract => {
    const c = newContract("design", defaultWorkspace());
    const { advance, proposal, ...dates } = d;
    return deepFreeze({
      ...c,
      ...dates,
      paymentAdvance: { ...c.paymentAdvance, documentDate: advance },
      paymentProposal: { ...c.paymentProposal, proposalDate: proposal },
    });
  };
  const datesOf = (c: Contract): Dates => ({
    contractDate: c.contractDate,
    handoverDate: c.handoverDate,
    acceptanceDate: c.acceptanceDate,
    liquidationDate: c.liquidationDate,
    executionStartDate: c.executionStartDate,
    executionEndDate: c.executionEndDate,
    advance: c.paymentAdvance.documentDate,
    proposal: c.paymentProposal.proposalDate,
  });
  const empty: Dates = {
    contractDate: "",
    handoverDate: "",
    acceptanceDate: "",
    liquidationDate: "",
    executionStartDate: "",
    executionEndDate: "",
    advance: "",
    proposal: "",
  };

  test.each<[string, Partial<Dates>, Partial<Dates>]>([
    [
      "all main dates set",
      { handoverDate: "2025-03-10", liquidationDate: "2025-03-20", contractDate: "2025-03-01", acceptanceDate: "2025-03-05" },
      { acceptanceDate: "2025-03-10", executionStartDate: "2025-03-01", executionEndDate: "2025-03-20", advance: "2025-03-20", proposal: "2025-03-20" },
    ],
    [
      "no liquidation: the end is the handover, the papers take the acceptance date as it was",
      { handoverDate: "2025-03-10", acceptanceDate: "2025-03-12" },
      { acceptanceDate: "2025-03-10", executionEndDate: "2025-03-10", advance: "2025-03-12", proposal: "2025-03-12" },
    ],
    [
      "empty main dates leave their dependants",
      { acceptanceDate: "2025-04-01", executionStartDate: "2025-01-01", executionEndDate: "2025-05-01" },
      { advance: "2025-04-01", proposal: "2025-04-01" },
    ],
    ["all empty stays empty", {}, {}],
  ])("%s", (_, given, changed) => {
    const before = { ...empty, ...given };
    expect(datesOf(syncDates(withDates(before)))).toEqual({ ...before, ...changed });
  });

  test("only dates change, and a second press changes nothing more when a liquidation date is set", () => {
    const c = withDates({ ...empty, contractDate: "2025-03-01", handoverDate: "2025-03-10", liquidationDate: "2025-03-20" });
    const once = syncDates(c);
    expect(syncDates(once)).toEqual(once);
    const { paymentAdvance, paymentProposal, acceptanceDate, executionStartDate, executionEndDate, ...rest } = once;
    const { paymentAdvance: a0, paymentProposal: p0, acceptanceDate: _a, executionStartDate: _s, executionEndDate: _e, ...rest0 } = c;
    expect(rest).toEqual(rest0);
    expect({ ...paymentAdvance, documentDate: "" }).toEqual({ ...a0, documentDate: "" });
    expect({ ...paymentProposal, proposalDate: "" }).toEqual({ ...p0, proposalDate: "" });
    expect([acceptanceDate, executionStartDate, executionEndDate]).toEqual(["2025-03-10", "2025-03-01", "2025-03-20"]);
  });

  test("without a liquidation date a second press moves the papers to the new acceptance date", () => {
    const once = syncDates(withDates({ ...empty, handoverDate: "2025-03-10", acceptanceDate: "2025-03-12" }));
    expect(datesOf(syncDates(once)).advance).toBe("2025-03-10");
  });
});
