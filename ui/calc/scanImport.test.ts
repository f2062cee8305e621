import { blankPartyAProfile, type PartyAProfile, type PartyBProfile } from "../model";
import {
  applicableScannedPartyA,
  mergePartyBDirectory,
  mergeScannedPartyA,
  normalizeSpaces,
  parseScannedDocuments,
  splitSalutation,
  type FolderScanResult,
  type ScannedPartyA,
} from "./scanImport";

/** Parses documents given as paragraph lists; every id is shown as its prefix ("acc_lx…_ab" → "acc"). */
function scan(...documents: string[][]): FolderScanResult {
  const result = parseScannedDocuments(documents.map((paragraphs, i) => ({ fileName: `${i}.docx`, paragraphs })));
  return JSON.parse(JSON.stringify(result), (key, value) => (key === "id" ? String(value).split("_")[0] : value));
}

const client = (fields: Partial<ScannedPartyA>): ScannedPartyA => ({
  bankAccounts: [],
  representatives: [],
  handoverStaff: [],
  ...fields,
});

const firm = (name: string, fields: Partial<PartyBProfile> = {}): PartyBProfile => ({
  id: "partyB",
  name,
  shortName: name,
  address: "",
  taxCode: "",
  phone: "",
  salutation: "Ông",
  representativeName: "",
  representativeTitle: "Giám đốc",
  authorizationText: "",
  beneficiaryName: name,
  bankAccount: "",
  bankName: "",
  ...fields,
});

const account = (accountNumber: string, bankName: string, label = "Ngân hàng") => ({ id: "acc", label, accountNumber, bankName });
const rep = (salutation: string, fullName: string, title: string, authorizationText = "") => ({
  id: "rep",
  salutation,
  fullName,
  title,
  authorizationText,
});
const staff = (salutation: string, fullName: string, title: string, department = "") => ({
  id: "staff",
  salutation,
  fullName,
  title,
  department,
});

const result = (partyA: ScannedPartyA | null, partyBList: PartyBProfile[], scannedFilesCount: number): FolderScanResult => ({
  partyA,
  partyBList,
  scannedFilesCount,
});

describe("normalizeSpaces", () => {
  it.each([
    ["  a \t b\n\nc  ", "a b c"],
    ["a\u00a0\u2003\u3000\ufeffb", "a b"],
    ["\u2028x\u2029", "x"],
    ["", ""],
    [" \t ", ""],
    ["a\u200bb", "a\u200bb"],
  ])("%j → %j", (input, expected) => {
    expect(normalizeSpaces(input)).toBe(expected);
  });
});

describe("splitSalutation", () => {
  it.each([
    ["Ông. Nguyễn Văn A", "Ông", "Nguyễn Văn A"],
    ["BÀ Lê Thị B", "Bà", "Lê Thị B"],
    ["bà.  Trần   Thị C ", "Bà", "Trần Thị C"],
    ["ÔNG Hồ D", "Ông", "Hồ D"],
    ["Bàng Văn C", "Ông", "Bàng Văn C"],
    ["Ông", "Ông", "Ông"],
    ["  Phạm E ", "Ông", "Phạm E"],
    ["", "Ông", ""],
  ])("%j → %s / %j", (input, salutation, name) => {
    expect(splitSalutation(input)).toEqual({ salutation, name });
  });
});

