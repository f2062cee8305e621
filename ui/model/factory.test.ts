import { defaultOpinionSections, defaultScheduleColumns } from "./catalogues";
import { defaultClauses } from "./clauses";
import { defaultWorkspace, newContract } from "./factory";
import {
  builtInCity,
  builtInDepartment,
  builtInDepartmentHeadName,
  builtInGoverningAgency,
  builtInPartyAProfile,
  builtInRecipientTitle,
} from "./seed";
import type { Contract, ContractType, GroupRow, ItemRow, PartyAProfile, Workspace } from "./types";

// 09:00 local time on 25 December 2025: the offsets roll into 2026.
beforeEach(() => vi.useFakeTimers({ now: new Date(2025, 11, 25, 9, 0) }));
afterEach(() => vi.useRealTimers());

const COMMITMENT =
  "Bên bàn giao cam đoan rằng toàn bộ nội dung công việc đang thực hiện và toàn bộ sản phẩm đã được bàn giao đầy đủ. Biên bản được lập thành 02 bản, mỗi bên giữ 01 bản./.";

function withProfile(patch: Partial<PartyAProfile>, ws: Workspace = defaultWorkspace()): Workspace {
  const profile = { ...builtInPartyAProfile(), ...patch };
  return { ...ws, partyAProfiles: [profile], defaultPartyAId: profile.id };
}

/** Every value in a record tree, with the path that leads to it. */
function walk(value: unknown, path: string, visit: (path: string, value: unknown) => void): void {
  visit(path, value);
  if (value && typeof value === "object") for (const [k, v] of Object.entries(value)) walk(v, `${path}.${k}`, visit);
}

