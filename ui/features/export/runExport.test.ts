import type { DocKind } from "../../calc";
import { factoryContract, fixtureSignatures } from "../../test/documents/fixtures";
import type { BundleResult, SaveBundleRequest } from "../../host";
import { defaultSettings, type Contract, type ExportFormat, type ExportMode } from "../../model";
import { fails, fakeHost, type Answers } from "../../test/fakeHost";
import {
  exportTexts,
  mergedPdfPath,
  runExport,
  splitResultMessage,
  type ExportRequest,
  type ExportResult,
  type ExportView,
} from "./runExport";
import { clockHeldAt } from "../../test/clock";

clockHeldAt();

let contract: Contract;
beforeAll(() => {
  contract = { ...factoryContract("design"), contractNumber: "15/2025/HĐKT" };
});

type Call = [name: string, ...args: unknown[]];

interface HostSetup {
  host: boolean;
  folder?: string | null;
  savePath?: string | null;
  /** The reply of save_bundle_files for a request, or the text it fails with. */
  bundle?: (request: SaveBundleRequest) => BundleResult | string;
  binaryFails?: string;
  convertFails?: string;
}

/** The shared fake host, answering as told; dialogs answer a folder or the proposed name in the clerk's home. */
function hostFor(f: HostSetup) {
  const answers: Answers = {};
  if (f.bundle) {
    const bundle = f.bundle;
    answers.save_bundle_files = (args) => {
      const reply = bundle(args);
      return typeof reply === "string" ? fails(reply) : reply;
    };
  }
  if (f.binaryFails) answers.save_binary_file = fails(f.binaryFails);
  if (f.convertFails) answers.convert_docx_to_pdf = fails(f.convertFails);
  return fakeHost({
    desktop: f.host,
    answers,
    dialogAnswer: (o: { directory?: boolean; defaultPath?: string }) =>
      o.directory ? (f.folder === undefined ? "/home/clerk/Xuat" : f.folder) : f.savePath === undefined ? `/home/clerk/${o.defaultPath}` : f.savePath,
  });
}

/** The calls as a list: the command (or dialog) and its arguments in the order the host takes them. */
function callList(calls: { cmd: string; args: unknown }[]): Call[] {
  return calls.map(({ cmd, args }) => {
    const a = args as Record<string, unknown>;
    switch (cmd) {
      case "dialog:open":
        return [cmd, a.title];
      case "dialog:save":
        return [cmd, a.title, a.defaultPath, a.filters];
      case "save_bundle_files":
        return [cmd, a];
      case "save_binary_file":
        return [cmd, a.path, a.base64Data];
      case "convert_docx_to_pdf":
        return [cmd, a.docxPath, a.pdfPath];
      default:
        return [cmd, a];
    }
  });
}

/** What a host that converts without trouble replies. */
function echoReply(r: SaveBundleRequest): BundleResult {
  const dir = `${r.dirPath}/${r.folderName}`;
  const docx = r.files.map((file) => `${dir}/${file.fileName}`);
  const pdf = r.alsoPdf ? docx.map((p) => p.replace(/\.docx$/, ".pdf")) : [];
  return { outputDir: dir, docxPaths: r.alsoPdf && !r.keepDocx ? [] : docx, pdfPaths: pdf, pdfWarnings: [] };
}

interface Seen {
  result: ExportResult | null;
  calls: Call[];
  /** Every change the dialog saw, in order. */
  view: (string | ExportResult | null)[];
  notes: [string, string][];
  /** The names of the files a browser was offered. */
  downloads: string[];
}

async function run(
  f: HostSetup,
  mode: ExportMode,
  format: ExportFormat,
  more: Partial<ExportRequest> = {},
): Promise<Seen> {
  const fake = hostFor(f);
  const seen: Omit<Seen, "result" | "calls" | "downloads"> = { view: [], notes: [] };
  const view: ExportView = {
    setBusy: (busy) => seen.view.push(busy ? "busy" : "idle"),
    setResult: (result) => seen.view.push(result),
    notify: (message, tone) => seen.notes.push([tone, message]),
  };
  const request: ExportRequest = {
    contract,
    settings: defaultSettings,
    signatures: fixtureSignatures,
    wordAvailable: true,
    kinds: ["contract", "quotes_competitive"],
    mode,
    format,
    includeSignatures: false,
    ...more,
  };
  const result = await runExport(request, view, fake.host);
  return { ...seen, result, calls: callList(fake.calls), downloads: fake.downloads.map((d) => d.name) };
}

const splitNames = [
  "01_Hop_dong_15_2025_HDKT.docx",
  "06_Bao_gia_canh_tranh_1_15_2025_HDKT.docx",
  "06_Bao_gia_canh_tranh_2_15_2025_HDKT.docx",
];
const folder = "HoSo_15_2025_HĐKT";
const outDir = `/home/clerk/Xuat/${folder}`;
const mergedName = "BoHoSo_15_2025_HDKT.docx";
const mergedPath = `/home/clerk/${mergedName}`;
const wordFilter = [{ name: "Microsoft Word (.docx)", extensions: ["docx"] }];