describe("parseScannedDocuments", () => {
  it.each<[string, string[][], FolderScanResult]>([
    ["no documents", [], result(null, [], 0)],
    ["documents without any recognised block are counted", [["Hợp đồng"], []], result(null, [], 2)],
    [
      "client labels: first value of each kind wins, in any letter case, location from name and address",
      [
        [
          "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM",
          "Tên Chủ đầu tư:  Trường  THPT Ánh Sáng",
          "ĐỊA CHỈ: 12 Đường A, Hà Nội",
          "Mã số thuế : 0101 234",
          "Điện thoại: 024 1234",
          "Địa chỉ: 99 Đường khác",
        ],
      ],
      result(
        client({
          name: "Trường THPT Ánh Sáng",
          shortName: "Trường THPT Ánh Sáng",
          address: "12 Đường A, Hà Nội",
          taxCode: "0101 234",
          phone: "024 1234",
          defaultLocation: "Trường THPT Ánh Sáng – 12 Đường A, Hà Nội",
        }),
        [],
        1,
      ),
    ],
    [
      "client accounts: bank after 'Tại:', on the next paragraph, treasury label, same number replaced in place",
      [
        [
          "Tên Chủ đầu tư: Sở X",
          "Tài khoản: 3713.0.1 Tại: Kho bạc Nhà nước X",
          "Tài khoản: 1200 - tại : Ngân hàng Z",
          "Tài khoản: 3713.0.1",
          "Tại: Ngân hàng Y",
          "Tài khoản:   ",
          "Tài khoản: . Tại: Ngân hàng không số",
        ],
      ],
      result(
        client({
          name: "Sở X",
          shortName: "Sở X",
          bankAccounts: [account("3713.0.1", "Ngân hàng Y"), account("1200", "Ngân hàng Z")],
        }),
        [],
        1,
      ),
    ],
    [
      "client account: the bank paragraph is read even just past the walk",
      [["Tên Chủ đầu tư: Sở X", ...Array.from({ length: 12 }, (_, i) => `Dòng ${i}`), "Tài khoản: 55", "Tại: Kho bạc Y"]],
      result(client({ name: "Sở X", shortName: "Sở X", bankAccounts: [account("55", "Kho bạc Y", "Kho bạc")] }), [], 1),
    ],
    [
      "client representative: only the last of the block counts, with its title and authorisation",
      [
        [
          "Tên Chủ đầu tư: Sở X",
          "Chức vụ: Không ai",
          "Đại diện: Ông. Nguyễn Văn A",
          "Chức vụ: Hiệu trưởng",
          "Đại diện theo pháp luật: BÀ Lê Thị B",
          "Chức vụ: Phó hiệu trưởng",
          "(Theo giấy Ủy quyền số 5/UQ ngày 1/1/2025)",
        ],
      ],
      result(
        client({
          name: "Sở X",
          shortName: "Sở X",
          representatives: [rep("Bà", "Lê Thị B", "Phó hiệu trưởng", "Theo giấy Ủy quyền số 5/UQ ngày 1/1/2025")],
        }),
        [],
        1,
      ),
    ],
    [
      "client representatives across documents: one per name and title, the one with an authorisation wins",
      [
        ["Tên Chủ đầu tư: Sở X", "Đại diện: Ông Hà A", "Chức vụ: Giám đốc"],
        ["Tên Chủ đầu tư: Sở X", "Đại diện: Ông Hà A", "Theo giấy uy quyền 9"],
        ["Tên Chủ đầu tư: Sở X", "Đại diện: Ông Hà A"],
        ["Tên Chủ đầu tư: Sở X", "Đại diện: Bà Vũ B", "Chức vụ: Kế toán"],
        ["Tên Chủ đầu tư: Sở X", "Đại diện:"],
      ],
      result(
        client({
          name: "Sở X",
          shortName: "Sở X",
          representatives: [rep("Ông", "Hà A", "Giám đốc", "Theo giấy uy quyền 9"), rep("Bà", "Vũ B", "Kế toán")],
        }),
        [],
        5,
      ),
    ],
    [
      "the client block stops at the contractor's heading (its account and representative stay the firm's) and after 13 paragraphs",
      [
        ["Tên Chủ đầu tư: Sở X", "Bên B: Công ty Y", "Địa chỉ: của bên B"],
        [
          "Tên Chủ đầu tư: Sở X",
          "Tên nhà thầu: Công ty TNHH Gió",
          "Địa chỉ: 1 Đường Gió",
          "Mã số thuế: 777",
          "Tài khoản: 999 tại Ngân hàng Gió",
          "Đại diện: Ông Lê Gió",
        ],
        ["Tên Chủ đầu tư: Sở X", ...Array.from({ length: 13 }, (_, i) => `Dòng ${i}`), "Điện thoại: quá xa"],
        ["Tên Chủ đầu tư: Sở X", ...Array.from({ length: 12 }, (_, i) => `Dòng ${i}`), "Điện thoại: 0243"],
      ],
      result(
        client({ name: "Sở X", shortName: "Sở X", phone: "0243" }),
        [
          firm("Công ty TNHH Gió", {
            address: "1 Đường Gió",
            taxCode: "777",
            bankAccount: "999",
            bankName: "Ngân hàng Gió",
            representativeName: "Lê Gió",
          }),
        ],
        4,
      ),
    ],
    [
      "a record without a name takes the name of a later client label; a named record keeps its name",
      [["Mã đơn vị: 12AB-3"], ["Tên Chủ đầu tư:", "Địa chỉ: 3 Phố P"], ["Tên Chủ đầu tư: Sở Mới"], ["Tên Chủ đầu tư: Sở Khác"]],
      result(
        client({
          name: "Sở Mới",
          shortName: "Sở Mới",
          unitCode: "12AB",
          address: "3 Phố P",
          defaultLocation: "Sở Mới – 3 Phố P",
        }),
        [],
        4,
      ),
    ],
    [
      "contractor block: every label, later ones overwrite, stops at 'Hai bên'",
      [
        [
          "Tên nhà thầu: Công ty TNHH  Minh Long",
          "Địa chỉ: 5 Phố B",
          "Địa chỉ: 6 Phố B",
          "Mã số thuế: 0312 345",
          "Điện thoại: 090 111",
          "Đại diện theo pháp luật: Ông Trần Văn D. Chức vụ: Giám đốc điều hành",
          "(Theo giấy ủy quyền số 7)",
          "Tên đơn vị thụ hưởng: Minh Long JSC",
          "Tài khoản số: 123 456 789 tại Ngân hàng TMCP X – CN Y",
          "Hai bên thống nhất",
          "Điện thoại: sau khối",
        ],
      ],
      result(
        null,
        [
          firm("Công ty TNHH Minh Long", {
            address: "6 Phố B",
            taxCode: "0312 345",
            phone: "090 111",
            representativeName: "Trần Văn D",
            representativeTitle: "Giám đốc điều hành",
            authorizationText: "Theo giấy ủy quyền số 7",
            beneficiaryName: "Minh Long JSC",
            bankAccount: "123 456 789",
            bankName: "Ngân hàng TMCP X – CN Y",
          }),
        ],
        1,
      ),
    ],
    [
      "contractor: separate title line, only the first label of a document, short names add nothing",
      [
        ["Tên nhà thầu: Công ty Sen", "Đại diện: Bà Mai", "Chức vụ: Phó giám đốc", "Tên nhà thầu: Công ty Súng"],
        ["Tên nhà thầu: ABC", "Mã số thuế: 1"],
        ["Tên nhà thầu: Ánh  ", "Điều 1. Nội dung"],
      ],
      result(null, [firm("Công ty Sen", { salutation: "Bà", representativeName: "Mai", representativeTitle: "Phó giám đốc" })], 3),
    ],
    [
      "a contractor seen again fills only what it lacks, taking the salutation with the name",
      [
        ["Tên nhà thầu: Công ty Lúa", "Mã số thuế: 0400 1", "Địa chỉ: 1 Đường Lúa"],
        [
          "Tên nhà thầu: Công ty Lúa Mới",
          "Mã số thuế: 04001",
          "Địa chỉ: 2 Đường Khác",
          "Điện thoại: 0905",
          "Đại diện: Bà Thu Chức vụ: Trưởng phòng",
          "Tên đơn vị thụ hưởng: Khác",
        ],
        ["Tên nhà thầu: công ty lúa", "Điện thoại: 0906"],
      ],
      result(
        null,
        [
          firm("Công ty Lúa", {
            taxCode: "0400 1",
            address: "1 Đường Lúa",
            phone: "0905",
            salutation: "Bà",
            representativeName: "Thu",
          }),
          firm("công ty lúa", { phone: "0906" }),
        ],
        3,
      ),
    ],
    [
      "letterhead of a quotation: first paragraph, up to six more, stops at the quotation title",
      [
        [
          "CÔNG TY CỔ PHẦN SAO MAI",
          "Địa chỉ 9 Đường C",
          "Mã số thuế: 0400 9",
          "Tài khoản số: 0011 223 Ngân hàng ACB",
          "Đại diện: Bà Phạm Thị E Chức vụ: Giám đốc kinh doanh",
          "BẢNG BÁO GIÁ",
          "Điện thoại: 1",
        ],
        ["CÔNG TY TNHH BA DÒNG", "Địa chỉ: 1", "Mã số thuế: 2"],
        ["CÔNG TYX", "Địa chỉ: 1", "Mã số thuế: 2", "Khác"],
        ["CÔNG TY TNHH BẢY", "1", "2", "3", "4", "5", "6", "Địa chỉ: quá xa"],
      ],
      result(
        null,
        [
          firm("CÔNG TY CỔ PHẦN SAO MAI", {
            address: "Địa chỉ 9 Đường C",
            taxCode: "0400 9",
            bankAccount: "0011",
            bankName: "223 Ngân hàng ACB",
            salutation: "Bà",
            representativeName: "Phạm Thị E",
            representativeTitle: "Giám đốc kinh doanh",
          }),
          firm("CÔNG TY TNHH BẢY"),
        ],
        4,
      ),
    ],
    [
      "names left unfilled in an exported set add no contractor: a company word with dots, or dots alone",
      [
        ["CÔNG TY ................", "Địa chỉ: ................", "Mã số thuế: 1", "BẢNG BÁO GIÁ"],
        ["công ty tnhh … . ..", "a", "b", "c"],
        ["Tên nhà thầu: ................................", "Mã số thuế: 2"],
        ["CÔNG TY .... MINH", "a", "b", "c"],
      ],
      result(null, [firm("CÔNG TY .... MINH")], 4),
    ],
    [
      "a contract and a letterhead of the same firm give two candidates when only one carries a tax code",
      [["CÔNG TY TNHH GIÓ", "a", "b", "c"], ["Tên nhà thầu: Công ty TNHH Gió", "Mã số thuế: 77"]],
      result(null, [firm("CÔNG TY TNHH GIÓ"), firm("Công ty TNHH Gió", { taxCode: "77" })], 2),
    ],
    [
      "e-mail only once a client record exists, and only the first",
      [
        ["Liên hệ: truoc@x.vn", "Mã đơn vị: 01", "Email: dau@so.gov.vn hoặc thu2@so.gov.vn"],
        ["Tên Chủ đầu tư: Sở X", "Email: sau@x.vn"],
      ],
      result(client({ unitCode: "01", email: "dau@so.gov.vn", name: "Sở X", shortName: "Sở X" }), [], 2),
    ],
    [
      "an e-mail in a document with no client record is not taken",
      [["mail: a.b+c@d-e.com.vn"], ["Mã đơn vị: 1", "Mã đơn vị: 2x", "x@y.z"]],
      result(client({ unitCode: "2x" }), [], 2),
    ],
    [
      "handover staff: representative lines, the payer, departments for those without one",
      [
        [
          "Tên Chủ đầu tư: Sở X",
          "Hôm nay, Đại diện bà Lê  Thị C Chức vụ: Chuyên viên",
          "Họ và tên người thanh toán: Ngô Văn F",
          "Họ và tên người thanh toán: Lê Thị C",
          "Bộ phận tiếp nhận: Phòng Z",
        ],
        ["Đại diện ông Vũ G Chức vụ: Kế toán", "Bộ phận: Phòng W", "Đại diện Ông Lê Thị C Chức vụ: Trưởng phòng"],
      ],
      result(
        client({
          name: "Sở X",
          shortName: "Sở X",
          handoverStaff: [
            staff("Ông", "Lê Thị C", "Trưởng phòng"),
            staff("Ông", "Ngô Văn F", "Chuyên viên", "Phòng Z"),
            staff("Ông", "Vũ G", "Kế toán", "Phòng W"),
          ],
        }),
        [],
        2,
      ),
    ],
    [
      "texts from the files that look like property names are ordinary keys",
      [
        [
          "Tên Chủ đầu tư: constructor",
          "Tài khoản: __proto__ Tại: Ngân hàng A",
          "Đại diện: Ông toString",
          "Họ và tên người thanh toán: constructor",
          "Họ và tên người thanh toán: hasOwnProperty",
        ],
        ["Tên nhà thầu: __proto__", "Mã số thuế: __proto__"],
        ["Tên nhà thầu: valueOf firm", "Mã số thuế: constructor"],
      ],
      result(
        client({
          name: "constructor",
          shortName: "constructor",
          bankAccounts: [account("__proto__", "Ngân hàng A")],
          representatives: [rep("Ông", "toString", "Giám đốc")],
          handoverStaff: [staff("Ông", "constructor", "Chuyên viên"), staff("Ông", "hasOwnProperty", "Chuyên viên")],
        }),
        [firm("__proto__", { taxCode: "__proto__" }), firm("valueOf firm", { taxCode: "constructor" })],
        3,
      ),
    ],
    [
      "texts from the files are plain text: tags and entities are kept as written",
      [["Tên Chủ đầu tư: Sở <b>A</b> &amp; B", "Địa chỉ: <img src=x onerror=alert(1)>"]],
      result(
        client({
          name: "Sở <b>A</b> &amp; B",
          shortName: "Sở <b>A</b> &amp; B",
          address: "<img src=x onerror=alert(1)>",
          defaultLocation: "Sở <b>A</b> &amp; B – <img src=x onerror=alert(1)>",
        }),
        [],
        1,
      ),
    ],
  ])("%s", (_title, documents, expected) => {
    expect(scan(...documents)).toEqual(expected);
  });

  it.each([
    ["123 456 789 tại Ngân hàng TMCP X – CN Y", "123 456 789", "Ngân hàng TMCP X – CN Y"],
    ["0123456 Ngân hàng: X", "0123456", "Ngân hàng X"],
    ["0123-456 TẠI Kho bạc Y", "0123-456", "Kho bạc Y"],
    ["0123456, NH X", "0123456,", "NH X"],
    ["0123456", "0123456", ""],
    ["", "", ""],
  ])("contractor account %j gives %j at %j", (text, bankAccount, bankName) => {
    const [firmFound] = scan(["Tên nhà thầu: Công ty Thử", `Tài khoản: ${text}`]).partyBList;
    expect([firmFound.bankAccount, firmFound.bankName]).toEqual([bankAccount, bankName]);
  });

  it("reads only the first 4,000 characters of a normalised paragraph", () => {
    const long = "Tên Chủ đầu tư: " + "Ạ".repeat(6000);
    const late = "x".repeat(3990) + " Họ và tên người thanh toán: Ngô F";
    const early = "x".repeat(3950) + " Họ và tên người thanh toán: Lý H";
    const spaced = "Họ và tên người thanh toán:" + " \t\u00a0".repeat(40_000) + "Lý K";
    const { partyA } = scan([" ".repeat(100_000) + long, late, early, spaced]);
    expect(partyA?.name).toBe("Ạ".repeat(4000 - "Tên Chủ đầu tư: ".length));
    expect(partyA?.handoverStaff.map((s) => s.fullName)).toEqual(["Lý H", "Lý K"]);
  });

  it("gives fresh identifiers and keeps nothing between parses", () => {
    const documents = [{ fileName: "a.docx", paragraphs: ["Tên Chủ đầu tư: Sở X", "Tài khoản: 1", "Đại diện: Ông A"] }];
    const first = parseScannedDocuments(documents);
    const second = parseScannedDocuments(documents);
    expect(second.partyA?.bankAccounts).toHaveLength(1);
    expect(first.partyA?.bankAccounts[0].id).toMatch(/^acc_/);
    expect(first.partyA?.representatives[0].id).toMatch(/^rep_/);
    expect(second.partyA?.representatives[0].id).not.toBe(first.partyA?.representatives[0].id);
  });

  it("is applied to a profile only when the client record has a name", () => {
    expect(applicableScannedPartyA(scan(["Tên Chủ đầu tư: Sở X"]))?.name).toBe("Sở X");
    expect(applicableScannedPartyA(scan(["Mã đơn vị: 7"]))).toBeNull();
    expect(applicableScannedPartyA(scan(["Tên Chủ đầu tư:  "]))).toBeNull();
    expect(applicableScannedPartyA(scan([]))).toBeNull();
  });
});

