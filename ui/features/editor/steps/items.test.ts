import { contractTotals } from "../../../calc";
import { defaultItemColumns, defaultScheduleColumns, defaultWorkspace, newContract, type BankAccount, type Contract, type GroupRow, type ItemRow, type LineItem } from "../../../model";
import { deepFreeze } from "../../../test/freeze";
import { fails, fakeHost } from "../../../test/fakeHost";
import { chooseDesignImageOnDesktop } from "./designImage";
import {
  addGroup,
  addItem,
  addPhase,
  addScheduleColumn,
  addSplit,
  moveItem,
  nextGroupNumeral,
  patchSplit,
  removeDesignImage,
  removeItem,
  removeScheduleColumn,
  renameScheduleColumn,
  setHideQuantityPrice,
  setItemColumns,
  setManualMode,
  setScheduleCell,
  setSplitAccounts,
  setVatMode,
  splitDifference,
} from "./items";

const base = (overrides: Partial<Contract> = {}): Contract =>
  deepFreeze({ ...newContract("design", defaultWorkspace()), ...overrides });

const item = (id: string, quantity: number, unitPrice: number, extra: Partial<ItemRow> = {}): ItemRow => ({
  id,
  title: id,
  specs: "",
  unit: "Gói",
  quantity,
  unitPrice,
  manualAmount: null,
  ...extra,
});
const group = (id: string, groupRoman = ""): GroupRow => ({
  id,
  isGroupHeader: true,
  groupRoman,
  title: id,
  specs: "",
  unit: "",
  quantity: 0,
  unitPrice: 0,
});
const groups = (n: number): LineItem[] => Array.from({ length: n }, (_, i) => group(`g${i}`));
const shown = (contract: Contract) => contractTotals(contract).rows.map((row) => `${row.displayStt}:${row.amount}`);
const itemOf = (contract: Contract, id: string) => contract.items.find((row) => row.id === id) as ItemRow;

describe("item and group rows", () => {
  test.each([
    [0, "I"],
    [3, "IV"],
    [6, "VII"],
    [7, "8"],
    [9, "10"],
  ])("after %i group rows the next group is %s", (count, numeral) => {
    expect(nextGroupNumeral([item("a", 1, 1), ...groups(count), item("b", 1, 1)])).toBe(numeral);
  });

  test("a new group goes last, carries its numeral and turns the group numbering on; a new item leaves it", () => {
    const withGroup = addGroup(base({ items: groups(3), useRomanGroups: false }));
    expect(withGroup.items).toHaveLength(4);
    expect(withGroup.items[3]).toMatchObject({ isGroupHeader: true, groupRoman: "IV", title: "NHÓM HẠNG MỤC MỚI", quantity: 0 });
    expect(withGroup.items[3].id).toMatch(/^grp_/);
    expect(withGroup.useRomanGroups).toBe(true);

    const withItem = addItem(base({ items: [], useRomanGroups: false }));
    expect(withItem.useRomanGroups).toBe(false);
    expect(withItem.items[0]).toMatchObject({ unit: "Gói", quantity: 1, unitPrice: 0, manualAmount: null, hideQuantityPrice: false });
    expect(withItem.items[0].id).toMatch(/^item_/);
  });

  test("deleting the group row between two groups moves its items under the previous group", () => {
    const contract = base({
      items: [group("g1", "I"), item("a", 1, 100), group("g2", "II"), item("b", 2, 100), item("c", 1, 50)],
    });
    expect(shown(contract)).toEqual(["I:100", "1:100", "II:250", "1:200", "2:50"]);
    expect(shown(removeItem("g2")(contract))).toEqual(["I:350", "1:100", "2:200", "3:50"]);
  });

  test("moves swap neighbours and stop at either end", () => {
    const contract = base({ items: [item("a", 1, 1), item("b", 1, 1), item("c", 1, 1)] });
    const ids = (c: Contract) => c.items.map((row) => row.id).join("");
    expect(ids(moveItem("b", -1)(contract))).toBe("bac");
    expect(ids(moveItem("b", 1)(contract))).toBe("acb");
    expect(ids(moveItem("a", -1)(contract))).toBe("abc");
    expect(ids(moveItem("c", 1)(contract))).toBe("abc");
  });
});

