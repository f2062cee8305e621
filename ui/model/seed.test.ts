import { defaultWorkspace } from "./factory";
import { blankPartyAProfile, builtInPartyAProfile, builtInPartyBDirectory, defaultSettings } from "./seed";

afterEach(() => vi.useRealTimers());

describe("defaultWorkspace", () => {
  it("is stored as the pretty text that begins with the format version and the theme", () => {
    const text = JSON.stringify(defaultWorkspace(), null, 2);
    expect(text.startsWith('{\n  "schemaVersion": 2,\n  "theme": "light",\n  "settings": {\n    "preset": "nd30_2020",')).toBe(true);
    expect(text).toContain('\n  "customTemplates": [],\n  "signatures": [],\n  "contracts": []\n}');
    expect(text).toContain("TRUNG TÂM"); // non-ASCII written as it is
    expect(text).not.toContain("null");
    expect(text).not.toContain("stampId"); // optional ids never set are left out
    const ws = defaultWorkspace();
    expect(Object.keys(ws)).toEqual([
      "schemaVersion", "theme", "settings", "partyAProfiles", "defaultPartyAId", "partyBDirectory",
      "legalBasisLibrary", "customTemplates", "signatures", "contracts",
    ]);
    expect([ws.partyAProfiles.length, ws.partyBDirectory.length, ws.legalBasisLibrary.length]).toEqual([1, 9, 5]);
    expect(ws.defaultPartyAId).toBe(ws.partyAProfiles[0].id);
  });

  it("starts from a copy of the default settings", () => {
    const ws = defaultWorkspace();
    expect(ws.settings).toEqual(defaultSettings);
    expect(ws.settings).not.toBe(defaultSettings);
    expect(defaultSettings).toMatchObject({
      marginTopMm: 20,
      marginBottomMm: 20,
      marginLeftMm: 30,
      marginRightMm: 15,
      fontSizePt: 13.5,
      lineSpacing: 1.2,
      showPageNumbers: false,
      defaultExportMode: "split",
      defaultExportFormat: "docx",
      includeSignaturesByDefault: false,
      autoCheckUpdates: true,
    });
    expect(defaultSettings.defaultCity.trim()).not.toBe("");
    expect(defaultSettings.updateManifestUrl).toMatch(/^https:\/\/[^\s]+\/latest\.json$/);
  });
});

describe("built-in client profile", () => {
  it("fills every text and has the fixed people and accounts", () => {
    vi.useFakeTimers({ now: new Date(2027, 0, 2, 8, 0) });
    const p = builtInPartyAProfile();
    expect(p.id).toMatch(/^partyA_[a-z0-9_]+$/);
    for (const key of ["governingAgency", "name", "shortName", "unitCode", "address", "taxCode", "phone", "email", "departmentHeadName", "unitHeadName"] as const) {
      expect(p[key]?.trim(), key).toBeTruthy();
    }
    expect(p.name).toBe(p.name.toUpperCase());
    expect(p.defaultLocation).toBe(`${p.shortName} – ${p.address}`);
    expect(p.defaultFundingSource).toBe("Nguồn ngân sách nhà nước năm 2027");
    expect(p.bankAccounts.map((a) => a.id.split("_")[0])).toEqual(["acc", "acc"]);
    expect(p.bankAccounts[0].bankName).toMatch(/^Kho bạc Nhà nước/);
    expect(p.representatives.map((r) => [r.salutation, r.title, r.authorizationText.startsWith("Theo giấy ủy quyền số:")])).toEqual([
      ["Bà", "Giám đốc", false],
      ["Bà", "Phó Giám đốc", true],
    ]);
    expect(p.representatives[0].authorizationText).toBe("");
    expect(p.handoverStaff).toHaveLength(1);
    expect(p.handoverStaff[0]).toMatchObject({ salutation: "Ông", title: "Chuyên viên" });
    expect([p.paymentAccountantName, p.chiefAccountantName, p.unitHeadTitle]).toEqual(["", "", "Giám đốc"]);
    expect(p.unitHeadName).toBe(p.representatives[0].fullName);
    expect(p).not.toHaveProperty("stampId");
    expect(builtInPartyAProfile()).toEqual(p);
    expect(builtInPartyAProfile().bankAccounts).not.toBe(p.bankAccounts);
  });

  it("has a blank counterpart with new ids", () => {
    vi.useFakeTimers({ now: new Date(2026, 5, 1, 8, 0) });
    const a = blankPartyAProfile();
    const b = blankPartyAProfile();
    expect(a.id).not.toBe(b.id);
    expect(a).toMatchObject({
      name: "",
      shortName: "",
      defaultLocation: "",
      defaultFundingSource: "Nguồn ngân sách nhà nước năm 2026",
      bankAccounts: [{ label: "Tài khoản chính", accountNumber: "", bankName: "" }],
      representatives: [{ salutation: "Ông", fullName: "", title: "Giám đốc", authorizationText: "" }],
      handoverStaff: [{ salutation: "Ông", fullName: "", title: "Chuyên viên", department: "" }],
      unitHeadTitle: "Giám đốc",
    });
    expect(a).not.toHaveProperty("governingAgency");
    expect(a).not.toHaveProperty("stampId");
    expect([a.bankAccounts[0].id, a.representatives[0].id, a.handoverStaff[0].id].map((id) => id.split("_")[0])).toEqual(["acc", "rep", "staff"]);
  });
});

