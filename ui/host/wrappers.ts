// One function per host command, for callers that hold a host: each sends its command with the argument object
// the host expects (optional members are sent as null or their default, never left out) and passes the reply on.
// In a plain browser the host's stand-in answers (see browser.ts).
import { pageTurn } from "./pageTurn";
import { TooLargeToSaveError, utf8BytesOfPieces, workspaceByteLimit, type Host } from "./host";
import type {
  ImportBegun,
  LoadBegun,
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

/**
 * How many parts of a stored text the page asks for before the first has come: the host reads out the next part
 * and hands it over while the page takes in the one before.
 */
export const loadPartsInFlight = 2;

/** The facts of a load report or a begun load, read by type: anything else counts as nothing said. */
function loadFacts(r: Partial<LoadReport | LoadBegun>): Omit<StoredWorkspace, "text"> {
  return {
    fromBackup: r.fromBackup === true,
    setAside: Array.isArray(r.setAside) ? r.setAside.filter((p): p is string => typeof p === "string") : [],
    problem: typeof r.problem === "string" ? r.problem : "",
  };
}

/**
 * Reads a text that the desktop host holds in `parts` parts, at least `fewest` (a few at a time, each answered on
 * its own), and joins them; `read` asks for one part. A part that fails, or is no text, fails the whole read with
 * the host's text (or one that starts with `failure`): never a text cut short. `end` lets the host drop the text,
 * read whole or not.
 */
async function readHeldParts(
  parts: unknown,
  fewest: number,
  failure: string,
  read: (index: number) => Promise<unknown>,
  end: () => Promise<unknown>,
): Promise<string> {
  const texts: string[] = [];
  try {
    if (typeof parts !== "number" || !Number.isInteger(parts) || parts < fewest) {
      throw new Error(`${failure}số phần không hợp lệ (${String(parts)})`);
    }
    let next = 0;
    let failed = false;
    const reader = async () => {
      while (next < parts && !failed) {
        const index = next++;
        try {
          const part = await read(index);
          if (typeof part !== "string") throw new Error(`${failure}phần ${index} không phải văn bản`);
          texts[index] = part;
        } catch (error) {
          failed = true;
          throw error;
        }
      }
    };
    await Promise.all(Array.from({ length: Math.min(loadPartsInFlight, parts) }, reader));
  } finally {
    // A refusal here changes nothing that was read.
    end().catch(() => {});
  }
  return texts.join("");
}

/**
 * The stored workspace from the desktop host in parts: the host reads and checks the stored files once and keeps
 * the text, which the page then reads in parts. Any failure fails the whole load, as a failed load does.
 */
async function loadInParts(host: Host): Promise<StoredWorkspace> {
  const reply: unknown = await host.invoke("begin_workspace_load", {});
  const begun: Partial<LoadBegun> = typeof reply === "object" && reply !== null ? reply : {};
  const facts = loadFacts(begun);
  if (typeof begun.loadId !== "string") return { text: null, ...facts };
  const loadId = begun.loadId;
  // A held stored text has at least one part: a blank stored file counts as nothing stored.
  const text = await readHeldParts(
    begun.parts,
    1,
    "Lỗi đọc dữ liệu chính: ",
    (index) => host.invoke("read_workspace_load_part", { loadId, index }),
    () => host.invoke("end_workspace_load", { loadId }),
  );
  return { text, ...facts };
}

/**
 * The stored workspace as the start-up load needs it: in parts from the desktop host, in one reply from the browser
 * stand-in, where a reply of another shape counts as nothing stored.
 */
export async function loadStoredWorkspace(host: Host): Promise<StoredWorkspace> {
  if (host.isDesktopHost()) return loadInParts(host);
  const reply: unknown = await loadWorkspaceData(host);
  if (typeof reply === "string") return { text: reply, fromBackup: false, setAside: [], problem: "" };
  if (typeof reply !== "object" || reply === null) return { text: null, fromBackup: false, setAside: [], problem: "" };
  const r = reply as Partial<LoadReport>;
  return { text: typeof r.json === "string" ? r.json : null, ...loadFacts(r) };
}

/**
 * The UTF-16 units of one part of a large save or backup export (about a quarter of a million characters). A text
 * of more goes to the desktop host in parts, each answered before the next is sent: one message of tens of
 * megabytes holds the page while it is written and the host while it is read, and every other command waits behind
 * it. A part is copied into one piece before it is sent, about 10 ms per million characters in a browser engine;
 * parts of this size keep each copy to a few milliseconds. The price is more round trips: a save of tens of
 * megabytes takes a little longer in the program (about a tenth), while the page stays free to draw.
 */
export const savePartChars = 1 << 18;

/** Where the part of `text` that starts at `from` ends: `savePartChars` later, never between the halves of a surrogate pair. */
function partEnd(text: string, from: number): number {
  const end = Math.min(from + savePartChars, text.length);
  const last = text.charCodeAt(end - 1);
  return end < text.length && last >= 0xd800 && last <= 0xdbff ? end - 1 : end;
}

/** A text given whole or as pieces that joined are the text, with its length in UTF-16 units. */
function piecesOf(json: string | readonly string[]): { pieces: readonly string[]; length: number } {
  const pieces = typeof json === "string" ? [json] : json;
  return { pieces, length: pieces.reduce((sum, piece) => sum + piece.length, 0) };
}

/** Refuses a text over the load limit before it is sent: what is saved must load again. */
function refuseTooLarge(pieces: readonly string[], length: number): void {
  if (length * 3 <= workspaceByteLimit) return;
  const bytes = utf8BytesOfPieces(pieces);
  if (bytes > workspaceByteLimit) throw new TooLargeToSaveError(bytes);
}

/**
 * Sends the pieces in parts of at most `savePartChars` (each piece cut where it is longer), each part answered
 * before the next is sent; `write` gets each part with its index, and the number of parts is returned. The page
 * has a turn before each part after the first: cutting a part out of the pieces copies it (milliseconds a part),
 * and a host that answers at once would otherwise have every part made in one long task.
 */
async function sendParts(pieces: readonly string[], write: (index: number, text: string) => Promise<unknown>): Promise<number> {
  let index = 0;
  for (const piece of pieces) {
    for (let from = 0; from < piece.length; index++) {
      if (index > 0) await pageTurn();
      const end = partEnd(piece, from);
      await write(index, from === 0 && end === piece.length ? piece : piece.slice(from, end));
      from = end;
    }
  }
  return index;
}

/**
 * Saves the workspace text, given whole or as pieces that joined are the text: one command for a small text (and
 * in a plain browser), else a save in parts that the host puts in place only when the last part has arrived.
 * Refuses a text over the load limit before it is sent: what is saved must load again.
 */
export async function saveWorkspaceData(host: Host, json: string | readonly string[]): Promise<void> {
  const { pieces, length } = piecesOf(json);
  refuseTooLarge(pieces, length);
  if (length <= savePartChars || !host.isDesktopHost()) {
    await host.invoke("save_workspace_data", { json: pieces.join("") });
    return;
  }
  const saveId = await host.invoke("begin_workspace_save", {});
  const parts = await sendParts(pieces, (index, text) => host.invoke("write_workspace_save_part", { saveId, index, text }));
  await host.invoke("commit_workspace_save", { saveId, parts });
}

export const getDataDir = (host: Host): Promise<string> => host.invoke("get_data_dir", {});

export const detectWordAvailable = (host: Host): Promise<boolean> => host.invoke("detect_word_available", {});

export const getAppVersion = (host: Host): Promise<string> => host.invoke("get_app_version", {});

/**
 * Writes a backup text at `path`, given whole or as pieces that joined are the text: one command for a small text
 * (and in a plain browser, where it is offered as a download), else an export in parts, as a large save goes, that
 * the host writes at `path` only when the last part has arrived. Gives the path written.
 */
export async function exportBackupFile(host: Host, path: string, json: string | readonly string[]): Promise<string> {
  const { pieces, length } = piecesOf(json);
  // No save limit here: a workspace grown past it is kept by this export (the host has a larger limit of its own).
  if (length <= savePartChars || !host.isDesktopHost()) return host.invoke("export_backup_file", { path, json: pieces.join("") });
  const exportId = await host.invoke("begin_backup_export", { path });
  const parts = await sendParts(pieces, (index, text) => host.invoke("write_backup_export_part", { exportId, index, text }));
  return host.invoke("commit_backup_export", { exportId, parts });
}

/**
 * The whole text of a backup file: from the desktop host in parts, read and checked by the host as a whole import
 * is (a backup of tens of megabytes in one answer would hold the page); any failure fails the whole read with a
 * text in the restore's words. Host only (a plain browser has no files to read).
 */
export async function importBackupFile(host: Host, path: string): Promise<string> {
  const failure = "Lỗi đọc tệp sao lưu: ";
  const reply: unknown = await host.invoke("begin_backup_import", { path });
  const begun: Partial<ImportBegun> = typeof reply === "object" && reply !== null ? reply : {};
  const importId = begun.importId;
  if (typeof importId !== "string") throw new Error(`${failure}chương trình không giữ văn bản của tệp`);
  // An empty backup file is an empty text (of no parts), which the restore then refuses as no workspace.
  return readHeldParts(
    begun.parts,
    0,
    failure,
    (index) => host.invoke("read_backup_import_part", { importId, index }),
    () => host.invoke("end_backup_import", { importId }),
  );
}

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
