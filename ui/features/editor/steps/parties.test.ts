import {
  blankContractPartyB,
  builtInPartyBDirectory,
  defaultWorkspace,
  newContract,
  type BankAccount,
  type Contract,
  type HandoverStaff,
  type PartyAProfile,
  type PartyBProfile,
  type Representative,
} from "../../../model";
import { deepFreeze } from "../../../test/freeze";
import {
  accountToggleText,
  addAccountLine,
  applyHandoverStaff,
  applyPartyAProfile,
  applyPartyBEntry,
  applySigner,
  currentProfile,
  newAccountId,
  newPartyBId,
  partyBToEntry,
  patchAccountLine,
  removeAccountLine,
  renamePartyB,
  savePartyB,
  setPartyAImage,
  setPartyBImage,
  toggleAccount,
  toggleableAccounts,
} from "./parties";

const account = (id: string, accountNumber: string, label = "", bankName = ""): BankAccount => ({ id, label, accountNumber, bankName });

const rep = (over: Partial<Representative> = {}): Representative => ({
  id: "rep_1",
  salutation: "Bà",
  fullName: "Nguyễn Thị Lan",
  title: "Phó Giám đốc",
  authorizationText: "",
  ...over,
});

const staff = (over: Partial<HandoverStaff> = {}): HandoverStaff => ({
  id: "staff_1",
  salutation: "Ông",
  fullName: "Trần Văn Bình",
  title: "Chuyên viên",
  department: "Phòng Truyền thông",
  ...over,
});

const profile = (over: Partial<PartyAProfile> = {}): PartyAProfile => ({
  id: "partyA_x",
  governingAgency: "SỞ VĂN HÓA",
  name: "TRUNG TÂM X",
  shortName: "TT X",
  unitCode: "1234567",
  address: "1 Phố Huế",
  taxCode: "0100",
  phone: "024 1",
  email: "x@example.vn",
  defaultLocation: "Hội trường X",
  defaultFundingSource: "",
  bankAccounts: [account("acc_kb", "9523", "Kho bạc", "KBNN"), account("acc_vcb", "0011", "", "Vietcombank")],
  representatives: [rep({ signatureId: "sig_rep" }), rep({ id: "rep_2", fullName: "Lê Văn Cường" })],
  handoverStaff: [staff({ signatureId: "sig_staff" })],
  departmentHeadName: "",
  paymentAccountantName: "",
  chiefAccountantName: "",
  unitHeadName: "",
  unitHeadTitle: "Giám đốc",
  stampId: "sig_stamp",
  ...over,
});

/** A contract as the program makes it, with a Party A that has every slot the assignment dialog sets. */
function contract(over: Partial<Contract> = {}): Contract {
  const base = newContract("design", defaultWorkspace());
  return deepFreeze({
    ...base,
    deliveryLocation: "",
    handoverEmail: "",
    signLocationShort: "Cũ",
    partyA: {
      ...base.partyA,
      profileId: "",
      name: "Gõ tay",
      handoverReceiverName: "Người cũ",
      handoverReceiverTitle: "Cán bộ",
      departmentHeadSignatureId: "sig_head",
      paymentAccountantSignatureId: "sig_pa",
      chiefAccountantSignatureId: "sig_ca",
    },
    paymentAdvance: { ...base.paymentAdvance, requesterName: "R", department: "Phòng cũ" },
    paymentProposal: { ...base.paymentProposal, requesterName: "R", requesterTitle: "T", departmentName: "Phòng cũ" },
    ...over,
  });
}

test("ids of added account lines and new directory entries carry their prefixes", () => {
  expect(newAccountId()).toMatch(/^acc_[0-9a-z]+_[0-9a-z]{0,5}$/);
  expect(newPartyBId()).toMatch(/^partyB_[0-9a-z]+_[0-9a-z]{0,5}$/);
});

describe("the current profile", () => {
  const a = profile({ id: "a" });
  const b = profile({ id: "b" });
  test.each([
    ["the one the contract names", [a, b], "b", "b"],
    ["the first when the contract names none (typed by hand)", [a, b], "", "a"],
    ["the first when the named one is gone", [a, b], "gone", "a"],
    ["none without profiles", [], "a", undefined],
  ])("%s", (_, profiles, profileId, expected) => {
    const c = contract();
    expect(currentProfile(profiles, { partyA: { ...c.partyA, profileId } })?.id).toBe(expected);
  });
});