describe("built-in directory", () => {
  const dir = builtInPartyBDirectory();

  it("holds nine firms with the notes of their line of work", () => {
    expect(dir.map((b) => b.notes)).toEqual([
      "Quay phim, chụp ảnh họp báo & sự kiện",
      "Visual, video, trailer sự kiện",
      "Sản xuất TVC quảng bá",
      "Thiết kế bộ nhận diện & Website",
      "Thiết kế nhận diện (ký theo giấy ủy quyền)",
      "Sản xuất bộ sản phẩm nhận diện, móc khóa, mascot, túi quà",
      "May in áo đồng phục sự kiện",
      "Đơn vị báo giá cạnh tranh 1",
      "Đơn vị báo giá cạnh tranh 2",
    ]);
    expect(new Set(dir.map((b) => b.id)).size).toBe(9);
    expect(new Set(dir.map((b) => b.name.trim().toUpperCase())).size).toBe(9);
    for (const b of dir) {
      expect(b.id).toMatch(/^partyB_[a-z0-9_]+$/);
      expect(b.name).toBe(b.name.toUpperCase());
      expect(b.beneficiaryName).toBe(b.beneficiaryName.toUpperCase());
      for (const key of ["shortName", "address", "taxCode", "representativeName", "beneficiaryName"] as const) expect(b[key].trim(), key).not.toBe("");
    }
  });

  it("has the fixed mix of salutations, titles, telephones and accounts", () => {
    expect(dir.filter((b) => b.salutation === "Ông")).toHaveLength(7);
    expect(dir.filter((b) => b.salutation === "Bà")).toHaveLength(2);
    expect(dir.filter((b) => b.phone !== "")).toHaveLength(2);
    expect(dir.map((b) => b.representativeTitle).filter((t) => t !== "Giám đốc")).toEqual(["Giám đốc thiết kế"]);
    expect(dir.map((b) => b.authorizationText !== "")).toEqual([false, false, false, false, true, false, false, false, false]);
    expect(dir.map((b) => b.bankAccount !== "" && b.bankName !== "")).toEqual([true, true, true, true, true, true, true, false, false]);
    expect(dir.slice(7).map((b) => [b.bankAccount, b.bankName])).toEqual([["", ""], ["", ""]]);
  });

  it("lists the authorised design director as the fourth firm again", () => {
    const [fourth, fifth] = [dir[3], dir[4]];
    expect([fifth.taxCode, fifth.bankAccount, fifth.beneficiaryName]).toEqual([fourth.taxCode, fourth.bankAccount, fourth.beneficiaryName]);
    expect(fifth.name.startsWith(fourth.name)).toBe(true);
    expect(fifth.name).toMatch(/\(.*ỦY QUYỀN.*\)$/);
    expect(fifth.authorizationText).toMatch(/^Theo giấy ủy quyền/);
  });

  it("is a new copy on every call", () => {
    const again = builtInPartyBDirectory();
    again[0].name = "ĐÃ SỬA";
    expect(builtInPartyBDirectory()[0].name).toBe(dir[0].name);
  });
});
