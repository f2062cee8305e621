// The single owner of the workspace and of the running program's shared state. Screens read the state through
// selectors and change things only through the operations; every change of the workspace is written back by the
// autosave. The host comes in as a parameter: the desktop program's, the browser's stand-in, or a test's fake.
import {
  defaultWorkspace,
  migrateWorkspace,
  newContract,
  newId,
  nowTimestamp,
  type AppSettings,
  type Contract,
  type ContractType,
  type CustomTemplate,
  type LegalBasisEntry,
  type PartyAProfile,
  type PartyBProfile,
  type SignatureImage,
  type Workspace,
} from "../model";
import { mergePartyBDirectory } from "../calc";
import {
  browserAppVersion,
  checkForUpdate,
  detectWordAvailable,
  downloadAndInstallUpdate,
  errorText,
  getAppVersion,
  getDataDir,
  loadStoredWorkspace,
  onUpdateDownloadProgress,
  saveWorkspaceData,
  savePartChars,
  tooLargeToSaveBytes,
  tooLargeToSaveNotice,
  type Host,
  type SetAsideReason,
} from "../host";
import { autoCheckAddress, isUpdateFound, updateFoundNotice, upToDateNotice } from "../calc/update";
import { createAutosave } from "./autosave";
import { makeWorkspaceText, type WorkspaceTextCache } from "./workspaceText";
import {
  withDerived,
  type ActiveSection,
  type AppState,
  type DialogOptions,
  type DialogRequest,
  type OpenTab,
  type SavingState,
  type ToastTone,
} from "./state";
import * as ops from "./workspaceOps";

export interface AppActions {
  setActiveSection(section: ActiveSection): void;
  openContract(contractId: string, options?: { switchToEditor?: boolean }): void;
  closeContractTab(contractId: string): void;
  setTabDoc(contractId: string, docKind: string): void;
  setTabStep(contractId: string, stepId: string): void;

  createContract(type: ContractType, template?: CustomTemplate): Contract;
  duplicateContract(contractId: string): Contract | null;
  updateContract(contractId: string, change: (contract: Contract) => Contract): void;
  deleteContract(contractId: string): void;

  toggleTheme(): void;
  updateSettings(partial: Partial<AppSettings>): void;
  upsertPartyA(profile: PartyAProfile): void;
  deletePartyA(id: string): void;
  setDefaultPartyA(id: string): void;
  upsertPartyB(profile: PartyBProfile): void;
  bulkMergePartyB(entries: PartyBProfile[]): number;
  deletePartyB(id: string): void;
  setLegalBasisLibrary(entries: LegalBasisEntry[]): void;
  saveContractAsTemplate(contract: Contract, name: string, description: string): CustomTemplate;
  deleteCustomTemplate(id: string): void;
  upsertSignature(signature: SignatureImage): void;
  deleteSignature(id: string): void;
  /** Brings the workspace through the loading conversion first; false (and an error notice) when it cannot. */
  replaceWorkspace(workspace: Workspace): boolean;

  notify(message: string, tone?: ToastTone): void;
  dismissToast(id: string): void;
  confirmDialog(options: DialogOptions): Promise<boolean>;
  promptDialog(options: DialogOptions): Promise<string | null>;
  closeDialog(): void;

  setUpdateModalOpen(open: boolean): void;
  checkUpdateNow(options?: { silent?: boolean; overrideUrl?: string }): Promise<void>;
  installUpdateNow(): Promise<void>;
}

export interface AppStore {
  getState(): AppState;
  subscribe(listener: () => void): () => void;
  actions: AppActions;
  /** The start-up load; resolves when `loaded` is true. */
  start(): Promise<void>;
  /** Writes a waiting change at once (page hidden, window closing). */
  flush(): Promise<void>;
  dispose(): void;
}

export const toastLifetimeMs = 4200;
export const autosaveDelayMs = 350;
/** How long after loading (or after the switch or address allowed it) the one automatic update check runs. */
export const autoCheckDelayMs = 2800;