function bundleRequest(seen: Seen): SaveBundleRequest {
  const call = seen.calls.find((c) => c[0] === "save_bundle_files");
  if (!call) throw new Error("save_bundle_files was not called");
  return call[1] as SaveBundleRequest;
}

function withoutFiles(r: SaveBundleRequest): Omit<SaveBundleRequest, "files"> & { files: string[] } {
  for (const file of r.files) expect(file.base64Data).toMatch(/^UEsDB[A-Za-z0-9+/]+=*$/);
  return { ...r, files: r.files.map((file) => file.fileName) };
}

describe("split export on the desktop", () => {
  test.each([
    // format, Word, alsoPdf, keepDocx, message, notifications
    [
      "docx",
      true,
      false,
      true,
      "Đã xuất thành công 3 tệp Word (.docx) vào thư mục.",
      [["success", "Đã xuất trọn bộ hồ sơ thành công!"]],
    ],
    [
      "both",
      true,
      true,
      true,
      "Đã xuất thành công 3 tệp Word (.docx) và 3 tệp PDF (.pdf) vào thư mục.",
      [["success", "Đã xuất trọn bộ hồ sơ thành công!"]],
    ],
    [
      "pdf",
      true,
      true,
      false,
      "Đã xuất thành công 3 tệp PDF (.pdf) vào thư mục.",
      [["success", "Đã xuất trọn bộ hồ sơ thành công!"]],
    ],
    [
      "both",
      false,
      false,
      true,
      "Đã xuất thành công 3 tệp Word (.docx) vào thư mục.",
      [
        ["warning", exportTexts.noWord],
        ["success", "Đã xuất trọn bộ hồ sơ thành công!"],
      ],
    ],
    [
      "docx",
      false,
      false,
      true,
      "Đã xuất thành công 3 tệp Word (.docx) vào thư mục.",
      [["success", "Đã xuất trọn bộ hồ sơ thành công!"]],
    ],
  ] as const)("format %s, Word %s: alsoPdf %s, keepDocx %s", async (format, word, alsoPdf, keepDocx, message, notes) => {
    const seen = await run({ host: true }, "split", format, { wordAvailable: word });
    expect(seen.calls.map((c) => c[0])).toEqual(["dialog:open", "save_bundle_files"]);
    expect(seen.calls[0]).toEqual(["dialog:open", "Chọn thư mục chứa bộ hồ sơ xuất ra"]);
    expect(withoutFiles(bundleRequest(seen))).toEqual({
      dirPath: "/home/clerk/Xuat",
      folderName: folder,
      files: splitNames,
      alsoPdf,
      keepDocx,
    });
    expect(seen.result).toEqual({ message, outputPath: outDir });
    expect(seen.view).toEqual(["busy", null, { message, outputPath: outDir }, "idle"]);
    expect(seen.notes).toEqual(notes);
  });

  test("a failed conversion keeps every Word file and shows the first warning", async () => {
    const seen = await run(
      {
        host: true,
        bundle: (r) => ({ ...echoReply({ ...r, alsoPdf: false }), pdfWarnings: ["Word: tệp 2 hỏng", "thứ hai"] }),
      },
      "split",
      "pdf",
    );
    expect(bundleRequest(seen)).toMatchObject({ alsoPdf: true, keepDocx: false });
    expect(seen.result).toEqual({ message: "Đã xuất thành công 3 tệp Word (.docx) vào thư mục.", outputPath: outDir });
    expect(seen.notes).toEqual([["warning", "Lưu ý khi tạo PDF: Word: tệp 2 hỏng"]]);
  });

  test("PDF only without Word: the warning and nothing else", async () => {
    const seen = await run({ host: true }, "split", "pdf", { wordAvailable: false });
    expect(seen.notes).toEqual([
      ["warning", "Máy chưa cài Microsoft Word để chuyển PDF tự động — bạn có thể xuất Word hoặc bấm In → Save as PDF."],
    ]);
    expect(seen.calls).toEqual([]);
    expect(seen.view).toEqual([]);
    expect(seen.result).toBeNull();
  });

  test("a cancelled folder dialog ends silently", async () => {
    const seen = await run({ host: true, folder: null }, "split", "both");
    expect(seen.calls.map((c) => c[0])).toEqual(["dialog:open"]);
    expect(seen.notes).toEqual([]);
    expect(seen.view).toEqual(["busy", null, "idle"]);
    expect(seen.result).toBeNull();
  });

  test("a host failure is notified with its text; no result, no path", async () => {
    const seen = await run(
      { host: true, bundle: () => "Không thể tạo thư mục xuất: Permission denied" },
      "split",
      "docx",
    );
    expect(seen.notes).toEqual([["error", "Không thể tạo thư mục xuất: Permission denied"]]);
    expect(seen.view).toEqual(["busy", null, "idle"]);
    expect(seen.result).toBeNull();
  });

  test("the kinds are used in set order, and only those the contract offers", async () => {
    const seen = await run({ host: true }, "split", "docx", {
      kinds: ["payment_advance", "annex_script", "contract"],
    });
    expect(contract.useScriptAnnex).toBe(false);
    expect(bundleRequest(seen).files.map((file) => file.fileName)).toEqual([
      "01_Hop_dong_15_2025_HDKT.docx",
      "07_Giay_de_nghi_thanh_toan_tam_ung_15_2025_HDKT.docx",
    ]);
  });

  test("a contract without a number goes into HoSo_Moi with files ending in _HD", async () => {
    const seen = await run({ host: true }, "split", "docx", {
      contract: { ...contract, contractNumber: "" },
      kinds: ["contract"],
    });
    expect(withoutFiles(bundleRequest(seen))).toMatchObject({ folderName: "HoSo_Moi", files: ["01_Hop_dong_HD.docx"] });
  });
});

