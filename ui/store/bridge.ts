// The page's only way to the desktop host. Every host command has one asynchronous wrapper here; in a plain
// browser (no host object) the wrappers answer from browser storage, offer files as downloads or give fixed
// answers, so the screens work unchanged. Wrappers whose job needs the host call it regardless: their callers
// test `isDesktopHost` first and say that the feature needs the desktop program.

import { base64ToBytes } from "../calc/base64";

export { base64ToBytes };

/** The text of a failed call: the host's own error text as it came, the message of an error object, else the value as text. */
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** A filter of the native open and save dialogs. */
export interface FileFilter {
  name: string;
  extensions: string[];
}

/** One generated file handed to the host (bytes in standard Base64). */
export interface BundleFileInput {
  fileName: string;
  base64Data: string;
}

/** Reply of `save_bundle_files`. */
export interface BundleResult {
  outputDir: string;
  docxPaths: string[];
  pdfPaths: string[];
  pdfWarnings: string[];
}

export interface SaveBundleRequest {
  dirPath: string;
  folderName?: string | null;
  files: BundleFileInput[];
  alsoPdf: boolean;
  keepDocx: boolean;
}

export interface PrintRequest {
  base64Data: string;
  fileName: string;
  printerName?: string | null;
  copies?: number | null;
}

export interface WindowsPrinterInfo {
  name: string;
  isDefault: boolean;
  status: string;
}

export interface ScannedDocument {
  fileName: string;
  paragraphs: string[];
}

/** Reply of `check_for_update`; the browser answer carries only the first two members. */
export interface UpdateInfo {
  available: boolean;
  currentVersion: string;
  version?: string | null;
  date?: string | null;
  notes?: string | null;
}

/** Payload of the host event "update-download-progress". */
export interface UpdateProgress {
  stage: "downloading" | "installing";
  downloadedBytes: number;
  totalBytes: number | null;
  percent: number | null;
}

interface OpenDialogOptions {
  title?: string;
  directory?: boolean;
  multiple?: boolean;
  defaultPath?: string;
  filters?: FileFilter[];
}

interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: FileFilter[];
}

/** The object the desktop host places into the page before any page script runs. */
export interface QuenlarHost {
  invoke(cmd: string, args?: object): Promise<unknown>;
  listen(event: string, cb: (envelope: { event: string; payload: unknown }) => void): Promise<() => void>;
  dialog: {
    open(options?: OpenDialogOptions): Promise<unknown>;
    save(options?: SaveDialogOptions): Promise<unknown>;
    message(text: string, options?: { title?: string; kind?: "info" | "warning" | "error" }): Promise<void>;
  };
  onBeforeClose?(fn: () => Promise<void> | void): void;
}

declare global {
  // eslint-disable-next-line no-var
  var __QUENLAR_HOST__: QuenlarHost | undefined;
}

/** Browser-storage key of the workspace JSON in a plain browser. */
export const workspaceStorageKey = "quenlar_studio_workspace_v1";

/** The program version a plain browser reports. */
export const browserAppVersion = "1.3.0";

const progressEvent = "update-download-progress";

function host(): QuenlarHost | undefined {
  return globalThis.__QUENLAR_HOST__ ?? undefined;
}

/** True when the page runs inside the desktop host; looked up anew on every call. */
export function isDesktopHost(): boolean {
  return host() != null;
}

// Sends one command. Without the host this fails like any script error would; callers of host-only wrappers
// check `isDesktopHost` first. Being async, it rejects instead of throwing.
async function call<T>(cmd: string, args: Record<string, unknown>): Promise<T> {
  return (await (host() as QuenlarHost).invoke(cmd, args)) as T;
}

function storage(): Storage {
  return globalThis.localStorage;
}

