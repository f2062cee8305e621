import { contractTotals, quoteTotals } from "../calc";
import { defaultSettings, type AppSettings, type Contract } from "../model";
import { buildContractDoc } from "./contract";
import { catalogueTypes, documentSet, emptyContract, factoryContract, fixtureSignatures, fullContract } from "../test/documents/fixtures";
import { createDocKit } from "./kit";
import { neededTwips, textWidthEm } from "./fit";
import type { Table } from "./tree";
import { buildPaymentAdvanceDoc, buildQuoteDoc, vendorFromPartyB } from "./papers";
import { buildHandoverDoc } from "./records";
import {
  allRuns,
  findParagraph,
  imageSizes,
  measures,
  openDocx,
  packToBase64,
  tables,
  tableTexts,
  visibleTexts,
  wEls,
  type DocxPackage,
} from "../test/documents/test-harness";
import { clockHeldAt } from "../test/clock";

clockHeldAt();

const settings: AppSettings = { ...defaultSettings };

/** Every document of a set, packed the production way and opened again (which checks every XML part). */
async function openSet(contract: Contract, includeSignatures = true): Promise<Record<string, DocxPackage>> {
  const out: Record<string, DocxPackage> = {};
  for (const d of documentSet(contract, settings, fixtureSignatures, { includeSignatures })) {
    out[d.name] = openDocx(await packToBase64(d.blocks, settings));
  }
  return out;
}

/** Asserts that the lines appear in the texts in this order (others may come between). */
function expectInOrder(texts: string[], lines: (string | RegExp)[]) {
  let at = 0;
  for (const line of lines) {
    const found = texts.findIndex((t, i) => i >= at && (typeof line === "string" ? t === line : line.test(t)));
    if (found < 0) throw new Error(`not found after line ${at}: ${String(line)}\n${texts.slice(at).join("\n")}`);
    at = found + 1;
  }
}

function expectAllRunsInTimesNewRoman(pkg: DocxPackage) {
  const fonts = new Set(allRuns(pkg).filter((r) => wEls(r, "t").length > 0).map((r) => wEls(r, "rFonts")[0]?.getAttributeNS(r.namespaceURI, "ascii")));
  expect([...fonts]).toEqual(["Times New Roman"]);
}

/** The parties block and the item table of a contract with nothing filled in. */
const emptyParties = [
  "Chủ đầu tư (sau đây gọi là Bên A)",
  "Tên Chủ đầu tư: ................",
  "Địa chỉ: ................",
  "Mã số thuế: ................",
  "Đại diện là ông (bà): ................",
  "Chức vụ: ................",
  "Nhà thầu (sau đây gọi là Bên B)",
  "Tên nhà thầu: ................",
  "Địa chỉ: ................",
  "Mã số thuế: ................",
  "Đại diện là ông/ bà: ................",
  "Chức vụ: ................",
  "Thông tin chuyển khoản:",
  "Tên đơn vị thụ hưởng: ................",
  "Tài khoản: ................",
];
const emptyItemTable = [
  "Đơn vị: Đồng",
  "STT",
  "Nội dung công việc",
  "ĐVT",
  "Số lượng",
  "Đơn giá",
  "Thành tiền",
  "Tổng cộng",
  "0",
  "(Bằng chữ: Không đồng y./.)",
];

