import { defaultWorkspace, newContract, type Contract, type ContractType, type Workspace } from "../../model";
import { deleteQuestion, filterContracts, importTarget, needsPartyAHint } from "./dashboardModel";

const ws = defaultWorkspace();
const contract = (id: string, type: ContractType, contractNumber: string, subjectName: string, partyBName: string): Contract => {
  const c = newContract(type, ws);
  return { ...c, id, contractNumber, subjectName, partyB: { ...c.partyB, name: partyBName } };
};

const contracts = [
  contract("a", "design", "01/2025/HĐKT", "Thiết kế bộ nhận diện", "CÔNG TY TNHH ÁNH DƯƠNG"),
  contract("b", "tvc", "02/2025/hđ", "Quay TVC quảng bá", ""),
  contract("c", "design", "", "Ấn phẩm lễ hội", "Công ty Bình Minh"),
  contract("d", "custom", "HĐ-07", "", "Nhà in Số 7"),
];

describe("filterContracts", () => {
  it.each<[string, string, string, string[]]>([
    ["nothing set: every set, in workspace order", "", "all", ["a", "b", "c", "d"]],
    ["blank search counts as none", "   ", "all", ["a", "b", "c", "d"]],
    ["'hđ' finds 'HĐ' and 'hđ' in contract numbers", "hđ", "all", ["a", "b", "d"]],
    ["search is trimmed and lower-cased; Vietnamese capitals match", "  ÁNH dương ", "all", ["a"]],
    ["subject", "lễ hội", "all", ["c"]],
    ["contractor name", "nhà in", "all", ["d"]],
    ["type filter alone", "", "design", ["a", "c"]],
    ["type filter and search together", "bình", "design", ["c"]],
    ["a type with a search that matches nothing", "không có", "tvc", []],
    ["the 'custom' type is filtered like any other", "", "custom", ["d"]],
  ])("%s", (_title, search, type, ids) => {
    expect(filterContracts(contracts, search, type).map((c) => c.id)).toEqual(ids);
  });
});

describe("client profile hint and import target", () => {
  const profile = ws.partyAProfiles[0];
  const other = { ...profile, id: "partyA_other", name: "Sở Khác" };
  const with_ = (patch: Partial<Workspace>): Workspace => ({ ...ws, ...patch });

  it.each<[string, Workspace, boolean, string | undefined]>([
    ["default profile with a name", ws, false, profile.id],
    ["default profile whose name is blanks", with_({ partyAProfiles: [{ ...profile, name: "  " }] }), true, profile.id],
    ["default id naming no profile: the first is the target", with_({ partyAProfiles: [other, profile], defaultPartyAId: "gone" }), true, other.id],
    ["no profiles at all", with_({ partyAProfiles: [], defaultPartyAId: "gone" }), true, undefined],
    ["the default need not be first", with_({ partyAProfiles: [other, profile] }), false, profile.id],
  ])("%s", (_title, workspace, hint, target) => {
    expect(needsPartyAHint(workspace)).toBe(hint);
    expect(importTarget(workspace)?.id).toBe(target);
  });
});

it("asks before deleting, naming the contract number or 'Chưa đặt số'", () => {
  expect(deleteQuestion(contracts[0])).toEqual({
    title: "Xóa bộ hồ sơ hợp đồng",
    message: 'Bạn có chắc muốn xóa bộ hợp đồng "01/2025/HĐKT" không? Thao tác này không thể hoàn tác.',
    confirmLabel: "Xóa hồ sơ",
    danger: true,
  });
  expect(deleteQuestion(contracts[2]).message).toBe('Bạn có chắc muốn xóa bộ hợp đồng "Chưa đặt số" không? Thao tác này không thể hoàn tác.');
});
