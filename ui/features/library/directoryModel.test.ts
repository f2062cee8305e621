import { blankPartyAProfile, builtInPartyAProfile, builtInPartyBDirectory, defaultWorkspace, type PartyAProfile, type PartyBProfile, type Workspace } from "../../model";
import { createAppStore } from "../../store/appStore";
import { fakeHost } from "../../test/fakeHost";
import {
  deleteEntryQuestion,
  filterDirectory,
  initialProfileId,
  loadBuiltInData,
  newDirectoryEntry,
  profileCommands,
  seedLoadMessage,
  shownEntry,
  shownProfile,
  withImage,
  withRowAdded,
  withRowRemoved,
  withRowReplaced,
} from "./directoryModel";

const profile = (id: string, name = id): PartyAProfile => ({ ...blankPartyAProfile(), id, name });
const entry = (id: string, name: string, taxCode = "", representativeName = ""): PartyBProfile => ({
  ...newDirectoryEntry(),
  id,
  name,
  taxCode,
  representativeName,
});

describe("the shown client profile", () => {
  const a = profile("a");
  const b = profile("b");
  const ws = (patch: Partial<Workspace>): Workspace => ({ ...defaultWorkspace(), ...patch });

  it.each<[string, Workspace, string]>([
    ["the default profile", ws({ partyAProfiles: [a, b], defaultPartyAId: "b" }), "b"],
    ["no default: the first profile", ws({ partyAProfiles: [a, b], defaultPartyAId: "" }), "a"],
    ["no profile at all: empty", ws({ partyAProfiles: [], defaultPartyAId: "" }), ""],
  ])("starts with %s", (_title, workspace, id) => {
    expect(initialProfileId(workspace)).toBe(id);
  });

  it.each<[string, PartyAProfile[], string, string | undefined]>([
    ["the profile with the id", [a, b], "b", "b"],
    ["an id no longer there: the first profile", [a, b], "gone", "a"],
    ["an empty id: the first profile", [a, b], "", "a"],
    ["no profiles: none", [], "a", undefined],
  ])("%s", (_title, profiles, id, shown) => {
    expect(shownProfile(profiles, id)?.id).toBe(shown);
  });
});

describe("the contractor list and the shown contractor", () => {
  const directory = [
    entry("p1", "CÔNG TY TNHH ÁNH DƯƠNG", "0312345678", "Nguyễn Văn An"),
    entry("p2", "Công ty CP Bình Minh", "0109999999", "Trần Thị Bích"),
    entry("p3", "NHÀ IN SỐ 7", "", "Lê Văn Cường"),
  ];

  it.each<[string, string, string[]]>([
    ["blank search lists every entry in stored order", "  ", ["p1", "p2", "p3"]],
    ["a tax code fragment", "9999", ["p2"]],
    ["the name, lower-cased, Vietnamese capitals included", " ánh dương ", ["p1"]],
    ["the representative", "cường", ["p3"]],
    ["several matches keep the stored order", "công ty", ["p1", "p2"]],
    ["no match", "không có", []],
  ])("%s", (_title, search, ids) => {
    expect(filterDirectory(directory, search).map((e) => e.id)).toEqual(ids);
  });

  it.each<[string, string | null, string, string | undefined]>([
    ["the selected entry", "p2", "", "p2"],
    ["the selected entry stays shown though the search hides it", "p2", "nhà in", "p2"],
    ["nothing selected: the first entry that passes the search", null, "nhà in", "p3"],
    ["a deleted selection: the first entry that passes the search", "gone", "công ty", "p1"],
    ["nothing passes the search: none", null, "không có", undefined],
  ])("%s", (_title, selected, search, shown) => {
    expect(shownEntry(directory, selected, search)?.id).toBe(shown);
  });

  it("an empty directory shows nothing", () => {
    expect(shownEntry([], "p1", "")).toBeUndefined();
  });
});

