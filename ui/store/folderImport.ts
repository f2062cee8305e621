// Filling the client profile and the contractor directory from a folder of old Word files: the one import flow
// of every page that offers it. The page gives its texts and says which client profile the scan lays over.
import { useCallback, useRef, useState } from "react";
import { applicableScannedPartyA, mergeScannedPartyA, parseScannedDocuments, type FolderScanResult } from "../calc";
import { errorText, scanDocxFolder, type Host } from "../host";
import { useHost } from "../host/context";
import type { PartyAProfile, Workspace } from "../model";
import type { AppActions } from "./appStore";
import { useStoreApi } from "./react";

export interface FolderImportTexts {
  /** Warning shown instead of the import outside the desktop program. */
  desktopOnly: string;
  /** Title of the folder dialog. */
  dialogTitle: string;
  /** When given, a folder without Word files gives this warning and changes nothing. */
  noFiles?: string;
  /** Success notification from the number of files read and of directory entries appended. */
  done(files: number, added: number): string;
}

export interface FolderImportOptions extends FolderImportTexts {
  /** The client profile the scanned client particulars are laid over, read when the scan is back. */
  target(workspace: Workspace): PartyAProfile | undefined;
}

/** What an import changed: the parse and the number of directory entries appended. */
export interface FolderImportResult {
  scan: FolderScanResult;
  added: number;
}

export interface FolderImportDeps {
  host: Host;
  getWorkspace(): Workspace;
  actions: Pick<AppActions, "notify" | "upsertPartyA" | "bulkMergePartyB">;
  /** Called with true once a folder is chosen and with false when the import ends, whatever the outcome. */
  setBusy(busy: boolean): void;
}

/**
 * Asks for a folder, scans its Word files, lays the scanned client over the target profile (only a client with
 * a name) and merges the contractors into the directory, then reports. Every failure becomes an error
 * notification with its text; what was merged before it stays. Gives the result, or null when nothing was merged.
 */
export async function runFolderImport(deps: FolderImportDeps, options: FolderImportOptions): Promise<FolderImportResult | null> {
  const { host, actions } = deps;
  if (!host.isDesktopHost()) {
    actions.notify(options.desktopOnly, "warning");
    return null;
  }
  let busy = false;
  try {
    const dirPath = await host.pickFolder(options.dialogTitle);
    if (dirPath === null) return null;
    busy = true;
    deps.setBusy(true);
    const documents = await scanDocxFolder(host, dirPath);
    if (options.noFiles !== undefined && documents.length === 0) {
      actions.notify(options.noFiles, "warning");
      return null;
    }
    const scan = parseScannedDocuments(documents);
    const client = applicableScannedPartyA(scan);
    if (client) {
      const target = options.target(deps.getWorkspace());
      if (target) actions.upsertPartyA(mergeScannedPartyA(client, target));
    }
    const added = actions.bulkMergePartyB(scan.partyBList);
    actions.notify(options.done(scan.scannedFilesCount, added), "success");
    return { scan, added };
  } catch (error) {
    actions.notify(errorText(error), "error");
    return null;
  } finally {
    if (busy) deps.setBusy(false);
  }
}

/**
 * The import flow for a page: `run` starts it (a second start while one runs does nothing) and `busy` is on from
 * the folder's choice to the end. `options` should keep its identity between renders (a constant of the page).
 */
export function useFolderImport(options: FolderImportOptions): {
  busy: boolean;
  run(): Promise<FolderImportResult | null>;
} {
  const host = useHost();
  const store = useStoreApi();
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const run = useCallback(async () => {
    if (running.current) return null;
    running.current = true;
    try {
      return await runFolderImport(
        { host, getWorkspace: () => store.getState().workspace, actions: store.actions, setBusy },
        options,
      );
    } finally {
      running.current = false;
    }
  }, [host, store, options]);
  return { busy, run };
}