describe("manual amounts and hidden quantity and price", () => {
  const contract = base({ items: [item("x", 3, 1_500_000)], vatMode: "included" });
  const total = (c: Contract) => contractTotals(c).grandTotal;

  test("switching to manual keeps the figure, a typed amount replaces it, switching back computes again", () => {
    const manual = setManualMode("x", true)(contract);
    expect(itemOf(manual, "x").manualAmount).toBe(4_500_000);
    const typed = { ...manual, items: [{ ...itemOf(manual, "x"), manualAmount: 4_000_000 }] };
    expect(total(typed) - total(contract)).toBe(-500_000);
    const back = setManualMode("x", false)(typed);
    expect(itemOf(back, "x").manualAmount).toBeNull();
    expect(total(back)).toBe(4_500_000);
  });

  test.each([
    ["hiding a computed item fixes its amount", null, true, 4_500_000],
    ["hiding a manual item keeps its manual amount", 4_000_000, true, 4_000_000],
    ["showing again keeps the item in manual mode", 4_000_000, false, 4_000_000],
    ["showing a computed item stays computed", null, false, null],
  ])("%s", (_, manualAmount, hide, expected) => {
    const start = base({ items: [item("x", 3, 1_500_000, { manualAmount, hideQuantityPrice: !hide })] });
    const next = itemOf(setHideQuantityPrice("x", hide)(start), "x");
    expect(next.hideQuantityPrice).toBe(hide);
    expect(next.manualAmount).toBe(expected);
  });
});

describe("columns and VAT", () => {
  test("a column edit on a contract without columns stores the defaults with the change; the title follows the content label", () => {
    const next = setItemColumns({ showNote: true })(base({ itemColumns: undefined, itemColumnTitle: "Danh mục" }));
    expect(next.itemColumns).toEqual({ ...defaultItemColumns("Danh mục", false), showNote: true });
    const renamed = setItemColumns({ contentLabel: "Sản phẩm" })(next);
    expect(renamed.itemColumnTitle).toBe("Sản phẩm");
    expect(renamed.itemColumns?.showNote).toBe(true);
  });

  test.each([
    ["included", 0, "excluded_added", 8],
    ["included", 10, "excluded_added", 10],
    ["excluded_added", 8, "included", 8],
    ["excluded_added", 0, "included", 0],
  ] as const)("from %s at %s %% to %s gives the rate %s", (from, rate, to, expected) => {
    const next = setVatMode(to)(base({ vatMode: from, vatRate: rate }));
    expect(next.vatMode).toBe(to);
    expect(next.vatRate).toBe(expected);
  });
});

describe("payment split", () => {
  const account = (n: string): BankAccount => ({ id: n, label: n, accountNumber: `TK-${n}`, bankName: `KB ${n}` });
  const withAccounts = (accounts: BankAccount[], overrides: Partial<Contract> = {}) => {
    const c = base({ items: [item("a", 2, 1_000_000)], vatMode: "included", accountSplits: [], ...overrides });
    return deepFreeze({ ...c, partyA: { ...c.partyA, selectedAccounts: accounts } });
  };

  test.each([
    ["no selected account gives two blank rows", [], [["split1", "", 2_000_000], ["split2", "", 0]]],
    ["one selected account gives one row", [account("1")], [["split", "TK-1", 2_000_000]]],
    [
      "two selected accounts give two rows, the first holding the grand total",
      [account("1"), account("2")],
      [["split", "TK-1", 2_000_000], ["split", "TK-2", 0]],
    ],
  ])("switching on: %s", (_, accounts, rows) => {
    const next = setSplitAccounts(true)(withAccounts(accounts));
    expect(next.useSplitAccounts).toBe(true);
    expect(next.accountSplits.map((s) => [s.id.split("_")[0], s.accountNumber, s.amount])).toEqual(rows);
    expect(splitDifference(next)).toBe(0);
  });

  test("switching off and on again keeps the rows as they were", () => {
    const on = setSplitAccounts(true)(withAccounts([account("1")]));
    const edited = patchSplit(on.accountSplits[0].id, { amount: 5 })(on);
    const again = setSplitAccounts(true)(setSplitAccounts(false)(edited));
    expect(again.accountSplits).toEqual(edited.accountSplits);
  });

  test("a new row fills what is missing; when over-allocated it gets 0 and the difference is negative", () => {
    const on = setSplitAccounts(true)(withAccounts([account("1"), account("2")]));
    const half = patchSplit(on.accountSplits[0].id, { amount: 1_000_000 })(on);
    const filled = addSplit(half);
    expect(filled.accountSplits[2]).toMatchObject({ accountNumber: "", bankName: "", amount: 1_000_000 });
    expect(filled.accountSplits[2].id).toMatch(/^sp_/);
    expect(splitDifference(filled)).toBe(0);

    const over = patchSplit(on.accountSplits[1].id, { amount: 1_000 })(on);
    expect(splitDifference(over)).toBe(-1_000);
    expect(addSplit(over).accountSplits[2].amount).toBe(0);
  });
});