describe("rows of a client profile", () => {
  const base: PartyAProfile = {
    ...profile("a"),
    representatives: [
      { id: "r1", salutation: "Bà", fullName: "Giám đốc ký", title: "Giám đốc", authorizationText: "" },
      { id: "r2", salutation: "Ông", fullName: "Phó", title: "Phó Giám đốc", authorizationText: "Theo giấy ủy quyền" },
      { id: "r3", salutation: "Ông", fullName: "Thứ ba", title: "Phó Giám đốc", authorizationText: "" },
    ],
  };
  const frozen = structuredClone(base);

  it.each([
    ["bankAccounts", "acc_", { label: "Tài khoản mới", accountNumber: "", bankName: "" }],
    ["representatives", "rep_", { salutation: "Bà", fullName: "", title: "Phó Giám đốc", authorizationText: "" }],
    ["handoverStaff", "staff_", { salutation: "Ông", fullName: "", title: "Chuyên viên", department: "" }],
  ] as const)("adding to %s appends a new row after the kept ones", (list, prefix, fields) => {
    const next = withRowAdded(base, list);
    const rows = next[list] as { id: string }[];
    expect(rows.slice(0, -1)).toEqual(base[list]);
    const { id, ...rest } = rows.at(-1)!;
    expect(id.startsWith(prefix)).toBe(true);
    expect(rest).toEqual(fields);
    expect(withRowAdded(base, list)[list].at(-1)!.id).not.toBe(id);
  });

  it("deleting a row keeps the others in their order, so the first representative still signs", () => {
    expect(withRowRemoved(base, "representatives", "r2").representatives.map((r) => r.id)).toEqual(["r1", "r3"]);
    expect(withRowRemoved(base, "representatives", "r1").representatives.map((r) => r.id)).toEqual(["r2", "r3"]);
    expect(withRowRemoved(base, "representatives", "gone").representatives).toEqual(base.representatives);
    expect(base).toEqual(frozen);
  });

  it("editing a row replaces it in place", () => {
    const next = withRowReplaced(base, "representatives", { ...base.representatives[1], fullName: "Đổi tên" });
    expect(next.representatives.map((r) => [r.id, r.fullName])).toEqual([
      ["r1", "Giám đốc ký"],
      ["r2", "Đổi tên"],
      ["r3", "Thứ ba"],
    ]);
    expect(next.bankAccounts).toBe(base.bankAccounts);
    expect(base).toEqual(frozen);
  });
});

describe("image choices", () => {
  it.each<[string, { signatureId?: string }, string, { signatureId?: string }]>([
    ["choosing sets the id", {}, "sig_1", { signatureId: "sig_1" }],
    ["another choice replaces it", { signatureId: "sig_1" }, "sig_2", { signatureId: "sig_2" }],
    ["clearing removes the member", { signatureId: "sig_1" }, "", {}],
    ["clearing what was never set stores nothing", {}, "", {}],
  ])("%s", (_title, record, id, expected) => {
    const next = withImage({ id: "r", ...record }, "signatureId", id);
    expect(next).toEqual({ id: "r", ...expected });
    expect(Object.keys(next)).toEqual(Object.keys({ id: "r", ...expected }));
    expect(JSON.stringify(next)).not.toContain('""');
  });

  it("clearing one image keeps the other and every other member, notes included", () => {
    const stored: PartyBProfile = { ...entry("p", "A"), notes: "Đơn vị báo giá cạnh tranh 2", signatureId: "s", stampId: "t" };
    const { stampId: _stampId, ...rest } = stored;
    expect(withImage(stored, "stampId", "")).toEqual(rest);
  });
});

describe("profile commands and default switching", () => {
  const a = profile("a");
  const b = profile("b");
  const ws = (profiles: PartyAProfile[], defaultPartyAId: string): Workspace => ({
    ...defaultWorkspace(),
    partyAProfiles: profiles,
    defaultPartyAId,
  });

  it.each<[string, Workspace, PartyAProfile, { setDefault: boolean; remove: boolean }]>([
    ["one profile, the default: neither button", ws([a], "a"), a, { setDefault: false, remove: false }],
    ["the default of two: delete only", ws([a, b], "a"), a, { setDefault: false, remove: true }],
    ["the other of two: both", ws([a, b], "a"), b, { setDefault: true, remove: true }],
  ])("%s", (_title, workspace, shown, commands) => {
    expect(profileCommands(workspace, shown)).toEqual(commands);
  });

  it("deleting the default profile makes the first remaining one the default; the last one stays", () => {
    const store = createAppStore(fakeHost().host);
    const c = profile("c");
    store.actions.upsertPartyA(a);
    store.actions.upsertPartyA(b);
    store.actions.upsertPartyA(c);
    store.actions.setDefaultPartyA("b");
    const first = store.getState().workspace.partyAProfiles[0].id;
    store.actions.deletePartyA("b");
    let ws = store.getState().workspace;
    expect(ws.defaultPartyAId).toBe(first);
    expect(ws.partyAProfiles.map((p) => p.id)).toEqual([first, "a", "c"]);
    for (const p of [first, "a"]) store.actions.deletePartyA(p);
    ws = store.getState().workspace;
    expect(ws.partyAProfiles.map((p) => p.id)).toEqual(["c"]);
    expect(ws.defaultPartyAId).toBe("c");
    store.actions.deletePartyA("c");
    expect(store.getState().workspace.partyAProfiles.map((p) => p.id)).toEqual(["c"]);
    store.dispose();
  });
});