const emptyTexts: Record<string, string[]> = {
  contract: [
    "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM",
    "Độc lập - Tự do - Hạnh phúc",
    "HỢP ĐỒNG",
    "........, ngày ..... tháng ..... năm .....",
    "Hợp đồng số: ........",
    "Chúng tôi, đại diện cho các bên ký hợp đồng, gồm có:",
    ...emptyParties,
    "Hai bên thỏa thuận ký kết hợp đồng cung cấp với các nội dung sau:",
    "Điều 1. Đối tượng hợp đồng",
    "Điều 2. Thành phần hợp đồng",
    "Bên B thực hiện hợp đồng để ..., Bên B đảm bảo chất lượng phù hợp yêu cầu đã thống nhất với Bên A. Nội dung cụ thể:",
    ...emptyItemTable,
    "Thời gian bàn giao: Ngày .../.../......",
    "Điều 3. Quyền lợi và nghĩa vụ của Bên A",
    "Điều 4. Quyền lợi và nghĩa vụ của Bên B",
    "Điều 5. Giá hợp đồng và phương thức thanh toán",
    "1. Giá trị hợp đồng: 0 đồng (Bằng chữ: Không đồng y./.)",
    "2. Tạm ứng: Không",
    "3. Phương thức thanh toán: ",
    "Điều 6. Loại hợp đồng và Thời gian thực hiện hợp đồng:",
    "Loại hợp đồng: Trọn gói",
    "Thời gian thực hiện hợp đồng: Từ ngày .../.../...... – .../.../......",
    "Điều 7. ",
    "Điều 8. ",
    "Điều 9. ",
    "Hợp đồng được lập thành 02 bộ, Bên A giữ 01 bộ, Bên B giữ 01 bộ, các bộ hợp đồng có giá trị pháp lý như nhau./.",
    "ĐẠI DIỆN HỢP PHÁP BÊN A",
    "ĐẠI DIỆN HỢP PHÁP BÊN B",
  ],
  acceptance: [
    "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM",
    "Độc lập - Tự do - Hạnh phúc",
    "BIÊN BẢN NGHIỆM THU HỢP ĐỒNG",
    "........, ngày ..... tháng ..... năm .....",
    "Căn cứ Hợp đồng số ... ngày ..... tháng ..... năm ..... giữa Bên A và Bên B;",
    "Căn cứ Biên bản bàn giao ngày .../.../......;",
    "Hôm nay, ngày ..... tháng ..... năm ....., tại Bên A, chúng tôi đại diện cho các bên gồm có:",
    ...emptyParties,
    "Hai bên cùng thỏa thuận, thống nhất nghiệm thu Hợp đồng số ... ngày ..... tháng ..... năm ..... với nội dung sau:",
    "1. Nội dung thực hiện hợp đồng",
    "Bên B thực hiện hợp đồng để ..., Bên B đảm bảo chất lượng phù hợp yêu cầu đã thống nhất với Bên A. Nội dung cụ thể:",
    ...emptyItemTable,
    "2. Giá trị hợp đồng đã thực hiện",
    "- Giá trị hợp đồng: 0 đồng (Không đồng y)",
    "- Giá trị nghiệm thu: 0 đồng (Không đồng y)",
    "- Phương thức thanh toán: Chuyển khoản",
    "Bên B đã hoàn thành việc  đáp ứng yêu cầu của Bên A.",
    "Biên bản này được lập thành 02 bản, Bên A giữ 01 bản, Bên B giữ 01 bản có giá trị như nhau./.",
    "ĐẠI DIỆN BÊN A",
    "ĐẠI DIỆN BÊN B",
  ],
  liquidation: [
    "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM",
    "Độc lập - Tự do - Hạnh phúc",
    "BIÊN BẢN THANH LÝ HỢP ĐỒNG",
    "........, ngày ..... tháng ..... năm .....",
    "- Căn cứ Hợp đồng số ... ngày ..... tháng ..... năm ..... giữa Bên A và Bên B;",
    "- Căn cứ tình hình thực tế thực hiện hợp đồng và Biên bản nghiệm thu ngày ..... tháng ..... năm ..... giữa hai bên;",
    "Hôm nay, ngày ..... tháng ..... năm ....., tại Bên A, chúng tôi đại diện cho các bên gồm có:",
    ...emptyParties,
    "Hai bên thỏa thuận thanh lý Hợp đồng số ... ngày ..... tháng ..... năm ....., cụ thể như sau:",
    "Bên B thực hiện hợp đồng để ..., Bên B đảm bảo chất lượng phù hợp yêu cầu đã thống nhất với Bên A. Nội dung cụ thể:",
    ...emptyItemTable,
    "- Giá trị hợp đồng và nghiệm thu: 0 đồng (Không đồng y)",
    "+ Giá trị tạm ứng: Không",
    "+ Số tiền Bên A còn phải thanh toán cho Bên B là 0 đồng (Không đồng y).",
    "- Phương thức thanh toán: Chuyển khoản",
    "- Hợp đồng số ... ngày ..... tháng ..... năm ..... không còn hiệu lực kể từ ngày Bên B nhận đủ tiền thanh toán.",
    "Biên bản này được lập thành 02 bản, Bên A giữ 01 bản, Bên B giữ 01 bản có giá trị như nhau./.",
    "ĐẠI DIỆN BÊN A",
    "ĐẠI DIỆN BÊN B",
  ],
  handover: [
    "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM",
    "Độc lập - Tự do - Hạnh phúc",
    "BIÊN BẢN BÀN GIAO",
    "Căn cứ Hợp đồng số ... ngày ..... tháng ..... năm ..... giữa Bên A và Bên B;",
    "Hôm nay, ngày ..... tháng ..... năm ....., tại Bên A, chúng tôi gồm:",
    "I. Bên bàn giao: Bên B",
    "Đại diện ông/bà:  ",
    "Chức vụ: ",
    "II. Bên nhận bàn giao: Bên A",
    "Đại diện  ................          Chức vụ: Chuyên viên",
    "Nội dung bàn giao: Bên bàn giao   theo đúng các nội dung trong hợp đồng mà hai bên đã ký kết.",
    "STT",
    "Nội dung",
    "Đơn vị tính",
    "Số lượng",
    "Tổng cộng",
    "0",
    "Bên bàn giao",
    "Bên nhận bàn giao",
  ],
  quote_main: [
    "CÔNG TY ................",
    "........, ngày ..... tháng ..... năm .....",
    "BẢNG BÁO GIÁ",
    "KÍNH GỬI: BÊN A",
    "Căn cứ vào nhu cầu của Bên A, chúng tôi kính báo giá việc , cụ thể như sau:",
    "ĐVT: VNĐ",
    "STT",
    "Nội dung công việc",
    "ĐVT",
    "Số lượng",
    "Đơn giá",
    "Thành tiền",
    "Ghi chú",
    "Tổng cộng",
    "0",
    "(Bằng chữ: Không đồng y./.)",
    "Tổng chi phí: 0 đồng (Bằng chữ: Không đồng y).",
    "Thời gian bàn giao: Ngày .../.../......",
    "Báo giá có hiệu lực trong 30 ngày kể từ ngày báo giá.",
    "ĐƠN VỊ BÁO GIÁ",
  ],
  payment_advance: [
    "Đơn vị: Bên A",
    "GIẤY ĐỀ NGHỊ THANH TOÁN TẠM ỨNG",
    "Ngày ..... tháng ..... năm .....",
    "Số: ...............",
    "- Họ và tên người thanh toán: ........................",
    "- Bộ phận (hoặc địa chỉ): ........................",
    "- Số tiền tạm ứng được thanh toán theo bảng dưới đây:",
    "Diễn giải",
    "Số tiền",
    "I. Số tiền tạm ứng: (1) + (2)",
    "1. Số tạm ứng kỳ trước chưa chi hết",
    "2. Số tạm ứng kỳ này:",
    "II. Số tiền đề nghị thanh toán",
    "0",
    "0",
    "III. Số thừa tạm ứng đề nghị nộp trả lại",
    "IV. Số thiếu đề nghị bổ sung",
    "Bằng chữ: Không đồng y./.",
    "Nguồn kinh phí: ........",
    "Thủ trưởng đơn vị",
    "Kế toán trưởng",
    "Kế toán thanh toán",
    "Lãnh đạo phòng",
    "Người đề nghị",
  ],
  payment_proposal: [
    "SỞ VĂN HÓA, THỂ THAO VÀ DU LỊCH TỈNH TÂN LẬP",
    "BÊN A",
    "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM",
    "Độc lập - Tự do - Hạnh phúc",
    "........, ngày ..... tháng ..... năm .....",
    "PHIẾU TRÌNH",
    "Kính trình: Lãnh đạo Bên A",
    "Thực hiện ý kiến chỉ đạo của lãnh đạo Bên A về việc .... Phòng Hành chính – Tổng hợp kính trình lãnh đạo Trung tâm nội dung như sau:",
    "Thời gian thực hiện: .../.../...... – .../.../......",
    "Nội dung thực hiện:",
    "- Về nội dung: ",
    "Về kinh phí:",
    "Chi phí cụ thể:",
    "Nội dung",
    "Chi phí",
    "Tổng cộng",
    "0đ",
    "Nguồn: Nguồn ngân sách nhà nước",
    "Kính trình Lãnh đạo xem xét, cho ý kiến chỉ đạo./.",
    "Trưởng phòng",
    "Người trình",
    "Ý KIẾN PHỤ TRÁCH BỘ PHẬN KẾ TOÁN",
    "Ý KIẾN CỦA BÀ THU HÀ – PHÓ GIÁM ĐỐC",
    "Ý KIẾN CỦA BÀ MINH HẠNH – GIÁM ĐỐC",
  ],
  annex_script: [
    "PHỤ LỤC KỊCH BẢN",
    "(Kèm theo Hợp đồng số ... ngày ..... tháng ..... năm .....)",
    "VOICE",
    "TEXT HIỂN THỊ",
  ],
};

