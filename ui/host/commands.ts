// Every host command with its argument object and its reply, and every host event with its payload. The
// argument keys are also listed at run time, so both halves can be checked against one shared table.
import type {
  ImportBegun,
  LoadBegun,
  LoadReport,
  BundleFileInput,
  BundleResult,
  ScannedDocument,
  UpdateInfo,
  UpdateProgress,
  WindowsPrinterInfo,
} from "./types";

type NoArgs = Record<never, never>;

export interface HostCommands {
  get_data_dir: { args: NoArgs; reply: string };
  get_app_version: { args: NoArgs; reply: string };
  load_workspace_data: { args: NoArgs; reply: string | null | LoadReport };
  save_workspace_data: { args: { json: string }; reply: null };
  begin_workspace_save: { args: NoArgs; reply: string };
  write_workspace_save_part: { args: { saveId: string; index: number; text: string }; reply: null };
  commit_workspace_save: { args: { saveId: string; parts: number }; reply: null };
  begin_workspace_load: { args: NoArgs; reply: LoadBegun };
  read_workspace_load_part: { args: { loadId: string; index: number }; reply: string };
  end_workspace_load: { args: { loadId: string }; reply: null };
  export_backup_file: { args: { path: string; json: string }; reply: string };
  begin_backup_export: { args: { path: string }; reply: string };
  write_backup_export_part: { args: { exportId: string; index: number; text: string }; reply: null };
  commit_backup_export: { args: { exportId: string; parts: number }; reply: string };
  import_backup_file: { args: { path: string }; reply: string };
  begin_backup_import: { args: { path: string }; reply: ImportBegun };
  read_backup_import_part: { args: { importId: string; index: number }; reply: string };
  end_backup_import: { args: { importId: string }; reply: null };
  save_binary_file: { args: { path: string; base64Data: string }; reply: string };
  save_bundle_files: {
    args: { dirPath: string; folderName: string | null; files: BundleFileInput[]; alsoPdf: boolean; keepDocx: boolean };
    reply: BundleResult;
  };
  convert_docx_to_pdf: { args: { docxPath: string; pdfPath: string }; reply: string };
  open_docx_in_word: { args: { base64Data: string; fileName: string }; reply: string };
  print_docx_with_word: {
    args: { base64Data: string; fileName: string; printerName: string | null; copies: number };
    reply: string;
  };
  detect_word_available: { args: NoArgs; reply: boolean };
  list_windows_printers: { args: NoArgs; reply: WindowsPrinterInfo[] };
  open_path_in_explorer: { args: { path: string }; reply: null };
  read_image_as_data_url: { args: { path: string }; reply: string };
  scan_docx_folder: { args: { dirPath: string }; reply: ScannedDocument[] };
  check_for_update: { args: { endpointUrl: string | null }; reply: UpdateInfo };
  download_and_install_update: { args: { endpointUrl: string | null }; reply: null };
}

export type CommandName = keyof HostCommands;
export type CommandArgs<C extends CommandName> = HostCommands[C]["args"];
export type CommandReply<C extends CommandName> = HostCommands[C]["reply"];

/** The argument keys of every command, in the order the host's table gives them. */
export const commandArgKeys = {
  get_data_dir: [],
  get_app_version: [],
  load_workspace_data: [],
  save_workspace_data: ["json"],
  begin_workspace_save: [],
  write_workspace_save_part: ["saveId", "index", "text"],
  commit_workspace_save: ["saveId", "parts"],
  begin_workspace_load: [],
  read_workspace_load_part: ["loadId", "index"],
  end_workspace_load: ["loadId"],
  export_backup_file: ["path", "json"],
  begin_backup_export: ["path"],
  write_backup_export_part: ["exportId", "index", "text"],
  commit_backup_export: ["exportId", "parts"],
  import_backup_file: ["path"],
  begin_backup_import: ["path"],
  read_backup_import_part: ["importId", "index"],
  end_backup_import: ["importId"],
  save_binary_file: ["path", "base64Data"],
  save_bundle_files: ["dirPath", "folderName", "files", "alsoPdf", "keepDocx"],
  convert_docx_to_pdf: ["docxPath", "pdfPath"],
  open_docx_in_word: ["base64Data", "fileName"],
  print_docx_with_word: ["base64Data", "fileName", "printerName", "copies"],
  detect_word_available: [],
  list_windows_printers: [],
  open_path_in_explorer: ["path"],
  read_image_as_data_url: ["path"],
  scan_docx_folder: ["dirPath"],
  check_for_update: ["endpointUrl"],
  download_and_install_update: ["endpointUrl"],
} as const satisfies { [C in CommandName]: readonly (keyof CommandArgs<C>)[] };

// The list above names every member of each argument type: a member added to a type but not to the list (or the
// other way round, caught by `satisfies`) fails the type check here.
type Unlisted = { [C in CommandName]: Exclude<keyof CommandArgs<C>, (typeof commandArgKeys)[C][number]> }[CommandName];
const everyArgumentListed: [Unlisted] extends [never] ? true : never = true;
void everyArgumentListed;

/** Events the host sends to the page, with their payloads. */
export interface HostEvents {
  "update-download-progress": UpdateProgress;
}

export type EventName = keyof HostEvents;