describe("bulk loads", () => {
  it("loading the built-in data twice adds no second profile, restores its values after asking, and reports only appended firms", async () => {
    const store = createAppStore(fakeHost().host);
    const notes: string[] = [];
    const actions = { ...store.actions, notify: (message: string) => notes.push(message) };
    const builtIn = builtInPartyAProfile();
    const workspace = () => store.getState().workspace;
    store.actions.upsertPartyA(profile("partyA_own", "Sở Khác"));
    store.actions.setDefaultPartyA("partyA_own");
    store.actions.deletePartyB(builtInPartyBDirectory()[0].id);
    const profiles = workspace().partyAProfiles.length;

    expect(await loadBuiltInData(workspace(), actions)).toBe(builtIn.id);
    expect(workspace().defaultPartyAId).toBe(builtIn.id);
    // Loading again over the unchanged built-in profile asks nothing.
    const asked: unknown[] = [];
    const answering = (answer: boolean) => ({
      ...actions,
      confirmDialog: async (question: unknown) => (asked.push(question), answer),
    });
    expect(await loadBuiltInData(workspace(), answering(false))).toBe(builtIn.id);
    expect(asked).toEqual([]);

    // The clerk's own edits are replaced only after the shared confirmation, naming the profile.
    const edited = { ...builtIn, name: "Đã sửa", representatives: [] };
    store.actions.upsertPartyA(edited);
    const before = workspace();
    expect(await loadBuiltInData(workspace(), answering(false))).toBeNull();
    expect(workspace()).toBe(before);
    expect(asked).toEqual([expect.objectContaining({ title: "Nạp lại hồ sơ chuẩn", message: expect.stringContaining('"Đã sửa"'), danger: true })]);
    expect(await loadBuiltInData(workspace(), answering(true))).toBe(builtIn.id);
    const stored = workspace().partyAProfiles;
    expect(stored).toHaveLength(profiles);
    expect(stored.filter((p) => p.id === builtIn.id)).toEqual([builtIn]);
    expect(workspace().partyBDirectory.map((e) => e.id).sort()).toEqual(builtInPartyBDirectory().map((e) => e.id).sort());
    expect(notes).toEqual([seedLoadMessage(builtIn.name, 1), seedLoadMessage(builtIn.name, 0), seedLoadMessage(builtIn.name, 0)]);
    store.dispose();
  });

  it("the report and the deletion question word for word", () => {
    expect(seedLoadMessage("TRUNG TÂM X", 3)).toBe("Đã cập nhật hồ sơ TRUNG TÂM X & đồng bộ danh bạ đối tác (+3 công ty mới).");
    expect(deleteEntryQuestion(entry("p", "CÔNG TY A"))).toEqual({
      title: "Xóa nhà thầu khỏi danh bạ",
      message: 'Bạn có chắc muốn xóa "CÔNG TY A" khỏi danh bạ Bên B không?',
      confirmLabel: "Xóa đối tác",
      danger: true,
    });
  });
});

describe("a new directory entry", () => {
  it("has a fresh id, the placeholder name and every other text empty", () => {
    const created = newDirectoryEntry();
    expect(created.id).toMatch(/^partyB_/);
    expect(Object.keys(created).slice(0, 2)).toEqual(["id", "name"]);
    expect(created).toEqual({
      id: created.id,
      name: "CÔNG TY TNHH ...",
      shortName: "",
      address: "",
      taxCode: "",
      phone: "",
      salutation: "Ông",
      representativeName: "",
      representativeTitle: "Giám đốc",
      authorizationText: "",
      beneficiaryName: "",
      bankAccount: "",
      bankName: "",
    });
  });
});