describe("the empty contract", () => {
  let set: Record<string, DocxPackage>;
  beforeAll(async () => {
    set = await openSet(emptyContract());
  });

  test.each(Object.keys(emptyTexts))("%s prints its placeholders and fallbacks", (kind) => {
    expect(visibleTexts(set[kind])).toEqual(emptyTexts[kind]);
    expectAllRunsInTimesNewRoman(set[kind]);
  });
});

describe("the full contract", () => {
  let c: Contract;
  let set: Record<string, DocxPackage>;
  let texts: (kind: string) => string[];
  beforeAll(async () => {
    c = fullContract();
    set = await openSet(c);
    texts = (kind) => visibleTexts(set[kind]);
  });
  const words = "Mười bốn triệu ba trăm sáu mươi tư nghìn";

  test("every document is well-formed and every run is in Times New Roman", () => {
    expect(Object.keys(set)).toEqual([
      "contract", "acceptance", "liquidation", "handover", "quote_main", "quote_1", "quote_2",
      "payment_advance", "payment_proposal", "annex_script",
    ]);
    Object.values(set).forEach(expectAllRunsInTimesNewRoman);
  });

  test("contract: wording in order", () => {
    const t = texts("contract");
    expectInOrder(t, [
      "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM",
      "HỢP ĐỒNG",
      "Tân Lập, ngày 05 tháng 3 năm 2025",
      "Hợp đồng số: 15/2025/HĐKT",
      /^- Căn cứ Bộ luật Dân sự/,
      /^- Căn cứ Biên bản thương thảo hợp đồng ngày 04\/03\/2025 giữa CÔNG TY/,
      /^- Căn cứ Quyết định số/,
      "- Căn cứ khả năng và nhu cầu của hai bên;",
      "Chúng tôi, đại diện cho các bên ký hợp đồng, gồm có:",
      "Chủ đầu tư (sau đây gọi là Bên A)",
      "Hai bên thỏa thuận ký kết hợp đồng cung cấp với các nội dung sau:",
      "Điều 1. Đối tượng hợp đồng",
      "Về việc Thiết kế bộ nhận diện Lễ hội Hoa Sữa 2025",
      "Điều 2. Thành phần hợp đồng",
      "Bên B thực hiện hợp đồng để Thiết kế bộ nhận diện Lễ hội Hoa Sữa 2025, Bên B đảm bảo chất lượng phù hợp yêu cầu đã thống nhất với Bên A. Nội dung cụ thể:",
      "Đơn vị: Đồng",
      "Tổng cộng (Bao gồm 8% VAT)",
      `(Bằng chữ: ${words} đồng y./.)`,
      "Giá trên đã bao gồm thuế VAT",
      "Phối cảnh cổng chính:",
      "[image]",
      "Thời gian thực hiện: Ngày 07/03/2025",
      "Phụ trách",
      "Tiến độ công việc:",
      /^Địa điểm bàn giao: /,
      "Điều 3. Quyền lợi và nghĩa vụ của Bên A",
      "Điều 4. Quyền lợi và nghĩa vụ của Bên B",
      "Điều 5. Giá hợp đồng và phương thức thanh toán",
      `1. Giá trị hợp đồng: 14.364.000 đồng (Bằng chữ: ${words} đồng y./.)`,
      "2. Tạm ứng: Không",
      "3. Phương thức thanh toán: Chuyển khoản 100% sau nghiệm thu. Trong đó:",
      "+ Từ tài khoản 3713.0.1057203 số tiền: 10.000.000 đồng (Bằng chữ: Mười triệu đồng y./.)",
      "+ Từ tài khoản ... số tiền: 5.000.000 đồng (Bằng chữ: Năm triệu đồng y./.)",
      "Điều 6. Loại hợp đồng và Thời gian thực hiện hợp đồng:",
      "Loại hợp đồng: Trọn gói",
      "Thời gian thực hiện hợp đồng: Từ ngày 05/03/2025 – 19/03/2025",
      `Điều 7. ${c.clauses.article7Title}`,
      `Điều 9. ${c.clauses.article9Title}`,
      `Điều 10. ${c.clauses.article10Title}`,
      "Điều 11. Bảo mật thông tin",
      "Hai bên giữ bí mật.",
      "Không tiết lộ cho bên thứ ba.",
      "Điều 12. Điều khoản bổ sung 12",
      "Hợp đồng được lập thành 05 bộ, Bên A giữ 02 bộ, Bên B giữ 03 bộ, các bộ hợp đồng có giá trị pháp lý như nhau./.",
      "ĐẠI DIỆN HỢP PHÁP BÊN A",
    ]);
    expect(t).not.toContain("Dòng thứ hai không được in.");
    expect(t.some((line) => line.startsWith("Thời gian bàn giao: Ngày"))).toBe(false);
  });

  test("contract: key measures", () => {
    const pkg = set.contract;
    const title = measures(findParagraph(pkg, "HỢP ĐỒNG"));
    expect(title).toMatchObject({ align: "center", before: 160, after: 60 });
    expect(title.runs[0]).toMatchObject({ size: 32, bold: true });
    expect(measures(findParagraph(pkg, "Tân Lập, ngày 05 tháng 3 năm 2025"))).toMatchObject({ align: "right", after: 60 });
    expect(measures(findParagraph(pkg, "Điều 1. Đối tượng hợp đồng"))).toMatchObject({ before: 80, firstLine: 709, keepNext: true });
    expect(measures(findParagraph(pkg, /^- Căn cứ Bộ luật/))).toMatchObject({ align: "both", before: 20, after: 20, firstLine: 709 });
    const value = measures(findParagraph(pkg, /^1\. Giá trị hợp đồng/));
    expect(value.runs.map((r) => [r.bold, r.italics])).toEqual([[false, false], [true, false], [false, false], [false, true], [false, false]]);
    expect(measures(findParagraph(pkg, /^\+ Từ tài khoản 3713/))).toMatchObject({ left: 900 });
    const design = findParagraph(pkg, "[image]");
    expect(measures(design)).toMatchObject({ align: "center", before: 60, after: 80, line: undefined });
    expect(imageSizes(design)).toEqual([[440, 275]]);
    const schedule = tables(pkg)[1];
    expect(schedule.grid).toEqual([748, 3712, 2194, 1856, 844]);
    expect(tableTexts(schedule)[1]).toEqual(["1", "- Đón khách\n- Khai mạc", "08h00", "Sân khấu chính", "Ban tổ chức"]);
    expect(tableTexts(schedule)[2]).toEqual(["2", "Biểu diễn nghệ thuật", "09h00 – 11h00", "Quảng trường", ""]);
    const items = tableTexts(tables(pkg)[0]);
    expect(items.slice(-3)).toEqual([
      ["Tổng cộng (Chưa VAT)", "13.300.000", ""],
      ["Thuế VAT 8%", "1.064.000", ""],
      ["Tổng cộng (Bao gồm 8% VAT)", "14.364.000", ""],
    ]);
    expect(measures(findParagraph(pkg, /^Hợp đồng được lập thành/))).toMatchObject({ before: 80, after: 120 });
  });

  test("acceptance and liquidation", () => {
    const a = c.partyA.shortName;
    const b = c.partyB.name;
    expectInOrder(texts("acceptance"), [
      "BIÊN BẢN NGHIỆM THU HỢP ĐỒNG",
      "Số: 15/2025/BBNT",
      "Tân Lập, ngày 15 tháng 3 năm 2025",
      `Căn cứ Hợp đồng số 15/2025/HĐKT ngày 05 tháng 3 năm 2025 giữa ${a} và ${b};`,
      "Căn cứ Biên bản bàn giao giai đoạn 1 ngày 17/03/2025;",
      "Căn cứ Biên bản bàn giao giai đoạn 2 ngày 02/04/2025;",
      `Hôm nay, ngày 15 tháng 3 năm 2025, tại ${c.signLocationShort}, chúng tôi đại diện cho các bên gồm có:`,
      "Hai bên cùng thỏa thuận, thống nhất nghiệm thu Hợp đồng số 15/2025/HĐKT ngày 05 tháng 3 năm 2025 với nội dung sau:",
      "1. Nội dung thực hiện hợp đồng",
      "Tiến độ công việc:",
      "2. Giá trị hợp đồng đã thực hiện",
      `- Giá trị hợp đồng: 14.364.000 đồng (${words} đồng y)`,
      `- Giá trị nghiệm thu: 14.364.000 đồng (${words} đồng y)`,
      "- Phương thức thanh toán: Chuyển khoản",
      "Bên B đã hoàn thành việc Thiết kế bộ nhận diện Lễ hội Hoa Sữa 2025 đáp ứng yêu cầu của Bên A.",
      "Biên bản này được lập thành 02 bản, Bên A giữ 01 bản, Bên B giữ 01 bản có giá trị như nhau./.",
      "ĐẠI DIỆN BÊN A",
      "ĐẠI DIỆN BÊN B",
    ]);
    const title = measures(findParagraph(set.acceptance, "BIÊN BẢN NGHIỆM THU HỢP ĐỒNG"));
    expect(title).toMatchObject({ before: 160, after: 40 });
    expect(title.runs[0].size).toBe(32);
    expectInOrder(texts("liquidation"), [
      "BIÊN BẢN THANH LÝ HỢP ĐỒNG",
      "Số: 15/2025/TL",
      "Tân Lập, ngày 19 tháng 3 năm 2025",
      /^- Căn cứ Quyết định số/,
      `- Căn cứ Hợp đồng số 15/2025/HĐKT ngày 05 tháng 3 năm 2025 giữa ${a} và ${b};`,
      "- Căn cứ tình hình thực tế thực hiện hợp đồng và Biên bản nghiệm thu số 15/2025/BBNT ngày 15 tháng 3 năm 2025 giữa hai bên;",
      "Hai bên thỏa thuận thanh lý Hợp đồng số 15/2025/HĐKT ngày 05 tháng 3 năm 2025, cụ thể như sau:",
      `- Giá trị hợp đồng và nghiệm thu: 14.364.000 đồng (${words} đồng y)`,
      "+ Giá trị tạm ứng: Không",
      `+ Số tiền Bên A còn phải thanh toán cho Bên B là 14.364.000 đồng (${words} đồng y), trong đó:`,
      "+ Từ tài khoản 3713.0.1057203 số tiền: 10.000.000 đồng (Bằng chữ: Mười triệu đồng y./.)",
      "+ Từ tài khoản ... số tiền: 5.000.000 đồng (Bằng chữ: Năm triệu đồng y./.)",
      "- Phương thức thanh toán: Chuyển khoản",
      "- Hợp đồng số 15/2025/HĐKT ngày 05 tháng 3 năm 2025 không còn hiệu lực kể từ ngày Bên B nhận đủ tiền thanh toán.",
    ]);
    expect(texts("liquidation")).not.toContain("- Căn cứ khả năng và nhu cầu của hai bên;");
  });

  test("handover: one record per phase, the second starting a new page", () => {
    const t = texts("handover");
    const [p1, p2] = c.phases;
    expectInOrder(t, [
      "BIÊN BẢN BÀN GIAO (GIAI ĐOẠN 1)",
      "Hôm nay, ngày 17 tháng 3 năm 2025, tại " + c.signLocationShort + ", chúng tôi gồm:",
      `I. Bên bàn giao: ${c.partyB.name}`,
      `Đại diện ông/bà: ${c.partyB.salutation} ${c.partyB.representativeName}`,
      `II. Bên nhận bàn giao: ${c.partyA.name}`,
      `Đại diện ông ${c.partyA.handoverReceiverName}          Chức vụ: ${c.partyA.handoverReceiverTitle}`,
      `Nội dung bàn giao: Bên bàn giao đã hoàn thành các nội dung thuộc ${p1.phaseTitle} (${c.subjectName}) theo đúng các nội dung trong hợp đồng mà hai bên đã ký kết.`,
      `- Bàn giao qua mail: ${p1.handoverEmail}`,
      "- Link trang web: https://",
      "Bên bàn giao",
      "Bên nhận bàn giao",
      "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM",
      "BIÊN BẢN BÀN GIAO (GIAI ĐOẠN 2)",
      "Hôm nay, ngày 02 tháng 4 năm 2025, tại " + c.signLocationShort + ", chúng tôi gồm:",
      "- Bàn giao qua mail: bangiao@quenlar.example",
    ]);
    const mottos = wEls(set.handover.document, "p").filter((p) => measures(p).runs[0]?.text === "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM");
    expect(mottos.map((p) => measures(p).pageBreakBefore)).toEqual([false, true]);
    const [first] = tables(set.handover);
    expect(first.grid).toEqual([748, 5987, 1310, 1310]);
    expect(tableTexts(first)).toEqual([
      ["STT", "Danh mục", "Đơn vị tính", "Số lượng"],
      ["1", [p1.phaseTitle, ...p1.deliverables.split("\n")].join("\n"), "Gói", "01"],
      ["Tổng cộng", "01"],
    ]);
    expect(first.rows[2].cells.map((cell) => [cell.span, cell.width])).toEqual([[3, 748 + 5987 + 1310], [1, 1310]]);
    expect(p2.handoverEmail).toBe("");
  });

  test("quotations: the main one from Party B with the note column, each competitive one from its vendor", () => {
    expectInOrder(texts("quote_main"), [
      c.partyB.name,
      `Đại diện: ${c.partyB.salutation} ${c.partyB.representativeName} — Chức vụ: ${c.partyB.representativeTitle}`,
      `Địa chỉ: ${c.partyB.address}`,
      `Mã số thuế: ${c.partyB.taxCode}`,
      `Tài khoản số: ${c.partyB.bankAccount} ${c.partyB.bankName}`,
      "Tân Lập, ngày 02 tháng 3 năm 2025",
      "BẢNG BÁO GIÁ",
      `KÍNH GỬI: ${c.partyA.name.toUpperCase()}`,
      `Căn cứ vào nhu cầu của ${c.partyA.shortName}, chúng tôi kính báo giá việc ${c.subjectName}, cụ thể như sau:`,
      "ĐVT: VNĐ",
      "Ghi chú",
      `Tổng chi phí: 14.364.000 đồng (Bằng chữ: ${words} đồng y).`,
      "Thời gian bàn giao: Ngày 15/03/2025",
      `Địa điểm: ${c.deliveryLocation}`,
      "Báo giá có hiệu lực trong 30 ngày kể từ ngày báo giá.",
      "ĐƠN VỊ BÁO GIÁ",
      "[image][image]",
      c.partyB.representativeName,
    ]);
    const q1 = texts("quote_1");
    expectInOrder(q1, [
      "CÔNG TY TNHH CẠNH TRANH 1",
      "Đại diện: Ông Nguyễn Văn Tư — Chức vụ: Giám đốc",
      "Tài khoản số: 9988776655 Ngân hàng Đông Á",
      "Tân Lập, ngày 28 tháng 02 năm 2025",
      "Báo giá có hiệu lực trong 30 ngày kể từ ngày báo giá.",
      "[image]",
      "Nguyễn Văn Tư",
    ]);
    const q2 = texts("quote_2");
    expect(q2.some((line) => line.startsWith("Đại diện:") || line.startsWith("Tài khoản số:"))).toBe(false);
    expect(q2).toContain("Báo giá có hiệu lực trong 15 ngày kể từ ngày báo giá.");
    // The second vendor prices every item 10 % above the contract.
    expect(tableTexts(tables(set.quote_2)[0]).at(-1)).toEqual(["Tổng cộng (Bao gồm 8% VAT)", "15.800.400", ""]);
  });

  test("payment proposal: heading table, rules, cost table with VAT, default opinion boxes", () => {
    const pkg = set.payment_proposal;
    expectInOrder(texts("payment_proposal"), [
      c.partyA.governingAgency.toUpperCase(),
      c.partyA.name,
      "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM",
      "Độc lập - Tự do - Hạnh phúc",
      "Tân Lập, ngày 19 tháng 3 năm 2025",
      "PHIẾU TRÌNH",
      "Thiết kế bộ nhận diện Lễ hội Hoa Sữa 2025",
      `Kính trình: ${c.paymentProposal.recipientTitle}`,
      `Thực hiện ý kiến chỉ đạo của lãnh đạo ${c.partyA.shortName} về việc Thiết kế bộ nhận diện Lễ hội Hoa Sữa 2025. ${c.paymentProposal.departmentName} kính trình lãnh đạo Trung tâm nội dung như sau:`,
      "Thời gian thực hiện: 05/03/2025 – 19/03/2025",
      "Nội dung thực hiện:",
      "- Về nội dung: Thiết kế bộ nhận diện Lễ hội Hoa Sữa 2025",
      "Về kinh phí:",
      "Chi phí cụ thể:",
      "Danh mục",
      "Hạng mục số 1",
      "1.500.000đ",
      "VAT 8%",
      "1.064.000đ",
      "Tổng cộng",
      "14.364.000đ",
      `Nguồn: ${c.paymentAdvance.fundingSource}`,
      "Kính trình Lãnh đạo xem xét, cho ý kiến chỉ đạo./.",
      "Trưởng phòng",
      "Người trình",
      ...c.paymentProposal.opinionSections!,
    ]);
    const rules = wEls(pkg.document, "p").map(measures).filter((m) => m.border?.side === "bottom");
    expect(rules.map((r) => [r.left, r.before, r.after, r.line, r.border?.size, r.border?.space, r.runs[0]?.size])).toEqual([
      [900, 0, 40, 120, 6, 1, 8],
      [1100, 0, 40, 120, 6, 1, 8],
      [3200, 0, 80, 120, 6, 1, 8],
    ]);
    const opinion = measures(findParagraph(pkg, c.paymentProposal.opinionSections![0]));
    expect(opinion).toMatchObject({ align: "center", left: 360, before: 120, after: 100, line: 120, border: { side: "top", size: 6, space: 8, color: "000000" } });
    const [heading, cost, signatures] = tables(pkg);
    // The right cell is widened from 54 % to hold the motto at 12 pt on one line.
    expect(heading.grid).toEqual([3968, 5386]);
    expect(cost.grid).toEqual([6548, 2806]);
    expect(signatures.grid).toEqual([4116, 1122, 4116]);
    expect(signatures.rows.slice(1).map((r) => r.cells.map((cell) => [cell.span, cell.width]))).toEqual(new Array(3).fill([[3, 9354]]));
  });

  test("script annex: title, reference line and one row per script row", () => {
    expectInOrder(texts("annex_script"), [
      "KỊCH BẢN TVC QUẢNG BÁ CHƯƠNG TRÌNH",
      "(Kèm theo Hợp đồng số 15/2025/HĐKT ngày 05 tháng 3 năm 2025)",
    ]);
    expect(tableTexts(tables(set.annex_script)[0])).toEqual([
      ["VOICE", "TEXT HIỂN THỊ"],
      ...c.scriptRows.map((r) => [r.voice, r.displayText]),
    ]);
    expect(tables(set.annex_script)[0].grid).toEqual([5051, 4303]);
  });
});