describe("choosing a Party A profile", () => {
  test("Party A holds exactly the profile's copy; the dialog-only slots and other old members go", () => {
    const next = applyPartyAProfile(profile())(contract());
    expect(next.partyA).toEqual({
      profileId: "partyA_x",
      governingAgency: "SỞ VĂN HÓA",
      name: "TRUNG TÂM X",
      shortName: "TT X",
      unitCode: "1234567",
      address: "1 Phố Huế",
      taxCode: "0100",
      phone: "024 1",
      email: "x@example.vn",
      selectedAccounts: [account("acc_kb", "9523", "Kho bạc", "KBNN")],
      salutation: "Bà",
      representativeName: "Nguyễn Thị Lan",
      representativeTitle: "Phó Giám đốc",
      useAuthorization: false,
      authorizationText: "",
      signatureId: "sig_rep",
      stampId: "sig_stamp",
      handoverReceiverName: "Trần Văn Bình",
      handoverReceiverTitle: "Chuyên viên",
      handoverReceiverSalutation: "Ông",
      handoverReceiverSignatureId: "sig_staff",
    });
  });

  test.each([
    ["empty authorisation text", "", false],
    ["blank authorisation text (kept as it is)", "   ", false],
    ["authorisation text", "Theo giấy ủy quyền số 5", true],
  ])("first representative with %s", (_, authorizationText, on) => {
    const next = applyPartyAProfile(profile({ representatives: [rep({ authorizationText })] }))(contract());
    expect([next.partyA.useAuthorization, next.partyA.authorizationText]).toEqual([on, authorizationText]);
  });

  test("a bare profile: no account, defaults for the signer, the receiver's name and title kept, no image keys", () => {
    const bare = profile({
      governingAgency: undefined,
      shortName: "",
      bankAccounts: [],
      representatives: [],
      handoverStaff: [],
      stampId: undefined,
    });
    const a = applyPartyAProfile(bare)(contract()).partyA;
    expect(a).toMatchObject({
      governingAgency: "",
      shortName: "TRUNG TÂM X",
      selectedAccounts: [],
      salutation: "Ông",
      representativeName: "",
      representativeTitle: "Giám đốc",
      useAuthorization: false,
      handoverReceiverName: "Người cũ",
      handoverReceiverTitle: "Cán bộ",
      handoverReceiverSalutation: "Ông",
    });
    for (const key of ["signatureId", "stampId", "handoverReceiverSignatureId"]) expect(a).not.toHaveProperty(key);
  });

  test("the first account is taken even when its number is blank", () => {
    const next = applyPartyAProfile(profile({ bankAccounts: [account("e", ""), account("f", "77")] }))(contract());
    expect(next.partyA.selectedAccounts.map((x) => x.id)).toEqual(["e"]);
  });

  test.each([
    ["empty places are filled", { deliveryLocation: "", handoverEmail: "" }, {}, ["Hội trường X", "TT X", "x@example.vn"]],
    ["filled places are kept, the short place name is not", { deliveryLocation: "Kho", handoverEmail: "me@x.vn" }, {}, ["Kho", "TT X", "me@x.vn"]],
    ["without a default location the address, without a short name the name", {}, { defaultLocation: "", shortName: "" }, ["1 Phố Huế", "TRUNG TÂM X", "x@example.vn"]],
  ])("%s", (_, contractOver, profileOver, expected) => {
    const next = applyPartyAProfile(profile(profileOver))(contract(contractOver));
    expect([next.deliveryLocation, next.signLocationShort, next.handoverEmail]).toEqual(expected);
  });

  test("the payment papers' requesters are not touched", () => {
    const before = contract();
    const next = applyPartyAProfile(profile())(before);
    expect(next.paymentAdvance).toBe(before.paymentAdvance);
    expect(next.paymentProposal).toBe(before.paymentProposal);
  });
});

