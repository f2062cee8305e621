// The export procedure behind the export dialog's start button: makes the chosen documents as Word files and
// hands them to the host (a set folder, or one merged file, with optional PDF), or to the browser as downloads.
// The host comes in as a parameter; the dialog and the notifications as a small interface.
import { documentKindsFor, type DocKind } from "../../calc";
import { bundleFolderName, exportMergedDocx, exportSplitDocx } from "../../documents";
import { convertDocxToPdf, errorText, saveBinaryFile, saveBundleFiles, type BundleResult, type Host } from "../../host";
import type { AppSettings, Contract, ExportFormat, ExportMode, SignatureImage } from "../../model";

export type ExportNoticeTone = "success" | "warning" | "error";

/** What the procedure shows: the dialog's busy state and result box, and the store's notifications. */
export interface ExportView {
  setBusy(busy: boolean): void;
  /** The result message and the remembered output path (a folder or a file; none in a browser), or none. */
  setResult(result: ExportResult | null): void;
  notify(message: string, tone: ExportNoticeTone): void;
}

export interface ExportResult {
  message: string;
  outputPath: string | null;
}

export interface ExportRequest {
  contract: Contract;
  settings: AppSettings;
  signatures: readonly SignatureImage[];
  /** Word (the office program) was detected at start. */
  wordAvailable: boolean;
  /** The chosen kinds; they are used in set order. */
  kinds: readonly DocKind[];
  mode: ExportMode;
  format: ExportFormat;
  includeSignatures: boolean;
}

export const exportTexts = {
  noKind: "Vui lòng chọn ít nhất 1 văn bản để xuất.",
  noWord: "Máy chưa cài Microsoft Word để chuyển PDF tự động — bạn có thể xuất Word hoặc bấm In → Save as PDF.",
  folderTitle: "Chọn thư mục chứa bộ hồ sơ xuất ra",
  saveTitle: "Lưu tệp bộ hồ sơ hợp đồng gộp",
  wordFilterName: "Microsoft Word (.docx)",
  splitDone: "Đã xuất trọn bộ hồ sơ thành công!",
  pdfWarning: "Lưu ý khi tạo PDF: ",
  splitDownloaded: "Đã tải xuống các tệp Word.",
  mergedSaved: "Đã lưu tệp Word gộp thành công.",
  mergedWithPdf: "Đã xuất cả tệp Word (.docx) và tệp PDF (.pdf) gộp chuẩn từng trang.",
  mergedDownloaded: "Đã xuất tệp Word gộp.",
} as const;

/** "Đã xuất thành công 9 tệp Word (.docx) và 9 tệp PDF (.pdf) vào thư mục." from the host's reply. */
export function splitResultMessage(result: Pick<BundleResult, "docxPaths" | "pdfPaths">): string {
  const parts: string[] = [];
  if (result.docxPaths.length > 0) parts.push(`${result.docxPaths.length} tệp Word (.docx)`);
  if (result.pdfPaths.length > 0) parts.push(`${result.pdfPaths.length} tệp PDF (.pdf)`);
  return `Đã xuất thành công ${parts.join(" và ")} vào thư mục.`;
}

/**
 * Where the PDF of a merged file goes: its path with the final ".docx" (any letter case) made ".pdf"; a path
 * with another ending gets ".pdf" added, so the PDF never replaces the Word file.
 */
export function mergedPdfPath(docxPath: string): string {
  return /\.docx$/i.test(docxPath) ? docxPath.slice(0, -".docx".length) + ".pdf" : docxPath + ".pdf";
}

/** The chosen kinds among those the contract offers, in set order. */
function kindsInSetOrder(contract: Contract, chosen: readonly DocKind[]): DocKind[] {
  return documentKindsFor(contract)
    .map((entry) => entry.kind)
    .filter((kind) => chosen.includes(kind));
}

interface Plan {
  contract: Contract;
  settings: AppSettings;
  signatures: readonly SignatureImage[];
  kinds: DocKind[];
  options: { includeSignatures: boolean };
  onHost: boolean;
  /** Convert to PDF: wanted, on the host, and Word detected. */
  convert: boolean;
  keepDocx: boolean;
}

// The folder of the last export through each host in this run: the next folder or save dialog starts there.
const lastFolders = new WeakMap<Host, string>();