describe("event schedule columns", () => {
  test("adding a column to a contract without stored columns stores the three defaults and a fourth", () => {
    for (const stored of [undefined, []]) {
      const next = addScheduleColumn(base({ eventScheduleColumns: stored }));
      const columns = next.eventScheduleColumns ?? [];
      expect(columns.slice(0, 3)).toEqual(defaultScheduleColumns());
      expect(columns[3]).toMatchObject({ label: "Cột 4", widthPercent: 18 });
      expect(columns[3].id).toMatch(/^scol_/);
    }
  });

  test("renaming a default column stores the whole list; deleting an added column keeps its cells in the rows", () => {
    const renamed = renameScheduleColumn(defaultScheduleColumns()[1].id, "Giờ")(base({ eventScheduleColumns: undefined }));
    expect(renamed.eventScheduleColumns?.map((c) => c.label)).toEqual(["Nội dung", "Giờ", "Địa điểm"]);

    const added = addScheduleColumn(base({ eventScheduleRows: [{ id: "r", content: "", timeText: "", location: "" }] }));
    const extra = added.eventScheduleColumns![3].id;
    const filled = setScheduleCell("r", extra, "**Ghi chú**")(added);
    expect(filled.eventScheduleRows[0].extraCells).toEqual({ [extra]: "**Ghi chú**" });
    const removed = removeScheduleColumn(extra)(filled);
    expect(removed.eventScheduleColumns).toHaveLength(3);
    expect(removed.eventScheduleRows[0].extraCells).toEqual({ [extra]: "**Ghi chú**" });
  });
});

describe("phases and the design image", () => {
  test("a third phase is numbered 3 and takes the contract's handover date and e-mail, later changes leave it", () => {
    const contract = base({ handoverDate: "2026-05-04", handoverEmail: "bangiao@vd.vn", phases: [] });
    const three = addPhase(addPhase(addPhase(contract)));
    expect(three.phases.map((p) => p.phaseTitle)).toEqual(["Giai đoạn 1: ...", "Giai đoạn 2: ...", "Giai đoạn 3: ..."]);
    const third = three.phases[2];
    expect(third).toMatchObject({ handoverDate: "2026-05-04", handoverEmail: "bangiao@vd.vn", dateRange: "", summary: "" });
    expect(third.handoverLinks).toEqual([{ id: expect.stringMatching(/^lnk_/), label: "Link sản phẩm", url: "" }]);
    const changed = addPhase({ ...three, handoverEmail: "moi@vd.vn" });
    expect(changed.phases[2].handoverEmail).toBe("bangiao@vd.vn");
    expect(changed.phases[3].handoverEmail).toBe("moi@vd.vn");
  });

  test("removing the image leaves the key out and keeps the caption", () => {
    const next = removeDesignImage(base({ designImageDataUrl: "data:image/png;base64,AA==", designImageCaption: "Mẫu áo" }));
    expect("designImageDataUrl" in next).toBe(false);
    expect(next.designImageCaption).toBe("Mẫu áo");
  });

  test.each([
    ["a cancelled choice gives nothing and reads nothing", null, "data:image/png;base64,AA==", null, 0],
    ["a chosen file is read by the host", "/anh/ao.png", "data:image/png;base64,AA==", { dataUrl: "data:image/png;base64,AA==" }, 1],
    ["a failed read gives the command's error text", "/anh/hong.png", fails("Không đọc được ảnh: tệp hỏng"), { error: "Không đọc được ảnh: tệp hỏng" }, 1],
  ])("desktop choice: %s", async (_, picked, answer, expected, reads) => {
    const fake = fakeHost({ dialogAnswer: picked, answers: { read_image_as_data_url: answer } });
    expect(await chooseDesignImageOnDesktop(fake.host)).toEqual(expected);
    expect(fake.argsOf("read_image_as_data_url")).toEqual(picked ? [{ path: picked }] : []);
    expect(fake.argsOf("read_image_as_data_url")).toHaveLength(reads);
    if (picked !== null) {
      expect(fake.dialogs()[0].args).toMatchObject({
        title: "Chọn ảnh thiết kế đính kèm trong Điều 2",
        filters: [{ name: "Hình ảnh", extensions: ["png", "jpg", "jpeg", "webp"] }],
      });
    }
  });
});