describe("newContract by type", () => {
  // type, subject, acceptance/liquidation numbers, item column title, bases+groups, VAT, VAT note,
  // schedule rows, phases, intro verb, links, footer, script rows, clause set
  it.each<[ContractType, string, string, string, string, boolean, string, number, string, number, number, string, string[], string, number, string]>([
    ["production", "cung cấp gói dịch vụ sản xuất bộ sản phẩm nhận diện chương trình", "", "", "Tên hàng hóa dịch vụ", false, "excluded_added", 8, "Giá trên đã bao gồm thuế VAT", 0, 0, "đã vận chuyển và bàn giao", [], "Biên bản giao hàng được lập thành 02 bản, mỗi bên giữ 01 bản./.", 0, "9_clauses"],
    ["tvc", "thực hiện TVC quảng bá chương trình", "", "", "Nội dung công việc", false, "included", 0, "Giá trên đã bao gồm thuế VAT", 0, 0, "đã hoàn thành việc", ["Tải file qua link"], COMMITMENT, 2, "9_clauses"],
    ["visual_video", "thực hiện visual, video, trailer quảng bá chương trình", ".../BBNT", ".../TL", "Danh mục", true, "included", 0, "Giá trên đã bao gồm thuế VAT", 0, 0, "đã hoàn thành việc", ["Tải file qua link"], COMMITMENT, 0, "10_clauses"],
    ["event_media", "cung cấp dịch vụ quay phim, chụp ảnh chương trình", "", "", "Nội dung công việc", false, "included", 0, "Giá trên đã bao gồm thuế VAT", 1, 0, "đã hoàn thành việc", ["Link hình ảnh", "Link video"], COMMITMENT, 0, "9_clauses"],
    ["website", "thực hiện dịch vụ thiết kế, xây dựng website chương trình", "", "", "Nội dung công việc", false, "included", 0, "Giá trên đã bao gồm thuế GTGT và thuế, phí khác nếu có.", 0, 2, "đã hoàn thành việc", ["Tải file qua link"], COMMITMENT, 0, "10_clauses"],
    ["design", "thực hiện dịch vụ thiết kế bộ nhận diện chương trình", "", "", "Nội dung công việc", false, "included", 0, "Giá trên đã bao gồm thuế VAT", 0, 0, "đã hoàn thành việc", ["Tải file qua link"], COMMITMENT, 0, "9_clauses"],
    ["custom", "thực hiện cung cấp dịch vụ theo thỏa thuận", "", "", "Nội dung công việc", false, "included", 0, "Giá trên đã bao gồm thuế VAT", 0, 0, "đã hoàn thành việc", ["Tải file qua link"], COMMITMENT, 0, "9_clauses"],
  ])("%s", (type, subject, acc, liq, colTitle, bases, vatMode, vatRate, vatNote, schedRows, phases, verb, links, footer, scripts, clauseSet) => {
    const c = newContract(type, defaultWorkspace());
    expect(c.contractType).toBe(type);
    expect(c.subjectName).toBe(subject);
    expect([c.acceptanceNumber, c.liquidationNumber]).toEqual([acc, liq]);
    expect(c.itemColumnTitle).toBe(colTitle);
    expect(c.itemColumns?.contentLabel).toBe(colTitle);
    expect(c.itemColumns?.showNote).toBe(false);
    expect([c.useNegotiationBasis, c.useAwardDecisionBasis, c.useRomanGroups]).toEqual([bases, bases, bases]);
    expect([c.vatMode, c.vatRate, c.vatNoteText]).toEqual([vatMode, vatRate, vatNote]);
    expect([c.useEventSchedule, c.eventScheduleRows.length]).toEqual([schedRows > 0, schedRows]);
    expect([c.useMultiPhase, c.phases.length]).toEqual([phases > 0, phases]);
    expect(c.handoverIntroVerb).toBe(verb);
    expect(c.handoverLinks.map((l) => [l.label, l.url])).toEqual(links.map((l) => [l, ""]));
    expect(c.handoverFooterNote).toBe(footer);
    expect([c.useScriptAnnex, c.scriptRows.length]).toEqual([scripts > 0, scripts]);
    expect(c.clauses).toEqual({ ...defaultClauses(clauseSet) });
  });

  // [group roman | "", title, unit, quantity, unit price, detail lines (specs), has note member]
  const row = (i: ItemRow | GroupRow) =>
    i.isGroupHeader
      ? [i.groupRoman, i.title, i.unit, i.quantity, i.unitPrice, i.specs, "note" in i]
      : ["", i.title, i.unit, i.quantity, i.unitPrice, i.specs.split("\n").length, "note" in i];
  it.each<[ContractType, unknown[][]]>([
    ["production", [["", "Sản phẩm hạng mục 01 (ghi rõ quy cách, chất liệu, kích thước)", "Cái", 100, 150000, 3, true], ["", "Sản phẩm hạng mục 02", "Cái", 50, 100000, 1, true]]],
    ["tvc", [["", "Thực hiện TVC quảng bá sự kiện", "Gói", 1, 30000000, 5, true]]],
    ["visual_video", [
      ["I", "VISUAL", "", 0, 0, "", false],
      ["", "Visual chương trình chính", "Gói", 1, 20000000, 2, false],
      ["II", "VIDEO", "", 0, 0, "", false],
      ["", "Video giới thiệu các hoạt động chính của chương trình", "Gói", 1, 15000000, 2, false],
      ["III", "TRAILER", "", 0, 0, "", false],
      ["", "Trailer giới thiệu thông tin chương trình", "Gói", 1, 10000000, 2, false],
    ]],
    ["event_media", [["", "Cung cấp dịch vụ quay phim, chụp ảnh chương trình/sự kiện", "Gói", 1, 5000000, 4, false]]],
    ["website", [["", "Thiết kế, xây dựng website chương trình", "Gói", 1, 40000000, 4, false]]],
    ["design", [["", "Thiết kế bộ nhận diện chương trình / sự kiện", "Gói", 1, 25000000, 3, false]]],
    ["custom", [["", "Thiết kế bộ nhận diện chương trình / sự kiện", "Gói", 1, 25000000, 3, false]]],
  ])("default items of %s", (type, rows) => {
    const items = newContract(type, defaultWorkspace()).items;
    expect(items.map(row)).toEqual(rows);
    for (const i of items) expect(i.id.startsWith(i.isGroupHeader ? "grp_" : "item_")).toBe(true);
  });

  it("writes detail lines (specs) verbatim, joined by line breaks", () => {
    const [tvc] = newContract("tvc", defaultWorkspace()).items as ItemRow[];
    expect(tvc.specs.split("\n")[1]).toBe("- Chất lượng: Full HD, 25–30fps, file .MP4 (H.264/H.265)");
    expect(tvc.note).toBe("");
    const design = newContract("design", defaultWorkspace()).items[0] as ItemRow;
    expect(design.specs.split("\n")[2]).toBe(
      "- Thiết kế các ấn phẩm truyền thông (standee, phướn, giấy mời, thẻ đeo, hashtag...)",
    );
  });

  it("fills the schedule row, the phases and the script rows", () => {
    const ev = newContract("event_media", defaultWorkspace());
    expect(ev.eventScheduleRows[0]).toMatchObject({ timeText: "Từ 13h30 đến 16h30", location: "Địa điểm tổ chức sự kiện" });
    expect(ev.eventScheduleRows[0].content.split("\n")[3]).toBe("- Hoạt động bên lề (Phỏng vấn khách mời)");
    expect(ev.eventScheduleRows[0]).not.toHaveProperty("extraCells");
    expect(ev.eventScheduleRows[0].id).toMatch(/^sched_/);

    const web = newContract("website", withProfile({ email: "nhan@don-vi.example" }));
    expect(web.phases.map((p) => [p.phaseTitle, p.dateRange, p.handoverDate, p.handoverEmail, p.deliverables.split("\n").length])).toEqual([
      ["Giai đoạn 1: Thiết kế, xây dựng website", "Từ ngày 25/12/2025 đến ngày 06/01/2026", "2026-01-06", "nhan@don-vi.example", 3],
      ["Giai đoạn 2: Chạy thử, hiệu chỉnh và hoàn thiện website", "Từ ngày 06/01/2026 đến hết ngày 24/01/2026", "2026-01-22", "nhan@don-vi.example", 2],
    ]);
    expect(web.phases.map((p) => p.id.split("_")[0])).toEqual(["ph1", "ph2"]);
    for (const p of web.phases) {
      expect(p.handoverLinks).toHaveLength(1);
      expect(p.handoverLinks[0]).toMatchObject({ label: "Link trang web", url: "https://" });
      expect(p.handoverLinks[0].id).toMatch(/^lnk_/);
    }

    const tvc = newContract("tvc", defaultWorkspace());
    expect(tvc.scriptRows.map((r) => [r.id.split("_")[0], r.voice, r.displayText])).toEqual([
      ["scr1", "Lời bình mở đầu...", "TIÊU ĐỀ CHƯƠNG TRÌNH"],
      ["scr2", "Lời bình nội dung chính...", "- Thời gian: ...\n- Địa điểm: ..."],
    ]);
    expect(tvc.handoverLinks[0].id).toMatch(/^lnk1_/);
  });
});