describe("advance payment request", () => {
  const build = async (contract: Contract, s = settings) => {
    const pkg = openDocx(await packToBase64(buildPaymentAdvanceDoc(contract, fixtureSignatures, createDocKit(s), { includeSignatures: true }), s));
    return { pkg, tables: tables(pkg) };
  };

  test("previous 0 and current 20,000,000 against 25,000,000: empty cells for figures that are not above 0", async () => {
    const base = factoryContract("design");
    const contract = { ...base, paymentAdvance: { ...base.paymentAdvance, currentAdvanceAmount: 20_000_000, descriptionOverride: "  in ấn tài liệu  " } };
    const { pkg, tables: [figures, signers] } = await build(contract);
    expect(tableTexts(figures)).toEqual([
      ["Diễn giải", "Số tiền"],
      ["I. Số tiền tạm ứng: (1) + (2)", "20.000.000"],
      ["1. Số tạm ứng kỳ trước chưa chi hết", ""],
      ["2. Số tạm ứng kỳ này:", "20.000.000"],
      ["II. Số tiền đề nghị thanh toán", "25.000.000"],
      ["In ấn tài liệu", "25.000.000"],
      ["III. Số thừa tạm ứng đề nghị nộp trả lại", ""],
      ["IV. Số thiếu đề nghị bổ sung", "5.000.000"],
    ]);
    expect(figures.grid).toEqual([6735, 2619]);
    expect(measures(findParagraph(pkg, "In ấn tài liệu"))).toMatchObject({ left: 240 });
    expect(visibleTexts(pkg)).toContain("Bằng chữ: Hai mươi lăm triệu đồng y./.");
    expect(signers.grid).toEqual([2143, 1939, 2245, 1939, 1939]);
    expect(signers.width).toBe(10204);
    expect(signers.el.getElementsByTagNameNS(signers.el.namespaceURI, "jc")[0]?.getAttributeNS(signers.el.namespaceURI, "val")).toBe("center");
    expect(tableTexts(signers)[0].map((cell) => cell.split("\n")[0])).toEqual([
      "Thủ trưởng đơn vị", "Kế toán trưởng", "Kế toán thanh toán", "Lãnh đạo phòng", "Người đề nghị",
    ]);
  });

  test("a text width of 170 mm keeps the 180 mm signature row", async () => {
    const { tables: [, signers] } = await build(factoryContract("design"), { ...settings, marginLeftMm: 25 });
    expect(signers.width).toBe(10204);
  });
});