describe("account toggles and lines", () => {
  const kb = account("acc_kb", "9523", "Kho bạc", "KBNN");
  const vcb = account("acc_vcb", "0011", "", "Vietcombank");
  const withSelected = (...accounts: BankAccount[]) => contract({ partyA: { ...contract().partyA, selectedAccounts: accounts } });
  const numbers = (c: Contract) => c.partyA.selectedAccounts.map((a) => `${a.id}:${a.accountNumber}`);

  test.each([
    ["an unselected account is appended as a copy", [kb], vcb, ["acc_kb:9523", "acc_vcb:0011"]],
    ["a selected account is removed", [kb, vcb], kb, ["acc_vcb:0011"]],
    ["every selected account of that number goes, whatever its id", [account("hand", "9523"), vcb, kb], kb, ["acc_vcb:0011"]],
    ["on an empty selection the account is added", [], kb, ["acc_kb:9523"]],
  ])("%s", (_, selected, pressed, expected) => {
    expect(numbers(toggleAccount(pressed)(withSelected(...selected)))).toEqual(expected);
  });

  test("pressing an unselected account's toggle twice leaves the selection as it was", () => {
    const before = withSelected(kb);
    expect(toggleAccount(vcb)(toggleAccount(vcb)(before)).partyA.selectedAccounts).toEqual(before.partyA.selectedAccounts);
  });

  test("the appended copy is a new record", () => {
    const next = toggleAccount(vcb)(withSelected());
    expect(next.partyA.selectedAccounts[0]).toEqual(vcb);
    expect(next.partyA.selectedAccounts[0]).not.toBe(vcb);
  });

  test("toggles are offered for numbered accounts, reading tick or plus, number and label else bank", () => {
    const p = profile({ bankAccounts: [kb, account("blank", "  "), vcb] });
    expect(toggleableAccounts(p).map((a) => a.id)).toEqual(["acc_kb", "acc_vcb"]);
    expect(toggleableAccounts(undefined)).toEqual([]);
    expect(accountToggleText(kb, true)).toBe("✓ 9523 (Kho bạc)");
    expect(accountToggleText(vcb, false)).toBe("+ 0011 (Vietcombank)");
  });

  test("a line added by hand, edited and deleted", () => {
    const added = addAccountLine(() => "acc_new")(withSelected(kb));
    expect(added.partyA.selectedAccounts[1]).toEqual({ id: "acc_new", label: "Tài khoản", accountNumber: "", bankName: "" });
    const edited = patchAccountLine(1, { accountNumber: "555", bankName: "BIDV" })(deepFreeze(added));
    expect(edited.partyA.selectedAccounts[1]).toMatchObject({ accountNumber: "555", bankName: "BIDV", label: "Tài khoản" });
    expect(edited.partyA.selectedAccounts[0]).toBe(added.partyA.selectedAccounts[0]);
    expect(removeAccountLine(1)(deepFreeze(edited)).partyA.selectedAccounts).toEqual([kb]);
  });

  test("a profile account selected again after its line was edited: the two lines edit and delete apart", () => {
    const edited = patchAccountLine(0, { accountNumber: "9524" })(toggleAccount(kb)(withSelected()));
    const twice = toggleAccount(kb)(deepFreeze(edited));
    // The copy rule keeps the profile's id, so both lines carry it.
    expect(numbers(twice)).toEqual(["acc_kb:9524", "acc_kb:9523"]);
    expect(numbers(patchAccountLine(1, { accountNumber: "1" })(deepFreeze(twice)))).toEqual(["acc_kb:9524", "acc_kb:1"]);
    expect(numbers(removeAccountLine(0)(deepFreeze(twice)))).toEqual(["acc_kb:9523"]);
    expect(numbers(removeAccountLine(5)(deepFreeze(twice)))).toEqual(numbers(twice));
  });
});

describe("picking the signer", () => {
  const before = (signatureId?: string) =>
    contract({ partyA: { ...contract().partyA, ...(signatureId ? { signatureId } : {}), useAuthorization: true, authorizationText: "cũ" } });

  test.each([
    ["with a signature and no authorisation", rep({ signatureId: "sig_new" }), "sig_old", false, "sig_new"],
    ["without a signature keeps the previous one", rep({ authorizationText: "Theo giấy ủy quyền số 1" }), "sig_old", true, "sig_old"],
    ["without a signature and none before leaves no key", rep({ authorizationText: " " }), undefined, false, undefined],
  ])("%s", (_, r, previous, on, signature) => {
    const a = applySigner(r)(before(previous)).partyA;
    expect([a.salutation, a.representativeName, a.representativeTitle, a.useAuthorization, a.authorizationText]).toEqual([
      r.salutation,
      r.fullName,
      r.title,
      on,
      r.authorizationText,
    ]);
    expect(a.signatureId).toBe(signature);
    expect("signatureId" in a).toBe(signature !== undefined);
  });
});