describe("newContract common fields", () => {
  it("counts every date from today and fills the fixed texts", () => {
    const c = newContract("design", defaultWorkspace());
    expect(c).toMatchObject({
      status: "draft",
      city: builtInCity,
      contractNumber: ".../HĐKT/2025",
      contractDate: "2025-12-25",
      executionStartDate: "2025-12-25",
      acceptanceDate: "2026-01-04",
      handoverDate: "2026-01-04",
      liquidationDate: "2026-01-08",
      executionEndDate: "2026-01-08",
      mainQuoteDate: "2025-12-22",
      mainQuoteValidityDays: 30,
      negotiationMinutesDate: "2025-12-24",
      awardDecisionDate: "2025-12-24",
      awardDecisionNumber: ".../QĐ-...",
      awardDecisionPackageName: "",
      eventScheduleTitleDate: "2025-12-27",
      objectLinePrefix: "Về việc",
      article2LeadIn:
        "Bên B thực hiện hợp đồng để {subject}, Bên B đảm bảo chất lượng phù hợp yêu cầu đã thống nhất với Bên A. Nội dung cụ thể:",
      designImageCaption: "Hình ảnh thiết kế:",
      scriptAnnexTitle: "KỊCH BẢN TVC QUẢNG BÁ CHƯƠNG TRÌNH",
      useSplitAccounts: false,
      accountSplits: [],
      showSignatures: false,
    });
    expect(c.createdAt).toBe(new Date(2025, 11, 25, 9, 0).toISOString());
    expect(c.updatedAt).toBe(c.createdAt);
    expect(c.multiPhaseNote).toMatch(/^Việc bàn giao tại Giai đoạn 1 không được hiểu là .* theo thỏa thuận tại hợp đồng\.$/);
    expect(c.eventScheduleColumns).toEqual(defaultScheduleColumns());
    expect(c).not.toHaveProperty("designImageDataUrl");
    expect(c.partyB).toEqual({
      name: "",
      shortName: "",
      address: "",
      taxCode: "",
      phone: "",
      salutation: "Ông",
      representativeName: "",
      representativeTitle: "Giám đốc",
      useAuthorization: false,
      authorizationText: "",
      beneficiaryName: "",
      bankAccount: "",
      bankName: "",
    });
    expect(c.competitiveQuotes.map((q) => [q.id.split("_")[0], q.label, q.vendorSalutation, q.vendorRepTitle, q.quoteDate, q.validityDays, q.itemUnitPrices, q.vendorName])).toEqual([
      ["cq1", "Báo giá cạnh tranh 1", "Ông", "Giám đốc", "2025-12-20", 30, {}, ""],
      ["cq2", "Báo giá cạnh tranh 2", "Bà", "Giám đốc", "2025-12-21", 30, {}, ""],
    ]);
  });

  it("copies the legal-basis library in order with its enabled flags", () => {
    const ws = defaultWorkspace();
    ws.legalBasisLibrary[1] = { ...ws.legalBasisLibrary[1], enabledByDefault: false };
    const c = newContract("tvc", ws);
    expect(c.legalBases.map((b) => [b.text, b.enabled])).toEqual(ws.legalBasisLibrary.map((e) => [e.text, e.enabledByDefault]));
    expect(c.legalBases.every((b) => b.id.startsWith("clb_"))).toBe(true);
  });

  it("takes Party A, the payment papers and the handover e-mail from the default profile", () => {
    const ws = defaultWorkspace();
    const p = ws.partyAProfiles[0];
    const c = newContract("design", ws);
    expect(c.partyA).toMatchObject({
      profileId: p.id,
      governingAgency: p.governingAgency,
      name: p.name,
      shortName: p.shortName,
      unitCode: p.unitCode,
      email: p.email,
      selectedAccounts: [p.bankAccounts[0]],
      salutation: "Bà",
      representativeName: p.representatives[0].fullName,
      representativeTitle: "Giám đốc",
      useAuthorization: false,
      authorizationText: "",
      handoverReceiverName: p.handoverStaff[0].fullName,
      handoverReceiverTitle: "Chuyên viên",
      handoverReceiverSalutation: "Ông",
    });
    expect(c.partyA.selectedAccounts[0]).not.toBe(p.bankAccounts[0]);
    expect(c.deliveryLocation).toBe(p.defaultLocation);
    expect(c.signLocationShort).toBe(p.shortName);
    expect(c.handoverEmail).toBe(p.email);
    expect(c.paymentAdvance).toEqual({
      documentNumber: "",
      documentDate: "2026-01-08",
      requesterName: p.handoverStaff[0].fullName,
      department: p.handoverStaff[0].department,
      previousAdvanceRemaining: 0,
      currentAdvanceAmount: 0,
      fundingSource: "Nguồn ngân sách nhà nước năm 2025",
      descriptionOverride: "",
      departmentHeadName: p.departmentHeadName,
      paymentAccountantName: "",
      chiefAccountantName: "",
      unitHeadName: p.unitHeadName,
    });
    expect(c.paymentProposal).toEqual({
      proposalNumber: "",
      proposalDate: "2026-01-08",
      governingAgency: p.governingAgency,
      recipientTitle: builtInRecipientTitle,
      subjectOverride: "",
      introText: "",
      timeLabel: "Thời gian thực hiện",
      timeValueOverride: "",
      contentDetailsHtml: "",
      costLeadIn: "Chi phí cụ thể:",
      closingText: "Kính trình Lãnh đạo xem xét, cho ý kiến chỉ đạo./.",
      invoiceNumber: "",
      invoiceDate: "2026-01-08",
      requesterName: p.handoverStaff[0].fullName,
      requesterTitle: "Chuyên viên",
      departmentName: p.handoverStaff[0].department,
      departmentHeadTitle: "Trưởng phòng",
      departmentHeadName: p.departmentHeadName,
      opinionSections: defaultOpinionSections(),
      notes: "",
    });
  });

  it("uses the profile named by defaultPartyAId, else the first", () => {
    const ws = defaultWorkspace();
    const second = { ...builtInPartyAProfile(), id: "partyA_second", name: "ĐƠN VỊ HAI", shortName: "Đơn vị hai" };
    const both = { ...ws, partyAProfiles: [ws.partyAProfiles[0], second] };
    expect(newContract("design", { ...both, defaultPartyAId: "partyA_second" }).partyA.name).toBe("ĐƠN VỊ HAI");
    expect(newContract("design", { ...both, defaultPartyAId: "partyA_gone" }).partyA.profileId).toBe(ws.partyAProfiles[0].id);
  });

  it("falls back to a blank profile when the workspace has none", () => {
    const c = newContract("design", { ...defaultWorkspace(), partyAProfiles: [] });
    expect(c.partyA).toMatchObject({
      name: "",
      shortName: "",
      governingAgency: builtInGoverningAgency,
      salutation: "Ông",
      representativeName: "",
      representativeTitle: "Giám đốc",
      handoverReceiverTitle: "Chuyên viên",
      handoverReceiverSalutation: "Ông",
      selectedAccounts: [{ label: "Tài khoản chính", accountNumber: "", bankName: "" }],
    });
    expect(c.partyA.profileId).toMatch(/^partyA_/);
    expect([c.deliveryLocation, c.signLocationShort, c.handoverEmail]).toEqual(["", "", ""]);
    expect(c.paymentAdvance.fundingSource).toBe("Nguồn ngân sách nhà nước năm 2025");
    expect(c.paymentProposal.departmentHeadName).toBe(builtInDepartmentHeadName);
  });

  it("fills a profile without people from the fallbacks", () => {
    const c = newContract(
      "design",
      withProfile({ representatives: [], handoverStaff: [], governingAgency: "  ", shortName: "", defaultLocation: " ", defaultFundingSource: "" }),
    );
    const p = builtInPartyAProfile();
    expect(c.partyA).toMatchObject({
      governingAgency: builtInGoverningAgency,
      shortName: p.name,
      salutation: "Ông",
      representativeName: "",
      representativeTitle: "Giám đốc",
      handoverReceiverName: "",
      handoverReceiverTitle: "Chuyên viên",
      handoverReceiverSalutation: "Ông",
    });
    expect(c.deliveryLocation).toBe(p.address);
    expect(c.signLocationShort).toBe(p.name);
    expect(c.paymentAdvance).toMatchObject({ requesterName: "", department: "", fundingSource: "Nguồn ngân sách nhà nước năm 2025" });
    expect(c.paymentProposal).toMatchObject({ requesterName: "", requesterTitle: "Chuyên viên", departmentName: builtInDepartment });
  });

  it.each([
    ["the first account with a number", [["a", "  "], ["b", "123"], ["c", "456"]], ["b"]],
    ["the first account when none has a number", [["a", ""], ["b", " "]], ["a"]],
    ["none without accounts", [], []],
  ])("selects %s", (_, accounts, expected) => {
    const bankAccounts = accounts.map(([id, accountNumber]) => ({ id, label: id, accountNumber, bankName: "NH" }));
    expect(newContract("design", withProfile({ bankAccounts })).partyA.selectedAccounts.map((a) => a.id)).toEqual(expected);
  });

  it("signs by authorisation only when the text is not blank, and keeps the text", () => {
    const rep = { id: "rep_1", salutation: "Bà", fullName: "Người Ký", title: "Phó Giám đốc", authorizationText: "   " };
    const blank = newContract("design", withProfile({ representatives: [rep] }));
    expect([blank.partyA.useAuthorization, blank.partyA.authorizationText]).toEqual([false, "   "]);
    const real = newContract("design", withProfile({ representatives: [{ ...rep, authorizationText: "Theo giấy ủy quyền số: 1" }] }));
    expect([real.partyA.useAuthorization, real.partyA.authorizationText]).toEqual([true, "Theo giấy ủy quyền số: 1"]);
  });

  it("copies image ids that are set and leaves the others out", () => {
    const p = builtInPartyAProfile();
    const c = newContract(
      "design",
      withProfile({
        stampId: "sig_stamp",
        representatives: [{ ...p.representatives[0], signatureId: "sig_rep" }],
        handoverStaff: [{ ...p.handoverStaff[0], signatureId: "" }],
      }),
    );
    expect(c.partyA.signatureId).toBe("sig_rep");
    expect(c.partyA.stampId).toBe("sig_stamp");
    expect(c.partyA).not.toHaveProperty("handoverReceiverSignatureId");
    expect(c.partyA).not.toHaveProperty("departmentHeadSignatureId");
    // The signature id sits between the authorisation text and the handover receiver.
    const keys = Object.keys(c.partyA);
    expect(keys.slice(keys.indexOf("authorizationText"), keys.indexOf("handoverReceiverName") + 1)).toEqual([
      "authorizationText",
      "signatureId",
      "stampId",
      "handoverReceiverName",
    ]);
  });

  it("takes the city and the signature default from the settings", () => {
    const ws = defaultWorkspace();
    const custom = newContract("design", { ...ws, settings: { ...ws.settings, defaultCity: "Hải Phòng", includeSignaturesByDefault: true } });
    expect([custom.city, custom.showSignatures]).toEqual(["Hải Phòng", true]);
    expect(newContract("design", { ...ws, settings: { ...ws.settings, defaultCity: " " } }).city).toBe(builtInCity);
  });
});