/** The folder part of a path ("/a/b.docx" → "/a"); null for a bare name. */
export function parentFolder(path: string): string | null {
  const at = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return at > 0 ? path.slice(0, at) : at === 0 ? path.slice(0, 1) : null;
}

async function exportSplit(plan: Plan, view: ExportView, host: Host): Promise<ExportResult | null> {
  const { contract } = plan;
  const files = await exportSplitDocx(contract, plan.settings, plan.signatures, plan.kinds, plan.options);
  if (!plan.onHost) {
    await saveBundleFiles(host, { dirPath: "", folderName: null, files, alsoPdf: false, keepDocx: true });
    view.notify(exportTexts.splitDownloaded, "success");
    return { message: `Đã tải xuống ${files.length} tệp Word (.docx).`, outputPath: null };
  }
  const dirPath = await host.pickFolder(exportTexts.folderTitle, lastFolders.get(host));
  if (dirPath === null) return null;
  lastFolders.set(host, dirPath);
  const reply = await saveBundleFiles(host, {
    dirPath,
    folderName: bundleFolderName(contract),
    files,
    alsoPdf: plan.convert,
    keepDocx: plan.keepDocx,
  });
  if (reply.pdfWarnings.length > 0) view.notify(exportTexts.pdfWarning + reply.pdfWarnings[0], "warning");
  else view.notify(exportTexts.splitDone, "success");
  return { message: splitResultMessage(reply), outputPath: reply.outputDir };
}

async function exportMerged(plan: Plan, view: ExportView, host: Host): Promise<ExportResult | null> {
  const file = await exportMergedDocx(plan.contract, plan.settings, plan.signatures, plan.kinds, plan.options);
  if (!plan.onHost) {
    await saveBinaryFile(host, file.fileName, file.base64Data);
    view.notify(exportTexts.mergedDownloaded, "success");
    return { message: `Đã tải xuống tệp ${file.fileName}.`, outputPath: null };
  }
  const lastFolder = lastFolders.get(host);
  const proposed = lastFolder === undefined ? file.fileName : `${lastFolder.replace(/[\\/]+$/, "")}/${file.fileName}`;
  const path = await host.pickSavePath(exportTexts.saveTitle, proposed, [
    { name: exportTexts.wordFilterName, extensions: ["docx"] },
  ]);
  if (path === null) return null;
  const folder = parentFolder(path);
  if (folder !== null) lastFolders.set(host, folder);
  const written = await saveBinaryFile(host, path, file.base64Data);
  // The Word file stays in every case, also when only PDF was asked for.
  let message: string = exportTexts.mergedSaved;
  if (plan.convert) {
    await convertDocxToPdf(host, written, mergedPdfPath(written));
    message = exportTexts.mergedWithPdf;
  }
  view.notify(message, "success");
  return { message, outputPath: written };
}

/**
 * Runs one export. Resolves with what the dialog shows afterwards (none when the export stopped early, was
 * cancelled or failed); never rejects: a failure becomes an error notification, and what the host already
 * wrote stays.
 */
export async function runExport(
  request: ExportRequest,
  view: ExportView,
  host: Host,
): Promise<ExportResult | null> {
  const { contract, wordAvailable, format } = request;
  if (request.kinds.length === 0) {
    view.notify(exportTexts.noKind, "warning");
    return null;
  }
  // Competitive quotations without any quotation yield no file: a split set of only them is still handed to the
  // host (an empty list) and its result message names no files.
  const kinds = kindsInSetOrder(contract, request.kinds);
  const onHost = host.isDesktopHost();
  const pdfWanted = format === "both" || format === "pdf";
  if (pdfWanted && !wordAvailable && onHost) {
    view.notify(exportTexts.noWord, "warning");
    if (format === "pdf") return null;
  }
  const plan: Plan = {
    contract,
    settings: request.settings,
    signatures: request.signatures,
    kinds,
    options: { includeSignatures: request.includeSignatures },
    onHost,
    convert: onHost && pdfWanted && wordAvailable,
    keepDocx: format === "docx" || format === "both",
  };

  view.setBusy(true);
  view.setResult(null);
  try {
    const result = await (request.mode === "merged" ? exportMerged : exportSplit)(plan, view, host);
    if (result) view.setResult(result);
    return result;
  } catch (error) {
    view.notify(errorText(error), "error");
    return null;
  } finally {
    view.setBusy(false);
  }
}