export function createAppStore(host: Host): AppStore {
  let state: AppState = withDerived({
    workspace: defaultWorkspace(),
    loaded: false,
    savingState: "saved",
    saveError: null,
    autosaveOff: null,
    wordAvailable: false,
    appVersion: browserAppVersion,
    availableUpdate: null,
    checkingUpdate: false,
    installingUpdate: false,
    updateProgress: null,
    updateError: null,
    updateModalOpen: false,
    activeSection: "dashboard",
    openTabs: [],
    activeContractId: null,
    toasts: [],
    activeDialog: null,
  });
  const listeners = new Set<() => void>();
  const timers = new Set<ReturnType<typeof setTimeout>>();
  let disposed = false;
  // Off until the stored workspace is known to be safe to overwrite.
  let autosaveOn = false;
  // The automatic update check is scheduled at most once per run; a change of what it depends on while it
  // waits cancels it for the rest of the run.
  let autoCheckScheduled = false;
  let autoCheckTimer: ReturnType<typeof setTimeout> | null = null;

  // The text of each list entry of the workspace, made once per record.
  const entryTexts: WorkspaceTextCache = new WeakMap();
  const autosave = createAutosave<Workspace, string[]>({
    write: (parts) => saveWorkspaceData(host, parts),
    // In parts of the size the host takes one at a time: a large text is never copied in one piece.
    serialize: (ws, urgent) => makeWorkspaceText(ws, entryTexts, urgent, savePartChars),
    setState: (savingState, error, cause) => {
      set({ savingState, saveError: savingState === "error" ? (error ?? null) : null });
      tellIfTooLarge(savingState, cause ?? error);
    },
    delayMs: autosaveDelayMs,
  });
  // A workspace grown past what can be saved fails every later save the same way: the clerk is told once, with
  // the size and the way to keep the work, until a save succeeds again. The top bar keeps showing the state.
  let toldTooLarge = false;
  function tellIfTooLarge(savingState: SavingState, failure: unknown): void {
    if (savingState === "saved") toldTooLarge = false;
    if (savingState !== "error" || toldTooLarge) return;
    const bytes = tooLargeToSaveBytes(failure);
    if (bytes === null) return;
    toldTooLarge = true;
    actions.notify(tooLargeToSaveNotice(bytes), "error");
  }

  function set(patch: Partial<AppState>): void {
    if (disposed) return;
    const previous = state;
    state = withDerived({ ...state, ...patch });
    if (autosaveOn && state.workspace !== previous.workspace) autosave.changed(state.workspace);
    reviewAutoCheck(previous);
    for (const listener of [...listeners]) listener();
  }

  function reviewAutoCheck(previous: AppState): void {
    const before = previous.workspace.settings;
    const now = state.workspace.settings;
    const changed =
      previous.loaded !== state.loaded ||
      before.autoCheckUpdates !== now.autoCheckUpdates ||
      before.updateManifestUrl !== now.updateManifestUrl;
    if (!changed) return;
    if (autoCheckTimer !== null) {
      clearTimeout(autoCheckTimer);
      autoCheckTimer = null;
      return;
    }
    if (autoCheckScheduled || !state.loaded || !host.isDesktopHost()) return;
    const address = autoCheckAddress(now);
    if (address === null) return;
    autoCheckScheduled = true;
    autoCheckTimer = setTimeout(() => {
      autoCheckTimer = null;
      void actions.checkUpdateNow({ silent: true, overrideUrl: address });
    }, autoCheckDelayMs);
  }

  function setWorkspace(change: (ws: Workspace) => Workspace): void {
    const workspace = change(state.workspace);
    if (workspace !== state.workspace) set({ workspace });
  }

  function later(fn: () => void, ms: number): void {
    const timer = setTimeout(() => {
      timers.delete(timer);
      fn();
    }, ms);
    timers.add(timer);
  }

  // Tabs and pages.

  function openTab(tabs: OpenTab[], contractId: string): OpenTab[] {
    if (tabs.some((t) => t.contractId === contractId)) return tabs;
    return [...tabs, { contractId, activeDoc: "contract", activeStep: "general" }];
  }

  function closeTab(contractId: string): Partial<AppState> {
    const openTabs = state.openTabs.filter((t) => t.contractId !== contractId);
    let activeContractId = state.activeContractId;
    if (activeContractId === contractId) activeContractId = openTabs.at(-1)?.contractId ?? null;
    const activeSection = openTabs.length === 0 && state.activeSection === "editor" ? "dashboard" : state.activeSection;
    return { openTabs, activeContractId, activeSection };
  }

  function patchTab(contractId: string, patch: Partial<OpenTab>): void {
    if (!state.openTabs.some((t) => t.contractId === contractId)) return;
    set({ openTabs: state.openTabs.map((t) => (t.contractId === contractId ? { ...t, ...patch } : t)) });
  }

  function showNewContract(contract: Contract, message: string): void {
    set({
      workspace: { ...state.workspace, contracts: [contract, ...state.workspace.contracts] },
      openTabs: openTab(state.openTabs, contract.id),
      activeContractId: contract.id,
      activeSection: "editor",
    });
    actions.notify(message, "success");
  }

  // Dialogs: one at a time; a newer request answers the one it replaces as cancelled.

  function showDialog(dialog: DialogRequest): void {
    const replaced = state.activeDialog;
    set({ activeDialog: dialog });
    if (replaced) cancelDialog(replaced);
  }

  function cancelDialog(dialog: DialogRequest): void {
    if (dialog.kind === "confirm") dialog.answer(false);
    else dialog.answer(null);
  }

  const actions: AppActions = {
    setActiveSection: (activeSection) => set({ activeSection }),
    openContract(contractId, options) {
      set({
        openTabs: openTab(state.openTabs, contractId),
        activeContractId: contractId,
        ...(options?.switchToEditor === false ? {} : { activeSection: "editor" as const }),
      });
    },
    closeContractTab: (contractId) => set(closeTab(contractId)),
    setTabDoc: (contractId, activeDoc) => patchTab(contractId, { activeDoc }),
    setTabStep: (contractId, activeStep) => patchTab(contractId, { activeStep }),

    createContract(type, template) {
      let contract = newContract(type, state.workspace);
      if (template) contract = ops.applyTemplate(contract, template);
      showNewContract(contract, "Đã tạo bộ hồ sơ hợp đồng mới.");
      return contract;
    },
    duplicateContract(contractId) {
      const original = state.workspace.contracts.find((c) => c.id === contractId);
      if (!original) return null;
      const copy = ops.duplicateOf(original);
      showNewContract(copy, "Đã nhân bản bộ hồ sơ hợp đồng.");
      return copy;
    },
    updateContract(contractId, change) {
      setWorkspace((ws) => {
        if (!ws.contracts.some((c) => c.id === contractId)) return ws;
        const contracts = ws.contracts.map((c) => (c.id === contractId ? { ...change(c), updatedAt: nowTimestamp() } : c));
        return { ...ws, contracts };
      });
    },
    deleteContract(contractId) {
      set({
        workspace: { ...state.workspace, contracts: state.workspace.contracts.filter((c) => c.id !== contractId) },
        ...closeTab(contractId),
      });
      actions.notify("Đã xóa bộ hồ sơ hợp đồng.", "info");
    },

    toggleTheme: () => setWorkspace(ops.toggleTheme),
    updateSettings: (partial) => setWorkspace((ws) => ops.updateSettings(ws, partial)),
    upsertPartyA: (profile) => setWorkspace((ws) => ops.upsertPartyA(ws, profile)),
    deletePartyA: (id) => setWorkspace((ws) => ops.deletePartyA(ws, id)),
    setDefaultPartyA: (id) => setWorkspace((ws) => ({ ...ws, defaultPartyAId: id })),
    upsertPartyB: (profile) =>
      setWorkspace((ws) => ({ ...ws, partyBDirectory: ops.replaceById(ws.partyBDirectory, profile, "first") })),
    bulkMergePartyB(entries) {
      const { directory, added } = mergePartyBDirectory(state.workspace.partyBDirectory, entries);
      setWorkspace((ws) => ({ ...ws, partyBDirectory: directory }));
      return added;
    },
    deletePartyB: (id) =>
      setWorkspace((ws) => ({ ...ws, partyBDirectory: ws.partyBDirectory.filter((p) => p.id !== id) })),
    setLegalBasisLibrary: (legalBasisLibrary) => setWorkspace((ws) => ({ ...ws, legalBasisLibrary })),
    saveContractAsTemplate(contract, name, description) {
      const template = ops.makeTemplate(contract, name, description);
      setWorkspace((ws) => ({ ...ws, customTemplates: [template, ...ws.customTemplates] }));
      actions.notify(`Đã lưu mẫu "${template.name}".`, "success");
      return template;
    },
    deleteCustomTemplate: (id) =>
      setWorkspace((ws) => ({ ...ws, customTemplates: ws.customTemplates.filter((t) => t.id !== id) })),
    upsertSignature: (signature) =>
      setWorkspace((ws) => ({ ...ws, signatures: ops.replaceById(ws.signatures, signature, "first") })),
    deleteSignature: (id) => setWorkspace((ws) => ({ ...ws, signatures: ws.signatures.filter((s) => s.id !== id) })),
    replaceWorkspace(workspace) {
      let text: string;
      try {
        text = JSON.stringify(workspace);
      } catch (error) {
        actions.notify(errorText(error), "error");
        return false;
      }
      const migrated = migrateWorkspace(text);
      if (!migrated.ok) {
        console.error("Failed loading workspace:", migrated.reason);
        actions.notify(migrated.reason, "error");
        return false;
      }
      // The restored file itself stays where it was: what was repaired is only written down.
      if (migrated.repairs.length > 0) console.warn("Repaired on restoring:", migrated.repairs);
      set({ workspace: migrated.workspace, openTabs: [], activeContractId: null, activeSection: "dashboard" });
      actions.notify("Đã khôi phục toàn bộ dữ liệu thành công.", "success");
      return true;
    },

    notify(message, tone = "info") {
      const toast = { id: newId("toast"), message, tone };
      set({ toasts: [...state.toasts.slice(-4), toast] });
      later(() => actions.dismissToast(toast.id), toastLifetimeMs);
    },
    dismissToast(id) {
      if (state.toasts.some((t) => t.id === id)) set({ toasts: state.toasts.filter((t) => t.id !== id) });
    },
    confirmDialog(options) {
      return new Promise<boolean>((resolve) => {
        showDialog({ ...options, kind: "confirm", answer: (value) => resolve(value === true) });
      });
    },
    promptDialog(options) {
      return new Promise<string | null>((resolve) => {
        showDialog({
          ...options,
          kind: "prompt",
          answer: (value) => resolve(typeof value === "string" && value.trim() !== "" ? value.trim() : null),
        });
      });
    },
    closeDialog() {
      const dialog = state.activeDialog;
      if (!dialog) return;
      set({ activeDialog: null });
      // A dialog closed without an answer must not leave its caller waiting; after an answer this does nothing.
      cancelDialog(dialog);
    },

    setUpdateModalOpen: (updateModalOpen) => set({ updateModalOpen }),
    async checkUpdateNow(options = {}) {
      const silent = options.silent ?? false;
      const address = (options.overrideUrl ?? state.workspace.settings.updateManifestUrl ?? "").trim();
      if (!host.isDesktopHost()) {
        if (!silent) actions.notify("Kiểm tra cập nhật tự động chỉ hoạt động trên bản ứng dụng máy tính.", "info");
        return;
      }
      if (address === "") {
        if (!silent) {
          actions.notify(
            "Vui lòng nhập đường dẫn Cloudflare (latest.json) trong Cài đặt trước khi kiểm tra cập nhật.",
            "warning",
          );
        }
        return;
      }
      set({ checkingUpdate: true, updateError: null });
      try {
        const info = await checkForUpdate(host, address);
        if (isUpdateFound(info)) {
          set({ availableUpdate: info, updateModalOpen: true });
          actions.notify(updateFoundNotice(info.version as string), "info");
        } else {
          set({ availableUpdate: null });
          if (!silent) actions.notify(upToDateNotice(info.currentVersion), "success");
        }
      } catch (error) {
        set({ updateError: errorText(error) });
        if (!silent) actions.notify(errorText(error), "error");
      } finally {
        set({ checkingUpdate: false });
      }
    },
    async installUpdateNow() {
      const address = (state.workspace.settings.updateManifestUrl ?? "").trim();
      if (!host.isDesktopHost() || address === "") return;
      set({
        installingUpdate: true,
        updateError: null,
        updateProgress: { stage: "downloading", downloadedBytes: 0, totalBytes: null, percent: 0 },
      });
      let unsubscribe: (() => void) | null = null;
      try {
        unsubscribe = await onUpdateDownloadProgress(host, (updateProgress) => set({ updateProgress }));
        await downloadAndInstallUpdate(host, address);
      } catch (error) {
        set({ updateError: errorText(error), installingUpdate: false });
        actions.notify(errorText(error), "error");
      } finally {
        unsubscribe?.();
      }
    },
  };

  // Start-up.

  /** Copies a stored text aside before the first save may overwrite it; the reason of a failure, else null. */
  async function keepAside(raw: string, why: SetAsideReason): Promise<{ keptAt: string } | { failed: string }> {
    try {
      return { keptAt: await host.keepUnreadableWorkspace(raw, why) };
    } catch (error) {
      return { failed: errorText(error) };
    }
  }

  async function dataDirText(): Promise<string> {
    try {
      return await getDataDir(host);
    } catch (error) {
      return errorText(error);
    }
  }

  async function start(): Promise<void> {
    const [stored, word, version] = await Promise.allSettled([
      loadStoredWorkspace(host),
      detectWordAvailable(host),
      getAppVersion(host),
    ]);
    if (disposed) return;
    const patch: Partial<AppState> = {
      wordAvailable: word.status === "fulfilled" && word.value === true,
      appVersion: version.status === "fulfilled" && typeof version.value === "string" ? version.value : browserAppVersion,
    };
    // Why nothing may be saved in this run, when something stored could be neither read nor kept safe.
    let blocked: string | null = null;
    const notices: { message: string; tone: ToastTone }[] = [];
    if (stored.status === "rejected") {
      // The host could not read what is stored nor move it out of the way: saving now could overwrite it.
      blocked = errorText(stored.reason);
    } else {
      const found = stored.value;
      if (found.setAside.length > 0) {
        console.error("Failed loading workspace:", found.problem);
        notices.push({
          message: `Không đọc được tệp dữ liệu (${found.problem}); tệp đó đã được giữ lại tại: ${found.setAside.join(", ")}`,
          tone: "warning",
        });
      }
      if (found.fromBackup && found.text !== null) {
        notices.push({ message: "Đã khôi phục dữ liệu từ bản sao lưu (workspace.backup.json).", tone: "info" });
      }
      if (found.text !== null && found.text !== "") {
        const migrated = migrateWorkspace(found.text);
        if (migrated.ok) {
          patch.workspace = migrated.workspace;
          if (migrated.repairs.length > 0) {
            console.warn("Repaired on loading:", migrated.repairs);
            const kept = await keepAside(found.text, "before-repair");
            if ("keptAt" in kept) {
              notices.push({
                message:
                  `Đã sửa ${migrated.repairs.length} giá trị lưu sai kiểu khi nạp dữ liệu; bản gốc được giữ lại tại: ` +
                  kept.keptAt,
                tone: "warning",
              });
            } else blocked = kept.failed;
          }
        } else {
          console.error("Failed loading workspace:", migrated.reason);
          const kept = await keepAside(found.text, "unreadable");
          if ("keptAt" in kept) {
            // The screen now starts from an empty workspace: say why, and where the old data is.
            notices.push({
              message:
                "Không đọc được dữ liệu đã lưu nên chương trình bắt đầu với dữ liệu trống; bản gốc đã được giữ lại tại: " +
                kept.keptAt,
              tone: "warning",
            });
          } else blocked = kept.failed;
        }
      }
    }
    const autosaveOff = blocked === null ? null : { reason: blocked, dataDir: await dataDirText() };
    if (disposed) return;
    set({ ...patch, loaded: true, autosaveOff, ...(autosaveOff ? { savingState: "error" as const, saveError: blocked } : {}) });
    for (const notice of notices) actions.notify(notice.message, notice.tone);
    if (autosaveOff === null) {
      autosaveOn = true;
      autosave.changed(state.workspace);
    }
  }

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    actions,
    start,
    flush: () => autosave.flush(),
    dispose() {
      disposed = true;
      autosave.cancel();
      if (autoCheckTimer !== null) clearTimeout(autoCheckTimer);
      autoCheckTimer = null;
      for (const timer of timers) clearTimeout(timer);
      timers.clear();
      listeners.clear();
    },
  };
}