describe("picking the handover receiver", () => {
  test.each([
    ["with a department, the papers take it", staff({ signatureId: "sig_s" }), "Phòng Truyền thông", "sig_s"],
    ["without a department, the papers keep theirs", staff({ department: "" }), "Phòng cũ", undefined],
  ])("%s", (_, s, department, signature) => {
    const before = contract({ partyA: { ...contract().partyA, handoverReceiverSignatureId: "sig_prev" } });
    const next = applyHandoverStaff(s)(before);
    expect(next.partyA).toMatchObject({
      handoverReceiverSalutation: "Ông",
      handoverReceiverName: "Trần Văn Bình",
      handoverReceiverTitle: "Chuyên viên",
    });
    expect(next.partyA.handoverReceiverSignatureId).toBe(signature);
    expect("handoverReceiverSignatureId" in next.partyA).toBe(signature !== undefined);
    expect([next.paymentAdvance.requesterName, next.paymentAdvance.department]).toEqual(["Trần Văn Bình", department]);
    expect([next.paymentProposal.requesterName, next.paymentProposal.requesterTitle, next.paymentProposal.departmentName]).toEqual([
      "Trần Văn Bình",
      "Chuyên viên",
      department,
    ]);
    // Everything else of Party A stays.
    expect(next.partyA.departmentHeadSignatureId).toBe("sig_head");
  });
});

describe("Party B", () => {
  const entry = (over: Partial<PartyBProfile> = {}): PartyBProfile => ({
    id: "partyB_abc",
    name: "CÔNG TY TNHH ABC",
    shortName: "ABC",
    address: "2 Láng Hạ",
    taxCode: "0101",
    phone: "",
    salutation: "Bà",
    representativeName: "Phạm Thu Hà",
    representativeTitle: "Giám đốc",
    authorizationText: "",
    beneficiaryName: "CÔNG TY TNHH ABC VIỆT NAM",
    bankAccount: "123",
    bankName: "ACB",
    notes: "Thiết kế",
    ...over,
  });

  test("a directory entry replaces Party B and links it; notes stay in the directory", () => {
    const before = contract({ partyB: { ...blankContractPartyB(), name: "Old", useAuthorization: true, signatureId: "sig_old" } });
    expect(applyPartyBEntry(entry({ stampId: "sig_st" }))(before).partyB).toEqual({
      profileId: "partyB_abc",
      name: "CÔNG TY TNHH ABC",
      shortName: "ABC",
      address: "2 Láng Hạ",
      taxCode: "0101",
      phone: "",
      salutation: "Bà",
      representativeName: "Phạm Thu Hà",
      representativeTitle: "Giám đốc",
      useAuthorization: false,
      authorizationText: "",
      beneficiaryName: "CÔNG TY TNHH ABC VIỆT NAM",
      bankAccount: "123",
      bankName: "ACB",
      stampId: "sig_st",
    });
  });

  test.each([
    ["empty short name and beneficiary fall back to the name", { shortName: "", beneficiaryName: "" }, ["CÔNG TY TNHH ABC", "CÔNG TY TNHH ABC", false]],
    ["an authorisation text switches it on", { authorizationText: "Theo giấy Ủy quyền số 9" }, ["ABC", "CÔNG TY TNHH ABC VIỆT NAM", true]],
  ])("%s", (_, over, [shortName, beneficiary, on]) => {
    const b = applyPartyBEntry(entry(over))(contract()).partyB;
    expect([b.shortName, b.beneficiaryName, b.useAuthorization]).toEqual([shortName, beneficiary, on]);
  });

  test("typed letter by letter, the beneficiary follows the name until it is given a text of its own", () => {
    let c = contract({ partyB: blankContractPartyB() });
    for (const name of ["C", "CT", "CTY"]) {
      c = renamePartyB(name)(deepFreeze(c));
      expect([c.partyB.name, c.partyB.beneficiaryName]).toEqual([name, name]);
    }
    c = { ...c, partyB: { ...c.partyB, beneficiaryName: "Người thụ hưởng riêng" } };
    c = renamePartyB("CTY A")(deepFreeze(c));
    expect([c.partyB.name, c.partyB.beneficiaryName]).toEqual(["CTY A", "Người thụ hưởng riêng"]);
  });

  test.each([
    ["an empty beneficiary follows", "", "Old", "New"],
    ["a beneficiary equal to the old name follows", "Old", "Old", "New"],
    ["a beneficiary of its own stays", "Other", "Old", "Other"],
  ])("renaming: %s", (_, beneficiaryName, name, expected) => {
    const before = contract({ partyB: { ...blankContractPartyB(), name, beneficiaryName } });
    expect(renamePartyB("New")(before).partyB.beneficiaryName).toBe(expected);
  });

  test("image slots are named and removed; nothing else changes", () => {
    const before = contract({ showSignatures: false });
    const named = setPartyBImage("stampId", "sig_1")(setPartyAImage("handoverReceiverSignatureId", "sig_2")(before));
    expect([named.partyB.stampId, named.partyA.handoverReceiverSignatureId, named.showSignatures]).toEqual(["sig_1", "sig_2", false]);
    const removed = setPartyBImage("stampId", "")(setPartyAImage("handoverReceiverSignatureId", "")(deepFreeze(named)));
    expect("stampId" in removed.partyB).toBe(false);
    expect("handoverReceiverSignatureId" in removed.partyA).toBe(false);
    expect(removed.partyA.departmentHeadSignatureId).toBe("sig_head");
  });
});