describe("split export in a browser", () => {
  test.each(["docx", "both", "pdf"] as const)("format %s: Word files only, downloaded, no Word warning", async (format) => {
    const seen = await run({ host: false }, "split", format, { wordAvailable: false });
    expect(seen.calls.map((c) => c[0])).toEqual(["save_bundle_files"]);
    expect(withoutFiles(bundleRequest(seen))).toEqual({
      dirPath: "",
      folderName: null,
      files: splitNames,
      alsoPdf: false,
      keepDocx: true,
    });
    const result = { message: "Đã tải xuống 3 tệp Word (.docx).", outputPath: null };
    expect(seen.result).toEqual(result);
    expect(seen.view).toEqual(["busy", null, result, "idle"]);
    expect(seen.notes).toEqual([["success", "Đã tải xuống các tệp Word."]]);
    expect(seen.downloads).toEqual(splitNames);
  });
});

describe("merged export on the desktop", () => {
  test.each([
    ["docx", true, null, "Đã lưu tệp Word gộp thành công."],
    ["both", true, `/home/clerk/BoHoSo_15_2025_HDKT.pdf`, "Đã xuất cả tệp Word (.docx) và tệp PDF (.pdf) gộp chuẩn từng trang."],
    ["pdf", true, `/home/clerk/BoHoSo_15_2025_HDKT.pdf`, "Đã xuất cả tệp Word (.docx) và tệp PDF (.pdf) gộp chuẩn từng trang."],
    ["both", false, null, "Đã lưu tệp Word gộp thành công."],
  ] as const)("format %s, Word %s: PDF at %s", async (format, word, pdfPath, message) => {
    const seen = await run({ host: true }, "merged", format, { wordAvailable: word });
    expect(seen.calls[0]).toEqual(["dialog:save", "Lưu tệp bộ hồ sơ hợp đồng gộp", mergedName, wordFilter]);
    expect(seen.calls[1][0]).toBe("save_binary_file");
    expect(seen.calls[1][1]).toBe(mergedPath);
    expect(seen.calls[1][2]).toMatch(/^UEsDB/);
    // The Word file is never removed: no call after the conversion.
    expect(seen.calls.slice(2)).toEqual(pdfPath ? [["convert_docx_to_pdf", mergedPath, pdfPath]] : []);
    const result = { message, outputPath: mergedPath };
    expect(seen.result).toEqual(result);
    expect(seen.view).toEqual(["busy", null, result, "idle"]);
    expect(seen.notes).toEqual([...(word ? [] : [["warning", exportTexts.noWord]]), ["success", message]]);
  });

  test.each([
    ["/home/clerk/Bo.docx", "/home/clerk/Bo.pdf"],
    ["/home/clerk/BO.DOCX", "/home/clerk/BO.pdf"],
    ["/home/clerk/Bo.DocX", "/home/clerk/Bo.pdf"],
    ["/home/clerk/Bo.docx.docx", "/home/clerk/Bo.docx.pdf"],
    // Another ending: the PDF is added beside the Word file, never written over it.
    ["/home/clerk/Bo", "/home/clerk/Bo.pdf"],
    ["/home/clerk/Bo.doc", "/home/clerk/Bo.doc.pdf"],
    ["/home/clerk/docx", "/home/clerk/docx.pdf"],
    ["/home/clerk/Bo.docx/", "/home/clerk/Bo.docx/.pdf"],
  ])("a file saved as %s gets its PDF at %s", async (path, pdf) => {
    expect(mergedPdfPath(path)).toBe(pdf);
    const seen = await run({ host: true, savePath: path }, "merged", "pdf");
    expect(seen.calls.at(-1)).toEqual(["convert_docx_to_pdf", path, pdf]);
  });

  test("a cancelled save dialog ends silently", async () => {
    const seen = await run({ host: true, savePath: null }, "merged", "both");
    expect(seen.calls.map((c) => c[0])).toEqual(["dialog:save"]);
    expect(seen.notes).toEqual([]);
    expect(seen.view).toEqual(["busy", null, "idle"]);
    expect(seen.result).toBeNull();
  });

  test.each([
    [{ binaryFails: "Không thể lưu tệp: Read-only file system" }, ["dialog:save", "save_binary_file"]],
    [{ convertFails: "Khong mo duoc Microsoft Word: not found" }, ["dialog:save", "save_binary_file", "convert_docx_to_pdf"]],
  ])("host failure %j: its text notified, no result and no path", async (failure, calls) => {
    const seen = await run({ host: true, ...failure }, "merged", "both");
    expect(seen.calls.map((c) => c[0])).toEqual(calls);
    expect(seen.notes).toEqual([["error", Object.values(failure)[0]]]);
    expect(seen.view).toEqual(["busy", null, "idle"]);
    expect(seen.result).toBeNull();
  });
});