describe("mergeScannedPartyA", () => {
  const stored: PartyAProfile = {
    ...blankPartyAProfile(),
    id: "partyA_1",
    governingAgency: "UBND Tỉnh",
    name: "Tên cũ",
    shortName: "Cũ",
    unitCode: "U1",
    address: "Địa chỉ cũ",
    phone: "111",
    email: "cu@x.vn",
    bankAccounts: [{ id: "acc_old", label: "Ngân hàng", accountNumber: "9", bankName: "B" }],
    representatives: [{ id: "rep_old", salutation: "Ông", fullName: "A", title: "GĐ", authorizationText: "", signatureId: "sig_1" }],
    unitHeadName: "Thủ trưởng",
    stampId: "sig_stamp",
  };

  it.each<[string, ScannedPartyA, Partial<PartyAProfile>]>([
    ["an empty scan changes nothing", client({}), {}],
    [
      "non-empty texts replace, empty ones keep",
      client({ name: "Sở Mới", shortName: "Sở Mới", address: "", taxCode: "0101", defaultLocation: "Sở Mới – X" }),
      { name: "Sở Mới", shortName: "Sở Mới", taxCode: "0101", defaultLocation: "Sở Mới – X" },
    ],
    [
      "a non-empty list replaces the whole list, signatures remembered on it included",
      client({ representatives: [{ id: "rep_new", salutation: "Bà", fullName: "B", title: "PGĐ", authorizationText: "" }] }),
      { representatives: [{ id: "rep_new", salutation: "Bà", fullName: "B", title: "PGĐ", authorizationText: "" }] },
    ],
  ])("%s", (_title, scanned, changed) => {
    const before = structuredClone(stored);
    expect(mergeScannedPartyA(scanned, stored)).toEqual({ ...stored, ...changed });
    expect(stored).toEqual(before);
  });
});