describe("factory contracts of the six types", () => {
  test.each(catalogueTypes)("%s: every document builds, is well-formed and in Times New Roman", async (type) => {
    const contract = factoryContract(type);
    const set = await openSet(contract, false);
    for (const pkg of Object.values(set)) expectAllRunsInTimesNewRoman(pkg);
    const contractTexts = visibleTexts(set.contract);
    expect(contractTexts).toContain(`Hợp đồng số: .../HĐKT/2025`);
    expect(contractTexts).toContain(`Về việc ${contract.subjectName}`);
    const items = tableTexts(tables(set.contract)[0]);
    const handover = visibleTexts(set.handover);
    switch (type) {
      case "production":
        expect(items.slice(-3).map((r) => r[0])).toEqual(["Tổng cộng (Chưa VAT)", "Thuế VAT 8%", "Tổng cộng (Bao gồm 8% VAT)"]);
        expect(tableTexts(tables(set.handover)[0]).at(-1)).toEqual(["Tổng cộng", "150"]);
        break;
      case "visual_video":
        expect(items.filter((r) => r.length === 3).map((r) => r[0])).toEqual(["I", "II", "III"]);
        expect(contractTexts.some((t) => t.startsWith("- Căn cứ Biên bản thương thảo"))).toBe(true);
        expect(tableTexts(tables(set.handover)[0]).some((r) => r[0] === "Tổng cộng")).toBe(false);
        break;
      case "event_media":
        expect(tableTexts(tables(set.contract)[1])[0]).toEqual(["STT", "Nội dung", "Thời gian", "Địa điểm"]);
        break;
      case "website":
        expect(handover.filter((t) => t.startsWith("BIÊN BẢN BÀN GIAO"))).toEqual([
          "BIÊN BẢN BÀN GIAO (GIAI ĐOẠN 1)",
          "BIÊN BẢN BÀN GIAO (GIAI ĐOẠN 2)",
        ]);
        break;
      case "tvc":
        expect(tableTexts(tables(set.annex_script)[0])).toHaveLength(3);
        break;
      default:
        expect(handover).toContain("BIÊN BẢN BÀN GIAO");
    }
  });
});

