import { contractTypes, defaultWorkspace, newContract, type Contract, type ContractLegalBasis } from "../model";
import {
  article2LeadInText,
  copiesSentence,
  validityDaysOf,
  documentKinds,
  documentKindsFor,
  findById,
  legalBasisLines,
  liquidationBasisLines,
  partyALabel,
  partyBLabel,
  validateContract,
} from "./contract";
import { capitalizeFirst } from "./text";
import { contractWith, item, quote } from "./testFixtures";

const ids = (contract: Contract) => validateContract(contract).map((issue) => issue.id);

describe("validateContract", () => {
  it("finds nothing in a filled-in contract", () => {
    expect(validateContract(contractWith())).toEqual([]);
  });

  it("reports every failing check once, in the fixed order, with its level, text and step", () => {
    const contract = contractWith({
      contractNumber: " ",
      subjectName: "",
      partyA: { name: "  " } as Contract["partyA"],
      partyB: { name: "" } as Contract["partyB"],
      items: [],
      contractDate: "2025-03-10",
      acceptanceDate: "2025-03-09",
      liquidationDate: "2025-03-08",
      mainQuoteDate: "2025-03-11",
      useSplitAccounts: true,
      accountSplits: [{ id: "s", accountNumber: "", bankName: "", amount: 1 }],
    });
    expect(validateContract(contract)).toEqual([
      { id: "missing-number", level: "error", message: "Chưa nhập Số hợp đồng.", stepHint: "general" },
      { id: "missing-subject", level: "error", message: "Chưa nhập Tên / Đối tượng hợp đồng.", stepHint: "general" },
      { id: "missing-partyA", level: "error", message: "Chưa chọn hoặc nhập thông tin Bên A.", stepHint: "parties" },
      { id: "missing-partyB", level: "error", message: "Chưa chọn hoặc nhập thông tin Bên B (Nhà thầu).", stepHint: "parties" },
      { id: "zero-value", level: "warning", message: "Tổng giá trị hợp đồng đang bằng 0 đồng.", stepHint: "items" },
      { id: "date-accept-before-sign", level: "warning", message: "Ngày nghiệm thu đang sớm hơn Ngày ký hợp đồng.", stepHint: "general" },
      { id: "date-liq-before-accept", level: "warning", message: "Ngày thanh lý đang sớm hơn Ngày nghiệm thu.", stepHint: "general" },
      { id: "date-quote-after-sign", level: "warning", message: "Ngày báo giá chính đang muộn hơn Ngày ký hợp đồng.", stepHint: "general" },
      {
        id: "split-mismatch",
        level: "error",
        message: "Tổng phân bổ theo tài khoản (1 đ) chưa khớp tổng giá trị hợp đồng (0 đ).",
        stepHint: "items",
      },
    ]);
  });

  it.each(contractTypes.map((type) => type.id))("a new %s contract with Party B filled in has no issue", (type) => {
    const contract = newContract(type, defaultWorkspace());
    contract.partyB = { ...contract.partyB, name: "Công ty TNHH Ánh Dương" };
    expect(validateContract(contract)).toEqual([]);
    expect(ids({ ...contract, contractNumber: "" })).toEqual(["missing-number"]);
  });

  it("reports a cleared contract number alone and first", () => {
    expect(ids(contractWith({ contractNumber: "" }))).toEqual(["missing-number"]);
  });

  it.each<[string, Partial<Contract>, string[]]>([
    ["acceptance on the signing day", { acceptanceDate: "2025-03-10" }, []],
    ["acceptance a day early", { acceptanceDate: "2025-03-09", liquidationDate: "2025-03-09" }, ["date-accept-before-sign"]],
    ["one-digit month compared as a date", { contractDate: "2025-9-30", acceptanceDate: "2025-10-01", liquidationDate: "2025-10-02", mainQuoteDate: "2025-9-1" }, []],
    ["one-digit month earlier as a date", { contractDate: "2025-10-01", acceptanceDate: "2025-9-30", liquidationDate: "2025-10-02", mainQuoteDate: "2025-9-1" }, ["date-accept-before-sign"]],
    ["empty dates skip the checks", { contractDate: "", acceptanceDate: "2025-01-01", liquidationDate: "" }, []],
    ["liquidation before acceptance", { liquidationDate: "2025-03-19" }, ["date-liq-before-accept"]],
    ["quotation after signing", { mainQuoteDate: "2025-03-11" }, ["date-quote-after-sign"]],
  ])("dates: %s", (_name, overrides, expected) => {
    expect(ids(contractWith(overrides))).toEqual(expected);
  });

  it.each<[string, boolean, unknown[], string | undefined]>([
    ["matching split", true, [10_000_000, 15_000_000], undefined],
    ["matching split with decimal noise", true, [10_000_000.1, 14_999_999.9], undefined],
    [
      "short split",
      true,
      [10_000_000, 14_999_999],
      "Tổng phân bổ theo tài khoản (24.999.999 đ) chưa khớp tổng giá trị hợp đồng (25.000.000 đ).",
    ],
    [
      "split with a fraction and a non-number",
      true,
      [10_000_000.5, "x", 15_000_000],
      "Tổng phân bổ theo tài khoản (25.000.000,5 đ) chưa khớp tổng giá trị hợp đồng (25.000.000 đ).",
    ],
    ["split accounts off", false, [1], undefined],
    ["no splits", true, [], undefined],
  ])("splits: %s", (_name, useSplitAccounts, amounts, message) => {
    const accountSplits = amounts.map((amount, index) => ({ id: "s" + index, accountNumber: "", bankName: "", amount })) as Contract["accountSplits"];
    const issues = validateContract(contractWith({ useSplitAccounts, accountSplits }));
    expect(issues.find((issue) => issue.id === "split-mismatch")?.message).toBe(message);
    expect(issues.length).toBe(message ? 1 : 0);
  });

  it("warns of competitive quotations not above the contract, numbering over all of them", () => {
    const contract = contractWith({
      competitiveQuotes: [
        quote("q1", "  ", { a: 1 }),
        quote("q2", "Công ty X", { a: 25_000_000 }),
        quote("q3", "Công ty Y", { a: 25_000_001 }),
        quote("q4", "Công ty Z", { a: 0 }),
        quote("q5", " Công ty W ", { a: 24_000_000 }),
      ],
    });
    expect(validateContract(contract)).toEqual([
      {
        id: "comp-lower-q2",
        level: "warning",
        message: "Báo giá cạnh tranh 2 (Công ty X) đang thấp hơn hoặc bằng giá Bên B trúng thầu.",
        stepHint: "handover",
      },
      {
        id: "comp-lower-q5",
        level: "warning",
        message: "Báo giá cạnh tranh 5 ( Công ty W ) đang thấp hơn hoặc bằng giá Bên B trúng thầu.",
        stepHint: "handover",
      },
    ]);
  });

  it("compares no quotation against a contract worth 0", () => {
    const contract = contractWith({ items: [item("a", 0, 0)], competitiveQuotes: [quote("q", "X", { a: 5 })] });
    expect(ids(contract)).toEqual(["zero-value"]);
  });
});

