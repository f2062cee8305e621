// One function per host command, for callers that hold a host: each sends its command with the argument object
// the host expects (optional members are sent as null or their default, never left out) and passes the reply on.
// In a plain browser the host's stand-in answers (see browser.ts).
import { exceedsUtf8Bytes, tooLargeToSaveText, workspaceByteLimit, type Host } from "./host";
import type {
  LoadReport,
  StoredWorkspace,
  BundleResult,
  PrintRequest,
  SaveBundleRequest,
  ScannedDocument,
  UpdateInfo,
  UpdateProgress,
  WindowsPrinterInfo,
} from "./types";

/** The update address as sent to the host: trimmed, or null when absent or blank. */
export function endpointArg(endpointUrl: string | null | undefined): string | null {
  const trimmed = (endpointUrl ?? "").trim();
  return trimmed === "" ? null : trimmed;
}

export const loadWorkspaceData = (host: Host): Promise<string | null | LoadReport> => host.invoke("load_workspace_data", {});

/** The stored workspace as the start-up load needs it; a reply of another shape counts as nothing stored. */
export async function loadStoredWorkspace(host: Host): Promise<StoredWorkspace> {
  const reply: unknown = await loadWorkspaceData(host);
  if (typeof reply === "string") return { text: reply, fromBackup: false, setAside: [], problem: "" };
  if (typeof reply !== "object" || reply === null) return { text: null, fromBackup: false, setAside: [], problem: "" };
  const r = reply as Partial<LoadReport>;
  return {
    text: typeof r.json === "string" ? r.json : null,
    fromBackup: r.fromBackup === true,
    setAside: Array.isArray(r.setAside) ? r.setAside.filter((p): p is string => typeof p === "string") : [],
    problem: typeof r.problem === "string" ? r.problem : "",
  };
}

/**
 * The UTF-16 units of one part of a large save (about a megabyte). A text of more goes to the desktop host in
 * parts, each answered before the next is sent: one message of tens of megabytes holds the page while it is
 * written and the host while it is read, and every other command waits behind it.
 */
export const savePartChars = 1 << 20;

/** Where the part of `text` that starts at `from` ends: `savePartChars` later, never between the halves of a surrogate pair. */
function partEnd(text: string, from: number): number {
  const end = Math.min(from + savePartChars, text.length);
  const last = text.charCodeAt(end - 1);
  return end < text.length && last >= 0xd800 && last <= 0xdbff ? end - 1 : end;
}

/**
 * Saves the workspace text, given whole or as pieces that joined are the text: one command for a small text (and
 * in a plain browser), else a save in parts of at most `savePartChars` (each piece cut where it is longer) that
 * the host puts in place only when the last part has arrived. Refuses a text over the load limit before it is
 * sent: what is saved must load again.
 */
export async function saveWorkspaceData(host: Host, json: string | readonly string[]): Promise<void> {
  const pieces = typeof json === "string" ? [json] : json;
  const length = pieces.reduce((sum, piece) => sum + piece.length, 0);
  if (length * 3 > workspaceByteLimit) {
    const bytes = exceedsUtf8Bytes(pieces.join(""), workspaceByteLimit);
    if (bytes !== null) throw new Error(tooLargeToSaveText(bytes));
  }
  if (length <= savePartChars || !host.isDesktopHost()) {
    await host.invoke("save_workspace_data", { json: pieces.join("") });
    return;
  }
  const saveId = await host.invoke("begin_workspace_save", {});
  let index = 0;
  for (const piece of pieces) {
    for (let from = 0; from < piece.length; index++) {
      const end = partEnd(piece, from);
      await host.invoke("write_workspace_save_part", { saveId, index, text: from === 0 && end === piece.length ? piece : piece.slice(from, end) });
      from = end;
    }
  }
  await host.invoke("commit_workspace_save", { saveId, parts: index });
}

export const getDataDir = (host: Host): Promise<string> => host.invoke("get_data_dir", {});

export const detectWordAvailable = (host: Host): Promise<boolean> => host.invoke("detect_word_available", {});

export const getAppVersion = (host: Host): Promise<string> => host.invoke("get_app_version", {});

export const exportBackupFile = (host: Host, path: string, json: string): Promise<string> =>
  host.invoke("export_backup_file", { path, json });

export const importBackupFile = (host: Host, path: string): Promise<string> => host.invoke("import_backup_file", { path });

export const saveBinaryFile = (host: Host, path: string, base64Data: string): Promise<string> =>
  host.invoke("save_binary_file", { path, base64Data });

export function saveBundleFiles(host: Host, request: SaveBundleRequest): Promise<BundleResult> {
  return host.invoke("save_bundle_files", {
    dirPath: request.dirPath,
    folderName: request.folderName ?? null,
    files: request.files.map((f) => ({ fileName: f.fileName, base64Data: f.base64Data })),
    alsoPdf: request.alsoPdf,
    keepDocx: request.keepDocx,
  });
}

export const convertDocxToPdf = (host: Host, docxPath: string, pdfPath: string): Promise<string> =>
  host.invoke("convert_docx_to_pdf", { docxPath, pdfPath });

/** Waits for the host's answer, so a failure still fails the call; the reply itself is dropped. */
export async function openPathInExplorer(host: Host, path: string): Promise<void> {
  await host.invoke("open_path_in_explorer", { path });
}

export const readImageAsDataUrl = (host: Host, path: string): Promise<string> =>
  host.invoke("read_image_as_data_url", { path });

export const scanDocxFolder = (host: Host, dirPath: string): Promise<ScannedDocument[]> =>
  host.invoke("scan_docx_folder", { dirPath });

export const listWindowsPrinters = (host: Host): Promise<WindowsPrinterInfo[]> => host.invoke("list_windows_printers", {});

export function printDocxWithWord(host: Host, request: PrintRequest): Promise<string> {
  return host.invoke("print_docx_with_word", {
    base64Data: request.base64Data,
    fileName: request.fileName,
    printerName: request.printerName ?? null,
    copies: request.copies ?? 1,
  });
}

export const openDocxInWord = (host: Host, base64Data: string, fileName: string): Promise<string> =>
  host.invoke("open_docx_in_word", { base64Data, fileName });

export const checkForUpdate = (host: Host, endpointUrl?: string | null): Promise<UpdateInfo> =>
  host.invoke("check_for_update", { endpointUrl: endpointArg(endpointUrl) });

/** Waits for the host's answer, so a failure still fails the call; the reply itself is dropped. */
export async function downloadAndInstallUpdate(host: Host, endpointUrl?: string | null): Promise<void> {
  await host.invoke("download_and_install_update", { endpointUrl: endpointArg(endpointUrl) });
}

/** Subscribes to the download progress of an update; yields the unsubscribe function, or null in a browser. */
export const onUpdateDownloadProgress = (
  host: Host,
  callback: (progress: UpdateProgress) => void,
): Promise<(() => void) | null> => host.listen("update-download-progress", callback);
