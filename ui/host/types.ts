// Records that cross between the page and the host: command arguments, replies and event payloads.
import type { BundleFileInput } from "../model";

export type { BundleFileInput };

/** A filter of the native open and save dialogs. */
export interface FileFilter {
  name: string;
  extensions: string[];
}

/** Reply of `save_bundle_files`. */
export interface BundleResult {
  outputDir: string;
  docxPaths: string[];
  pdfPaths: string[];
  pdfWarnings: string[];
}

/** What `saveBundleFiles` is asked to write: a folder, an optional set folder, the files and the PDF choice. */
export interface SaveBundleRequest {
  dirPath: string;
  folderName?: string | null;
  files: BundleFileInput[];
  alsoPdf: boolean;
  keepDocx: boolean;
}

/** What `printDocxWithWord` is asked to print. */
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

/**
 * Reply of `load_workspace_data` when the main file was not what was read: it was missing or blank (the backup
 * was read), or it could not be used and was set aside under a dated name. The plain reply is the text or null.
 */
export interface LoadReport {
  json: string | null;
  fromBackup: boolean;
  setAside: string[];
  problem: string;
}

/**
 * Reply of `begin_workspace_load`: the stored text is held by the host under `loadId` (null when nothing is stored)
 * and read in `parts` parts; the other members say what `LoadReport` says.
 */
export interface LoadBegun {
  loadId: string | null;
  parts: number;
  fromBackup: boolean;
  setAside: string[];
  problem: string;
}

/** Reply of `begin_backup_import`: the backup file's text is held by the host under `importId`, in `parts` parts. */
export interface ImportBegun {
  importId: string;
  parts: number;
}

/** What the start-up load works with, whichever form the reply took. */
export interface StoredWorkspace {
  text: string | null;
  fromBackup: boolean;
  setAside: string[];
  problem: string;
}