/** The name of a browser download taken from a path: the text after the last "/" or "\". */
export function lastPathSegment(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

/** The update address as sent to the host: trimmed, or null when absent or blank. */
function endpointArg(endpointUrl: string | null | undefined): string | null {
  const trimmed = (endpointUrl ?? "").trim();
  return trimmed === "" ? null : trimmed;
}

export async function loadWorkspaceData(): Promise<string | null> {
  if (isDesktopHost()) return call<string | null>("load_workspace_data", {});
  return storage().getItem(workspaceStorageKey);
}

export async function saveWorkspaceData(json: string): Promise<void> {
  if (isDesktopHost()) {
    await call("save_workspace_data", { json });
    return;
  }
  // A full storage throws here, which rejects the save.
  storage().setItem(workspaceStorageKey, json);
}

export async function getDataDir(): Promise<string> {
  if (isDesktopHost()) return call<string>("get_data_dir", {});
  return "Trình duyệt cục bộ";
}

export async function detectWordAvailable(): Promise<boolean> {
  if (isDesktopHost()) return call<boolean>("detect_word_available", {});
  return false;
}

export async function getAppVersion(): Promise<string> {
  if (isDesktopHost()) return call<string>("get_app_version", {});
  return browserAppVersion;
}

export async function exportBackupFile(path: string, json: string): Promise<string> {
  if (isDesktopHost()) return call<string>("export_backup_file", { path, json });
  downloadBlob(new Blob([json], { type: "application/json" }), lastPathSegment(path) || "quenlar-backup.json");
  return path;
}

/** "20250601T083012Z": the present moment in UTC, fit for a file name. */
function utcStamp(): string {
  return new Date().toISOString().replace(/\.\d+/, "").replace(/[-:]/g, "");
}

/**
 * Copies a stored workspace that cannot be read aside before anything may overwrite it: a dated file next to the
 * workspace file on the desktop, a dated second key in browser storage. Gives where the copy went.
 */
export async function keepUnreadableWorkspace(raw: string): Promise<string> {
  const name = `workspace.unreadable-${utcStamp()}.json`;
  if (isDesktopHost()) {
    const dir = await call<string>("get_data_dir", {});
    return call<string>("export_backup_file", { path: `${dir.replace(/[\\/]+$/, "")}/${name}`, json: raw });
  }
  const key = `${workspaceStorageKey}.${name}`;
  storage().setItem(key, raw);
  return key;
}

export async function importBackupFile(path: string): Promise<string> {
  return call<string>("import_backup_file", { path });
}

export async function saveBinaryFile(path: string, base64Data: string): Promise<string> {
  if (isDesktopHost()) return call<string>("save_binary_file", { path, base64Data });
  downloadBlob(base64ToBytes(base64Data), lastPathSegment(path) || "document.docx");
  return path;
}

export async function saveBundleFiles(request: SaveBundleRequest): Promise<BundleResult> {
  const files = request.files.map((f) => ({ fileName: f.fileName, base64Data: f.base64Data }));
  if (isDesktopHost()) {
    return call<BundleResult>("save_bundle_files", {
      dirPath: request.dirPath,
      folderName: request.folderName ?? null,
      files,
      alsoPdf: request.alsoPdf,
      keepDocx: request.keepDocx,
    });
  }
  // Decode everything first so that a bad file offers no partial set; then start all downloads in one pass.
  const decoded = files.map((f) => base64ToBytes(f.base64Data));
  files.forEach((f, i) => downloadBlob(decoded[i], f.fileName));
  return { outputDir: "Downloads", docxPaths: files.map((f) => f.fileName), pdfPaths: [], pdfWarnings: [] };
}

export async function convertDocxToPdf(docxPath: string, pdfPath: string): Promise<string> {
  return call<string>("convert_docx_to_pdf", { docxPath, pdfPath });
}

export async function openPathInExplorer(path: string): Promise<void> {
  if (isDesktopHost()) await call("open_path_in_explorer", { path });
}

export async function readImageAsDataUrl(path: string): Promise<string> {
  return call<string>("read_image_as_data_url", { path });
}

export async function scanDocxFolder(dirPath: string): Promise<ScannedDocument[]> {
  return call<ScannedDocument[]>("scan_docx_folder", { dirPath });
}

export async function listWindowsPrinters(): Promise<WindowsPrinterInfo[]> {
  if (isDesktopHost()) return call<WindowsPrinterInfo[]>("list_windows_printers", {});
  return [];
}

export async function printDocxWithWord(request: PrintRequest): Promise<string> {
  return call<string>("print_docx_with_word", {
    base64Data: request.base64Data,
    fileName: request.fileName,
    printerName: request.printerName ?? null,
    copies: request.copies ?? 1,
  });
}

export async function openDocxInWord(base64Data: string, fileName: string): Promise<string> {
  return call<string>("open_docx_in_word", { base64Data, fileName });
}

export async function checkForUpdate(endpointUrl?: string | null): Promise<UpdateInfo> {
  if (isDesktopHost()) return call<UpdateInfo>("check_for_update", { endpointUrl: endpointArg(endpointUrl) });
  return { available: false, currentVersion: browserAppVersion };
}

export async function downloadAndInstallUpdate(endpointUrl?: string | null): Promise<void> {
  if (isDesktopHost()) await call("download_and_install_update", { endpointUrl: endpointArg(endpointUrl) });
}

/** Subscribes to the download progress of an update; yields the unsubscribe function, or null in a browser. */
export async function onUpdateDownloadProgress(
  callback: (progress: UpdateProgress) => void,
): Promise<(() => void) | null> {
  const h = host();
  if (!h) return null;
  return h.listen(progressEvent, (envelope) => callback(envelope.payload as UpdateProgress));
}

function dialogResult(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

export async function pickFolder(title: string): Promise<string | null> {
  const h = host();
  if (!h) return null;
  return dialogResult(await h.dialog.open({ title, directory: true, multiple: false }));
}

export async function pickFile(title: string, filters: FileFilter[]): Promise<string | null> {
  const h = host();
  if (!h) return null;
  return dialogResult(await h.dialog.open({ title, directory: false, multiple: false, filters }));
}

export async function pickSavePath(title: string, defaultPath: string, filters: FileFilter[]): Promise<string | null> {
  const h = host();
  if (!h) return null;
  return dialogResult(await h.dialog.save({ title, defaultPath, filters }));
}

/**
 * Lets the host wait for `flush` before the window closes. Returns false in a browser or when the host offers
 * no close hook.
 */
export function onHostBeforeClose(flush: () => Promise<void>): boolean {
  const h = host();
  if (!h || typeof h.onBeforeClose !== "function") return false;
  h.onBeforeClose(flush);
  return true;
}

/**
 * Offers bytes to the user as a download: a temporary address for the bytes and a temporary link, activated
 * once and removed at once; the address is released 1,500 ms later.
 */
export function downloadBlob(data: Blob | Uint8Array<ArrayBuffer>, fileName: string, type?: string): void {
  const blob = data instanceof Blob ? data : new Blob([data], type ? { type } : {});
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  link.style.display = "none";
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1500);
}