describe("documentKinds", () => {
  it("lists the nine kinds in set order with their labels", () => {
    expect(documentKinds.map((entry) => [entry.kind, entry.shortLabel, entry.fullLabel])).toEqual([
      ["contract", "1. Hợp đồng", "Hợp đồng"],
      ["acceptance", "2. Nghiệm thu", "Biên bản nghiệm thu"],
      ["liquidation", "3. Thanh lý", "Biên bản thanh lý"],
      ["handover", "4. Bàn giao", "Biên bản bàn giao"],
      ["quote_main", "5. Báo giá chính", "Bảng báo giá chính (Bên B)"],
      ["quotes_competitive", "6. BG cạnh tranh", "Báo giá cạnh tranh"],
      ["payment_advance", "7. ĐNTT tạm ứng", "Giấy đề nghị thanh toán tạm ứng"],
      ["payment_proposal", "8. Phiếu trình", "Phiếu trình Lãnh đạo"],
      ["annex_script", "Phụ lục KB", "Phụ lục Kịch bản"],
    ]);
  });

  it("offers the script annex only when the contract uses it", () => {
    expect(documentKindsFor({ useScriptAnnex: false }).map((entry) => entry.kind)).not.toContain("annex_script");
    expect(documentKindsFor({ useScriptAnnex: true })).toHaveLength(9);
  });
});