describe("mergePartyBDirectory", () => {
  const entry = (id: string, name: string, fields: Partial<PartyBProfile> = {}): PartyBProfile => ({
    ...firm(name, fields),
    id,
  });

  it.each<[string, PartyBProfile[], PartyBProfile[], PartyBProfile[], number]>([
    ["nothing to merge", [entry("d1", "Công ty A")], [], [entry("d1", "Công ty A")], 0],
    [
      "unmatched candidates are appended in order with their ids",
      [entry("d1", "Công ty A", { taxCode: "1" })],
      [entry("c1", "Công ty B", { taxCode: "2" }), entry("c2", "Công ty C")],
      [entry("d1", "Công ty A", { taxCode: "1" }), entry("c1", "Công ty B", { taxCode: "2" }), entry("c2", "Công ty C")],
      2,
    ],
    [
      "a match by name apart from case and blanks fills only the empty members",
      [entry("d1", " công ty a ", { phone: "090", representativeTitle: "GĐ" })],
      [
        entry("c1", "CÔNG TY A", {
          address: "Mới",
          phone: "091",
          taxCode: "5",
          representativeName: "Ông B",
          representativeTitle: "PGĐ",
          bankAccount: "12",
          bankName: "NH",
          authorizationText: "UQ",
          beneficiaryName: "Khác",
        }),
      ],
      [
        entry("d1", " công ty a ", {
          phone: "090",
          representativeTitle: "GĐ",
          address: "Mới",
          taxCode: "5",
          representativeName: "Ông B",
          bankAccount: "12",
          bankName: "NH",
        }),
      ],
      0,
    ],
    [
      "a match by trimmed tax code goes to the first matching entry",
      [entry("d1", "Tên 1"), entry("d2", "Tên 2", { taxCode: " 77 " }), entry("d3", "Tên 3", { taxCode: "77" })],
      [entry("c1", "Khác hẳn", { taxCode: "77", address: "X" })],
      [entry("d1", "Tên 1"), entry("d2", "Tên 2", { taxCode: " 77 ", address: "X" }), entry("d3", "Tên 3", { taxCode: "77" })],
      0,
    ],
    [
      "the first entry matching either way wins, in directory order",
      [entry("d1", "Tên 1", { taxCode: "88" }), entry("d2", "Công ty Z")],
      [entry("c1", "Công ty Z", { taxCode: "88", phone: "1" })],
      [entry("d1", "Tên 1", { taxCode: "88", phone: "1" }), entry("d2", "Công ty Z")],
      0,
    ],
    [
      "entries appended by this merge are matched: the letterhead twin joins the contract's entry",
      [],
      [entry("c1", "CÔNG TY TNHH GIÓ", { phone: "1" }), entry("c2", "Công ty TNHH Gió", { taxCode: "77", phone: "2" })],
      [entry("c1", "CÔNG TY TNHH GIÓ", { phone: "1", taxCode: "77" })],
      1,
    ],
    [
      "a tax code filled by the merge is matched by later candidates",
      [entry("d1", "Công ty Mây")],
      [entry("c1", "công ty mây", { taxCode: "31" }), entry("c2", "Tên khác", { taxCode: "31", bankName: "NH" })],
      [entry("d1", "Công ty Mây", { taxCode: "31", bankName: "NH" })],
      0,
    ],
    [
      "blank tax codes and names never match",
      [entry("d1", " ", { taxCode: " " })],
      [entry("c1", "", { taxCode: "" }), entry("c2", "  ")],
      [entry("d1", " ", { taxCode: " " }), entry("c1", "", { taxCode: "" }), entry("c2", "  ")],
      2,
    ],
    [
      "names that look like property names are ordinary keys",
      [entry("d1", "constructor")],
      [entry("c1", "__proto__", { taxCode: "toString" }), entry("c2", "CONSTRUCTOR", { phone: "5" })],
      [entry("d1", "constructor", { phone: "5" }), entry("c1", "__proto__", { taxCode: "toString" })],
      1,
    ],
  ])("%s", (_title, directory, incoming, expected, added) => {
    const before = structuredClone(directory);
    expect(mergePartyBDirectory(directory, incoming)).toEqual({ directory: expected, added });
    expect(directory).toEqual(before);
  });

  it("appends a candidate whose id the directory holds under a new id, so the clerk's entry keeps its own", () => {
    const renamed = entry("partyB_x", "CÔNG TY CỦA TÔI", { taxCode: "1" });
    const { directory, added } = mergePartyBDirectory([renamed], [entry("partyB_x", "CÔNG TY MẪU", { taxCode: "2" }), entry("partyB_x", "CÔNG TY MẪU HAI")]);
    expect(added).toBe(2);
    expect(directory[0]).toEqual(renamed);
    expect(directory.slice(1).map((d) => d.name)).toEqual(["CÔNG TY MẪU", "CÔNG TY MẪU HAI"]);
    expect(new Set(directory.map((d) => d.id)).size).toBe(3);
    for (const appended of directory.slice(1)) expect(appended.id).toMatch(/^partyB_/);
  });

  it("merges a whole parse: the scanned contractors of two documents add one entry", () => {
    const { partyBList } = scan(["CÔNG TY TNHH GIÓ", "a", "b", "c"], ["Tên nhà thầu: Công ty TNHH Gió", "Mã số thuế: 77"]);
    const { directory, added } = mergePartyBDirectory([entry("d1", "Công ty Khác")], partyBList);
    expect(added).toBe(1);
    expect(directory.map((d) => [d.name, d.taxCode])).toEqual([
      ["Công ty Khác", ""],
      ["CÔNG TY TNHH GIÓ", "77"],
    ]);
  });
});