describe("saving Party B into the directory", () => {
  const typed = { ...blankContractPartyB(), name: "CÔNG TY MỚI", representativeName: "Hà", signatureId: "sig_b" };

  test.each([["empty", ""], ["blank", "  \t"]])("a %s name gives the warning and nothing to save", (_, name) => {
    expect(savePartyB({ ...typed, name }, [])).toEqual({ kind: "missingName", message: "Vui lòng nhập Tên nhà thầu trước khi lưu danh bạ." });
  });

  test("a typed Party B becomes a new entry under a new id, linked to the contract", () => {
    const outcome = savePartyB(typed, builtInPartyBDirectory(), () => "partyB_new");
    if (outcome.kind !== "saved") throw new Error(outcome.kind);
    expect(outcome.entry).toEqual({
      id: "partyB_new",
      name: "CÔNG TY MỚI",
      shortName: "CÔNG TY MỚI",
      address: "",
      taxCode: "",
      phone: "",
      salutation: "Ông",
      representativeName: "Hà",
      representativeTitle: "Giám đốc",
      authorizationText: "",
      beneficiaryName: "CÔNG TY MỚI",
      bankAccount: "",
      bankName: "",
      signatureId: "sig_b",
    });
    expect(outcome.message).toBe('Đã lưu "CÔNG TY MỚI" vào Danh bạ Bên B.');
    expect(outcome.link(contract({ partyB: typed })).partyB.profileId).toBe("partyB_new");
  });

  test("a Party B from the directory is saved over its entry under the same id, keeping the entry's notes", () => {
    const directory = builtInPartyBDirectory();
    const source = directory[3];
    expect(source.notes).toBeTruthy();
    const edited = { ...applyPartyBEntry(source)(contract()).partyB, phone: "0909 000 000" };
    const outcome = savePartyB(edited, directory, () => "never");
    if (outcome.kind !== "saved") throw new Error(outcome.kind);
    expect(outcome.entry).toEqual({ ...source, phone: "0909 000 000" });
  });

  test.each([
    ["keeps the notes of the entry it is saved over", { notes: "Ghi chú" }, "Ghi chú"],
    ["keeps empty notes as they are", { notes: "" }, ""],
    ["has no notes for an entry without them", {}, undefined],
    ["has no notes for a new entry", undefined, undefined],
  ])("the entry %s", (_, existing, notes) => {
    const entry = partyBToEntry({ ...typed, profileId: "partyB_x" }, existing && ({ id: "partyB_x", ...existing } as PartyBProfile));
    expect(entry.notes).toBe(notes);
    expect("notes" in entry).toBe(notes !== undefined);
    expect(entry.id).toBe("partyB_x");
  });

  test("a link to an entry deleted since saves under that id again", () => {
    const outcome = savePartyB({ ...typed, profileId: "partyB_gone" }, [], () => "partyB_new");
    expect(outcome.kind === "saved" && outcome.entry.id).toBe("partyB_gone");
  });
});