describe("party labels and capitalizeFirst", () => {
  it.each<[string, Partial<Contract["partyA"]>, string]>([
    ["short name trimmed", { shortName: "  ABC ", name: "Trung tâm" }, "ABC"],
    ["name when no short name", { shortName: " ", name: " Trung tâm " }, "Trung tâm"],
    ["fallback", { shortName: "", name: "" }, "Bên A"],
  ])("partyALabel: %s", (_name, partyA, expected) => {
    expect(partyALabel(contractWith({ partyA: partyA as Contract["partyA"] }))).toBe(expected);
  });

  it("partyBLabel uses the name only", () => {
    expect(partyBLabel(contractWith({ partyB: { name: " Công ty B ", shortName: "CTB" } as Contract["partyB"] }))).toBe("Công ty B");
    expect(partyBLabel(contractWith({ partyB: { name: "", shortName: "CTB" } as Contract["partyB"] }))).toBe("Bên B");
  });

  it.each<[string | undefined, string]>([
    ["  điều khoản ", "Điều khoản"],
    ["   ", ""],
    [undefined, ""],
  ])("capitalizeFirst(%j)", (text, expected) => {
    expect(capitalizeFirst(text)).toBe(expected);
  });
});

describe("article2LeadInText", () => {
  it.each<[string, string, string]>([
    ["", "Thiết kế logo.", "Bên B thực hiện hợp đồng để Thiết kế logo, Bên B đảm bảo chất lượng phù hợp yêu cầu đã thống nhất với Bên A. Nội dung cụ thể:"],
    ["  ", " ;.,", "Bên B thực hiện hợp đồng để ..., Bên B đảm bảo chất lượng phù hợp yêu cầu đã thống nhất với Bên A. Nội dung cụ thể:"],
    [" {subject} và {subject}: ", "In ấn;", "In ấn và In ấn:"],
    ["Không có chỗ thay", "X", "Không có chỗ thay"],
  ])("template %j, subject %j", (article2LeadIn, subjectName, expected) => {
    expect(article2LeadInText(contractWith({ article2LeadIn, subjectName }))).toBe(expected);
  });
});

