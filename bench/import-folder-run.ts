// The page's side of a Word-folder import: decoding the host's reply envelope, parsing the paragraphs and merging
// the result into a workspace; and the parse of single huge paragraphs.
import { readFileSync } from "node:fs";
import { mergePartyBDirectory, mergeScannedPartyA, parseScannedDocuments, type ScannedParagraphs } from "../ui/calc/scanImport";
import { defaultWorkspace } from "../ui/model";

function median(times: number[]): number {
  const sorted = [...times].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

/** Runs `work` twice to warm up, then `runs` times; prints the median, min and max. */
function measure(label: string, runs: number, work: () => unknown): void {
  for (let i = 0; i < 2; i++) work();
  const times: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    work();
    times.push(performance.now() - start);
  }
  console.log(
    `${label}: median ${median(times).toFixed(1)} ms (min ${Math.min(...times).toFixed(1)}, max ${Math.max(...times).toFixed(1)}, ${runs} runs)`,
  );
}

export function run(replyPath: string, runs: number): void {
  const envelope = readFileSync(replyPath, "utf8");
  const documents = (JSON.parse(envelope) as { value: ScannedParagraphs[] }).value;
  const paragraphs = documents.reduce((sum, d) => sum + d.paragraphs.length, 0);
  const workspace = defaultWorkspace();
  const result = parseScannedDocuments(documents);
  console.log(
    `page: ${documents.length} scanned files, ${paragraphs} paragraphs → ${result.partyBList.length} contractors, ` +
      `client ${result.partyA?.name ? "found" : "not found"}`,
  );
  measure("page decode of the reply envelope", runs, () => JSON.parse(envelope));
  measure("page parse (parseScannedDocuments)", runs, () => parseScannedDocuments(documents));
  measure("page merge into the workspace", runs, () => {
    if (result.partyA) mergeScannedPartyA(result.partyA, workspace.partyAProfiles[0]);
    return mergePartyBDirectory(workspace.partyBDirectory, result.partyBList);
  });

  const megabyte = 1 << 20;
  const repeat = (unit: string) => unit.repeat(Math.ceil(megabyte / unit.length)).slice(0, megabyte);
  const prose =
    "Căn cứ Luật Đấu thầu và các văn bản hướng dẫn thi hành, hai bên thống nhất ký kết hợp đồng với các điều khoản " +
    "về phạm vi công việc, thời gian thực hiện, giá trị hợp đồng, phương thức thanh toán và trách nhiệm của mỗi bên. ";
  const huge: [string, string][] = [
    ["prose after a client label", "Tên Chủ đầu tư: " + repeat(prose)],
    ["address characters without an at sign", repeat("abc.def-ghi_")],
    ["repeated 'Đại diện ông' phrases", repeat("Đại diện ông Nguyễn Văn A ")],
    ["digits and blanks after 'Tài khoản'", repeat("Tài khoản: 1 2 3 4 5 6 7 8 9 ")],
    ["blanks only", repeat(" \t\u00a0")],
  ];
  for (const [label, paragraph] of huge) {
    const docs = [{ paragraphs: ["Tên nhà thầu: Công ty TNHH Lớn", paragraph] }];
    measure(`page parse of one 1 MB paragraph (${label})`, Math.max(runs, 9), () => parseScannedDocuments(docs));
  }
}