describe("merged export in a browser", () => {
  test.each(["docx", "pdf"] as const)("format %s: one download under the proposed name", async (format) => {
    const seen = await run({ host: false }, "merged", format, { wordAvailable: false });
    expect(seen.calls.map((c) => c.slice(0, 2))).toEqual([["save_binary_file", mergedName]]);
    const result = { message: `Đã tải xuống tệp ${mergedName}.`, outputPath: null };
    expect(seen.result).toEqual(result);
    expect(seen.view).toEqual(["busy", null, result, "idle"]);
    expect(seen.notes).toEqual([["success", "Đã xuất tệp Word gộp."]]);
    expect(seen.downloads).toEqual([mergedName]);
  });
});

describe("exports that do not start", () => {
  test.each([
    [true, "split"],
    [false, "split"],
    [true, "merged"],
    [false, "merged"],
  ] as const)("no kind chosen (host %s, %s): the warning, nothing else", async (host, mode) => {
    const seen = await run({ host }, mode, "docx", { kinds: [] });
    expect(seen.notes).toEqual([["warning", "Vui lòng chọn ít nhất 1 văn bản để xuất."]]);
    expect(seen.calls).toEqual([]);
    expect(seen.view).toEqual([]);
  });

  test("only competitive quotations and none made: the host still gets the set, an empty list, and no file is named", async () => {
    const none = { kinds: ["quotes_competitive"] as DocKind[], contract: { ...contract, competitiveQuotes: [] } };
    const desk = await run({ host: true, bundle: echoReply }, "split", "both", none);
    expect(desk.calls.map((c) => c[0])).toEqual(["dialog:open", "save_bundle_files"]);
    expect(bundleRequest(desk)).toEqual({ dirPath: "/home/clerk/Xuat", folderName: folder, files: [], alsoPdf: true, keepDocx: true });
    expect(desk.result).toEqual({ message: "Đã xuất thành công  vào thư mục.", outputPath: outDir });
    expect(desk.notes).toEqual([["success", "Đã xuất trọn bộ hồ sơ thành công!"]]);

    const browser = await run({ host: false }, "split", "docx", none);
    expect(browser.downloads).toEqual([]);
    expect(browser.result).toEqual({ message: "Đã tải xuống 0 tệp Word (.docx).", outputPath: null });
  });

  test.each(["split", "merged"] as const)("a document that cannot be built (%s): an error notification", async (mode) => {
    const broken = { ...contract, items: 5 } as unknown as Contract;
    const seen = await run({ host: true }, mode, "docx", { contract: broken, kinds: ["contract"] });
    expect(seen.calls).toEqual([]);
    expect(seen.notes).toHaveLength(1);
    expect(seen.notes[0][0]).toBe("error");
    expect(seen.notes[0][1]).not.toBe("");
    expect(seen.view).toEqual(["busy", null, "idle"]);
    expect(seen.result).toBeNull();
  });
});

test.each([
  [{ docxPaths: ["a", "b"], pdfPaths: [] }, "Đã xuất thành công 2 tệp Word (.docx) vào thư mục."],
  [{ docxPaths: [], pdfPaths: ["a"] }, "Đã xuất thành công 1 tệp PDF (.pdf) vào thư mục."],
  [{ docxPaths: ["a"], pdfPaths: ["a"] }, "Đã xuất thành công 1 tệp Word (.docx) và 1 tệp PDF (.pdf) vào thư mục."],
])("splitResultMessage(%j)", (reply, message) => {
  expect(splitResultMessage(reply)).toBe(message);
});
