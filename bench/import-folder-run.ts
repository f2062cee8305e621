// Parse time of the Word-folder import: a large folder of ordinary documents, and single huge paragraphs.
import { parseScannedDocuments, type ScannedParagraphs } from "../ui/calc/scanImport";

const filler =
  "Căn cứ Luật Đấu thầu và các văn bản hướng dẫn thi hành, hai bên thống nhất ký kết hợp đồng với các điều khoản " +
  "về phạm vi công việc, thời gian thực hiện, giá trị hợp đồng, phương thức thanh toán và trách nhiệm của mỗi bên.";

/** A contract or a quotation of about three pages (40 paragraphs a page). */
function syntheticDocument(n: number): ScannedParagraphs {
  const firm = n % 150;
  const paragraphs: string[] = [];
  if (n % 3 === 2) {
    paragraphs.push(
      `CÔNG TY TNHH GIẢI PHÁP SỐ ${firm}`,
      `Địa chỉ: Số ${firm} Đường Láng, Hà Nội`,
      `Mã số thuế: 01${String(firm).padStart(8, "0")}`,
      `Tài khoản: 1900${firm}77 Ngân hàng TMCP Ví Dụ`,
      `Đại diện: Ông Nguyễn Văn ${firm} Chức vụ: Giám đốc`,
      "BẢNG BÁO GIÁ",
    );
  } else {
    paragraphs.push(
      "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM",
      "Độc lập - Tự do - Hạnh phúc",
      `HỢP ĐỒNG KINH TẾ Số: ${n}/2025/HĐKT`,
      "Tên Chủ đầu tư: Trung tâm Văn hóa Thông tin Tỉnh",
      "Địa chỉ: 1 Quảng trường Trung tâm",
      "Mã số thuế: 0101234567",
      "Điện thoại: 0241 234 567",
      `Tài khoản: 3713.0.10${n % 7} Tại: Kho bạc Nhà nước Tỉnh`,
      `Đại diện: Bà Trần Thị ${n % 5}`,
      "Chức vụ: Giám đốc",
      "Tên nhà thầu: " + `Công ty TNHH Giải pháp số ${firm}`,
      `Địa chỉ: Số ${firm} Đường Láng, Hà Nội`,
      `Mã số thuế: 01${String(firm).padStart(8, "0")}`,
      `Đại diện: Ông Nguyễn Văn ${firm}. Chức vụ: Giám đốc`,
      `Tài khoản: 1900 ${firm} 77 tại Ngân hàng TMCP Ví Dụ – CN Hà Nội`,
      "Hai bên thống nhất ký kết hợp đồng với các điều khoản sau:",
    );
  }
  while (paragraphs.length < 117) paragraphs.push(`${paragraphs.length}. ${filler}`);
  paragraphs.push(
    "Đại diện bà Lê Thị Thu Chức vụ: Chuyên viên",
    "Họ và tên người thanh toán: Ngô Văn Phúc",
    "Bộ phận công tác: Phòng Hành chính – Tổng hợp",
  );
  return { paragraphs };
}

function median(times: number[]): number {
  const sorted = [...times].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

function measure(label: string, documents: ScannedParagraphs[], runs: number): void {
  for (let i = 0; i < 2; i++) parseScannedDocuments(documents);
  const times: number[] = [];
  let found = 0;
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    const result = parseScannedDocuments(documents);
    times.push(performance.now() - start);
    found = result.partyBList.length;
  }
  const paragraphs = documents.reduce((sum, d) => sum + d.paragraphs.length, 0);
  console.log(
    `import-parse: ${label} (${documents.length} documents, ${paragraphs} paragraphs, ${found} contractors): ` +
      `median ${median(times).toFixed(1)} ms (min ${Math.min(...times).toFixed(1)}, max ${Math.max(...times).toFixed(1)}, ${runs} runs)`,
  );
}

export function run(): void {
  const folder = Array.from({ length: 1000 }, (_, n) => syntheticDocument(n));
  measure("1,000 scanned documents of 3 pages", folder, 9);

  const megabyte = 1 << 20;
  const repeat = (unit: string) => unit.repeat(Math.ceil(megabyte / unit.length)).slice(0, megabyte);
  const huge: [string, string][] = [
    ["one 1 MB paragraph of prose", "Tên Chủ đầu tư: " + repeat(filler + " ")],
    ["one 1 MB paragraph of address characters (no at sign)", repeat("abc.def-ghi_")],
    ["one 1 MB paragraph of repeated 'Đại diện ông' phrases", repeat("Đại diện ông Nguyễn Văn A ")],
    ["one 1 MB paragraph of digits and blanks after 'Tài khoản'", repeat("Tài khoản: 1 2 3 4 5 6 7 8 9 ")],
  ];
  for (const [label, paragraph] of huge) measure(label, [{ paragraphs: ["Tên nhà thầu: Công ty TNHH Lớn", paragraph] }], 9);
}