describe("newContract records", () => {
  it("gives every nested record a fresh id with its kind's prefix, and equal dates on the same day", () => {
    const ws = defaultWorkspace();
    const a = newContract("website", ws);
    const b = newContract("website", ws);
    const ids: string[] = [];
    // Account copies keep the profile's ids and the schedule columns have fixed ids.
    const fresh = (path: string) => path.endsWith(".id") && !/selectedAccounts|eventScheduleColumns/.test(path);
    for (const c of [a, b]) walk(c, "", (path, v) => fresh(path) && ids.push(v as string));
    expect(ids).toHaveLength(2 * 14); // contract, 5 bases, item, 2 phases + their links, 1 link, 2 quotes
    expect(new Set(ids).size).toBe(ids.length);
    expect(a.id).toMatch(/^hd_/);
    expect(a.contractDate).toBe(b.contractDate);
    expect(a.phases[1].handoverDate).toBe(b.phases[1].handoverDate);
    // No list is shared between the two.
    expect(a.clauses.article3PartyA).not.toBe(b.clauses.article3PartyA);
    expect(a.paymentProposal.opinionSections).not.toBe(b.paymentProposal.opinionSections);
  });

  it("is written with its members in stored order, without null or undefined", () => {
    const c: Contract = newContract("visual_video", defaultWorkspace());
    expect(Object.keys(c)).toEqual([
      "id", "createdAt", "updatedAt", "status", "contractType", "city", "contractNumber", "contractDate",
      "acceptanceNumber", "acceptanceDate", "liquidationNumber", "liquidationDate", "handoverDate", "mainQuoteDate",
      "mainQuoteValidityDays", "executionStartDate", "executionEndDate", "subjectName", "objectLinePrefix",
      "article2LeadIn", "deliveryLocation", "signLocationShort", "itemColumnTitle", "legalBases",
      "negotiationMinutesDate", "useNegotiationBasis", "awardDecisionNumber", "awardDecisionDate",
      "awardDecisionPackageName", "useAwardDecisionBasis", "partyA", "partyB", "useRomanGroups", "itemColumns",
      "items", "vatMode", "vatRate", "vatNoteText", "useSplitAccounts", "accountSplits", "designImageCaption",
      "useEventSchedule", "eventScheduleTitleDate", "eventScheduleColumns", "eventScheduleRows", "useMultiPhase",
      "phases", "multiPhaseNote", "handoverIntroVerb", "handoverEmail", "handoverLinks", "handoverFooterNote",
      "useScriptAnnex", "scriptAnnexTitle", "scriptRows", "clauses", "competitiveQuotes", "paymentAdvance",
      "paymentProposal", "showSignatures",
    ]);
    expect(Object.keys(c.items[0])).toEqual(["id", "isGroupHeader", "groupRoman", "title", "specs", "unit", "quantity", "unitPrice"]);
    expect(Object.keys(c.items[1])).toEqual(["id", "title", "specs", "unit", "quantity", "unitPrice"]);
    const bad: string[] = [];
    walk(c, "", (path, v) => (v === undefined || v === null) && bad.push(path));
    expect(bad).toEqual([]);
    expect(JSON.parse(JSON.stringify(c))).toEqual(c);
  });
});