describe("edge cases of the builders", () => {
  const kit = createDocKit(settings);
  const contractTexts = async (contract: Contract) =>
    visibleTexts(openDocx(await packToBase64(buildContractDoc(contract, [], kit, { includeSignatures: false }), settings)));

  test("extra articles follow the clause set; an empty article 10 title drops article 10 only", async () => {
    const base = factoryContract("design");
    const extra = [
      { id: "x1", title: "Một", bodyHtml: "" },
      { id: "x2", title: "Hai", bodyHtml: "" },
    ];
    const nine = await contractTexts({ ...base, clauses: { ...base.clauses, extraArticles: extra } });
    expect(nine.filter((t) => /^Điều 1[0-2]\./.test(t))).toEqual(["Điều 10. Một", "Điều 11. Hai"]);
    const ten = await contractTexts({ ...base, clauses: { ...base.clauses, clauseSet: "10_clauses", article10Title: "", extraArticles: extra } });
    expect(ten.filter((t) => /^Điều 1[0-2]\./.test(t))).toEqual(["Điều 11. Một", "Điều 12. Hai"]);
  });

  test("phased with no phases: neither the phase block nor the handover line; the place says 'bàn giao'", async () => {
    const base = factoryContract("website");
    const t = await contractTexts({ ...base, phases: [], deliveryLocation: "Hội trường" });
    expect(t).toContain("Địa điểm bàn giao: Hội trường");
    expect(t.some((line) => line.startsWith("Tiến độ") || line.startsWith("Thời gian bàn giao"))).toBe(false);
  });

  test("split accounts: on without splits adds nothing, off with splits prints none", async () => {
    const base = factoryContract("design");
    const split = { id: "s", accountNumber: "1", bankName: "", amount: 1 };
    for (const contract of [{ ...base, useSplitAccounts: true, accountSplits: [] }, { ...base, useSplitAccounts: false, accountSplits: [split] }]) {
      const t = await contractTexts(contract);
      expect(t.find((line) => line.startsWith("3. Phương thức thanh toán: "))?.endsWith("Trong đó:")).toBe(false);
      expect(t.some((line) => line.startsWith("+ Từ tài khoản"))).toBe(false);
    }
  });

  test("a stored schedule column share out of bounds leaves every column its heading words whole, the content 15 %", () => {
    const base = fullContract();
    const columns = base.eventScheduleColumns!;
    const headingNeed = (label: string) => Math.max(...label.split(" ").map((word) => neededTwips(textWidthEm(word, true), kit.tableSize)));
    const grids: number[][] = [];
    for (const share of [1e9, -1e9, 0, -1, NaN, Infinity]) {
      for (let at = 0; at < columns.length; at++) {
        const eventScheduleColumns = columns.map((column, i) => (i === at ? { ...column, widthPercent: share } : column));
        const blocks = buildContractDoc({ ...base, eventScheduleColumns }, [], kit, { includeSignatures: false });
        const schedule = blocks.filter((b): b is Table => b.kind === "table")[1];
        expect(schedule.rows[0].cells.map((cell) => cell.paragraphs[0].runs.map((r) => (r.kind === "text" ? r.text : "")).join(""))).toEqual(["STT", ...columns.map((c) => c.label)]);
        grids.push([...schedule.columnWidths]);
      }
    }
    for (const grid of grids) {
      // The columns' shares are each rounded to whole twips.
      expect(Math.abs(grid.reduce((sum, w) => sum + w, 0) - kit.contentWidthTwips)).toBeLessThanOrEqual(columns.length);
      expect(grid[1]).toBeGreaterThanOrEqual(Math.floor(kit.contentWidthTwips * 0.15));
      expect(grid.slice(2).map((w, i) => w >= headingNeed(columns[i + 1].label))).toEqual(columns.slice(1).map(() => true));
    }
  });

  test("event schedule on without rows prints neither its heading line nor its table", async () => {
    const base = factoryContract("event_media");
    const t = await contractTexts({ ...base, eventScheduleRows: [] });
    expect(t.some((line) => line.startsWith("Thời gian thực hiện: Ngày"))).toBe(false);
  });

  test("handover: receiver salutation in lower case, blank links left out, blank labels named", async () => {
    const base = factoryContract("event_media");
    const contract: Contract = {
      ...base,
      partyA: { ...base.partyA, handoverReceiverSalutation: "Bà", handoverReceiverName: "", handoverReceiverTitle: "" },
      handoverLinks: [
        { id: "l1", label: "Ảnh", url: "  " },
        { id: "l2", label: " ", url: " https://a.example/x " },
      ],
    };
    const t = visibleTexts(openDocx(await packToBase64(buildHandoverDoc(contract, [], kit, { includeSignatures: false }), settings)));
    expect(t).toContain("Đại diện bà ................          Chức vụ: Chuyên viên");
    expect(t.filter((line) => line.startsWith("- ") && line.includes(": "))).toEqual([
      `- Bàn giao qua mail: ${contract.handoverEmail.trim()}`,
      "- Link sản phẩm: https://a.example/x",
    ]);
  });

  test("main quotation shows the note column even when the contract hides it; competitive ones do not", async () => {
    const base = factoryContract("design");
    const header = async (force: boolean, totals = contractTotals(base)) =>
      tableTexts(tables(openDocx(await packToBase64(buildQuoteDoc(base, [], kit, { includeSignatures: false }, vendorFromPartyB(base), totals, force), settings)))[0])[0];
    expect((await header(true)).at(-1)).toBe("Ghi chú");
    expect((await header(false, quoteTotals(base, base.competitiveQuotes[0]))).at(-1)).toBe("Thành tiền");
  });
});

test("characters that XML forbids are removed from every run, so every document stays readable", async () => {
  const dirty = "\u0001\uFFFE\uD800\u000B";
  const soil = (value: unknown, key = ""): unknown => {
    if (typeof value === "string") return /(^id|Id|dataUrl|DataUrl|Date|clauseSet|vatMode)$/.test(key) ? value : `${dirty}${value}${dirty}`;
    if (Array.isArray(value)) return value.map((v) => soil(v));
    if (value && typeof value === "object") return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, soil(v, k)]));
    return value;
  };
  const set = await openSet(soil(fullContract()) as Contract);
  for (const [kind, pkg] of Object.entries(set)) {
    const xml = pkg.text("word/document.xml");
    expect(xml, kind).not.toMatch(/[\u0001\u000B\uFFFE\uD800]/);
  }
  expectInOrder(visibleTexts(set.contract), ["Hợp đồng số: 15/2025/HĐKT", "Về việc Thiết kế bộ nhận diện Lễ hội Hoa Sữa 2025"]);
});
