// The host's stand-in in a plain browser: the workspace in browser storage, files as downloads, fixed answers.
// Commands whose job needs the desktop program fail at once; their callers check `isDesktopHost` first.
import { base64ToBytes } from "../calc/base64";
import type { CommandArgs, CommandName, CommandReply } from "./commands";
import { downloadBlob, lastPathSegment, type Download } from "./download";
import { browserAppVersion, unreadableWorkspaceName, workspaceStorageKey, type Host } from "./host";

export interface BrowserHostOptions {
  /** Browser storage; looked up on each use by default, so a page without it fails only when it needs it. */
  storage?: () => Storage;
  download?: Download;
}

type Fallbacks = { [C in CommandName]?: (args: CommandArgs<C>) => CommandReply<C> };

export function createBrowserHost(options: BrowserHostOptions = {}): Host {
  const storage = options.storage ?? (() => globalThis.localStorage);
  const download: Download = options.download ?? downloadBlob;

  const fallbacks: Fallbacks = {
    load_workspace_data: () => storage().getItem(workspaceStorageKey),
    // A full storage throws here, which rejects the save.
    save_workspace_data: ({ json }) => (storage().setItem(workspaceStorageKey, json), null),
    get_data_dir: () => "Trình duyệt cục bộ",
    detect_word_available: () => false,
    get_app_version: () => browserAppVersion,
    export_backup_file({ path, json }) {
      download(new Blob([json], { type: "application/json" }), lastPathSegment(path) || "quenlar-backup.json");
      return path;
    },
    save_binary_file({ path, base64Data }) {
      download(base64ToBytes(base64Data), lastPathSegment(path) || "document.docx");
      return path;
    },
    save_bundle_files({ files }) {
      // Decode everything first so that a bad file offers no partial set; then start all downloads in one pass.
      const decoded = files.map((f) => base64ToBytes(f.base64Data));
      files.forEach((f, i) => download(decoded[i], f.fileName));
      return { outputDir: "Downloads", docxPaths: files.map((f) => f.fileName), pdfPaths: [], pdfWarnings: [] };
    },
    open_path_in_explorer: () => null,
    list_windows_printers: () => [],
    check_for_update: () => ({ available: false, currentVersion: browserAppVersion }),
    download_and_install_update: () => null,
  };

  return {
    isDesktopHost: () => false,
    async invoke(cmd, args) {
      const fallback = fallbacks[cmd] as ((a: typeof args) => CommandReply<typeof cmd>) | undefined;
      if (!fallback) throw new TypeError(`${cmd} needs the desktop program`);
      return fallback(args);
    },
    listen: async () => null,
    pickFolder: async () => null,
    pickFile: async () => null,
    pickSavePath: async () => null,
    async keepUnreadableWorkspace(raw, why) {
      const key = `${workspaceStorageKey}.${unreadableWorkspaceName(new Date(), why)}`;
      storage().setItem(key, raw);
      return key;
    },
    onBeforeClose: () => false,
  };
}