describe("basis lines", () => {
  const basis = (id: string, text: string, enabled = true): ContractLegalBasis => ({ id, text, enabled });
  const bases = [
    basis("1", " L1; "),
    basis("off", "Tắt;", false),
    basis("blank", "  "),
    basis("2", "Căn cứ KHẢ NĂNG VÀ NHU CẦU của hai bên;"),
    basis("3", "L3;"),
  ];
  const negotiation = "Căn cứ Biên bản thương thảo hợp đồng ngày 09/03/2025 giữa Công ty TNHH Ánh Dương và TTVH;";
  const award =
    "Căn cứ Quyết định số 12/QĐ-TTVH ngày 09 tháng 3 năm 2025 của Giám đốc TTVH về việc phê duyệt kết quả lựa chọn nhà thầu Gói thầu: Thiết kế logo;";
  const both = { legalBases: bases, useNegotiationBasis: true, useAwardDecisionBasis: true, awardDecisionNumber: " 12/QĐ-TTVH " };

  it("inserts the generated lines before the first needs line", () => {
    expect(legalBasisLines(contractWith(both))).toEqual(["L1;", negotiation, award, "Căn cứ KHẢ NĂNG VÀ NHU CẦU của hai bên;", "L3;"]);
  });

  it("appends them without a needs line and gives the base lines alone without them", () => {
    expect(legalBasisLines(contractWith({ ...both, legalBases: [basis("1", "L1;")] }))).toEqual(["L1;", negotiation, award]);
    expect(legalBasisLines(contractWith({ legalBases: bases }))).toEqual(["L1;", "Căn cứ KHẢ NĂNG VÀ NHU CẦU của hai bên;", "L3;"]);
  });

  it("fills the award line's gaps with dots and the subject", () => {
    const contract = contractWith({
      useAwardDecisionBasis: true,
      awardDecisionNumber: " ",
      awardDecisionDate: "",
      subjectName: "",
      partyA: { name: "", shortName: "" } as Contract["partyA"],
    });
    expect(legalBasisLines(contract)).toEqual([
      "Căn cứ Quyết định số ... ngày ..... tháng ..... năm ..... của Giám đốc Bên A về việc phê duyệt kết quả lựa chọn nhà thầu Gói thầu: ...;",
    ]);
    expect(legalBasisLines(contractWith({ useAwardDecisionBasis: true, awardDecisionPackageName: " Gói 3 " }))[0]).toMatch(
      /Gói thầu: Gói 3;$/,
    );
  });

  it("builds the liquidation lines without the needs line, with the contract and acceptance lines", () => {
    expect(liquidationBasisLines(contractWith({ ...both, acceptanceNumber: " 05/NT " }))).toEqual([
      "L1;",
      negotiation,
      award,
      "L3;",
      "Căn cứ Hợp đồng số 01/2025/HĐKT ngày 10 tháng 3 năm 2025 giữa TTVH và Công ty TNHH Ánh Dương;",
      "Căn cứ tình hình thực tế thực hiện hợp đồng và Biên bản nghiệm thu số 05/NT ngày 20 tháng 3 năm 2025 giữa hai bên;",
    ]);
    expect(liquidationBasisLines(contractWith({ contractNumber: "", acceptanceNumber: " " })).slice(-2)).toEqual([
      "Căn cứ Hợp đồng số ... ngày 10 tháng 3 năm 2025 giữa TTVH và Công ty TNHH Ánh Dương;",
      "Căn cứ tình hình thực tế thực hiện hợp đồng và Biên bản nghiệm thu ngày 20 tháng 3 năm 2025 giữa hai bên;",
    ]);
  });
});

describe("copiesSentence", () => {
  it.each<[number | undefined | null, string, string, string]>([
    [2, "02", "01", "01"],
    [4, "04", "02", "02"],
    [5, "05", "02", "03"],
    [11, "11", "05", "06"],
    [0, "02", "01", "01"],
    [undefined, "02", "01", "01"],
    [null, "02", "01", "01"],
    [NaN, "02", "01", "01"],
    [1, "02", "01", "01"],
    [-3, "02", "01", "01"],
    [2.5, "03", "01", "02"],
    [99, "99", "49", "50"],
    [150, "99", "49", "50"],
    [1e21, "99", "49", "50"],
  ])("%s copies", (copies, total, partyA, partyB) => {
    expect(copiesSentence(copies)).toBe(
      `Hợp đồng được lập thành ${total} bộ, Bên A giữ ${partyA} bộ, Bên B giữ ${partyB} bộ, các bộ hợp đồng có giá trị pháp lý như nhau./.`,
    );
  });
});

describe("validityDaysOf", () => {
  it.each<[unknown, number]>([
    [45, 45],
    [0, 30],
    [undefined, 30],
    [null, 30],
    [NaN, 30],
    ["abc", 30],
    [-5, 1],
    [0.4, 1],
    [2.5, 3],
    [365, 365],
    [366, 365],
    [1e21, 365],
  ])("%s days read as %i", (stored, days) => {
    expect(validityDaysOf(stored)).toBe(days);
  });
});

describe("findById", () => {
  const list = [{ id: "a", n: 1 }, { id: "b", n: 2 }, { id: "a", n: 3 }];
  it.each<[string | undefined, number | undefined]>([
    ["a", 1],
    ["b", 2],
    ["c", undefined],
    ["", undefined],
    [undefined, undefined],
  ])("%j", (id, expected) => {
    expect(findById(list, id)?.n).toBe(expected);
  });
});
