// The state of the running program: the workspace (the only part that is stored) and everything the screens
// share while the page lives.
import type { Contract, Workspace } from "../model";
import type { UpdateInfo, UpdateProgress } from "../host";

export type SavingState = "saved" | "saving" | "error";
export type ActiveSection = "dashboard" | "editor" | "parties" | "templates" | "signatures" | "settings";
export type ToastTone = "info" | "success" | "warning" | "error";

/** A contract open in a tab, with the step and the document its editor shows. */
export interface OpenTab {
  contractId: string;
  activeDoc: string;
  activeStep: string;
}

export interface Toast {
  id: string;
  message: string;
  tone: ToastTone;
}

export interface DialogOptions {
  title: string;
  message?: string;
  label?: string;
  placeholder?: string;
  defaultValue?: string;
  confirmLabel?: string;
  cancelLabel?: string;
  danger?: boolean;
}

/**
 * The one modal dialog. `answer` completes the caller's wait: a confirmation takes true or false, a prompt its
 * text (trimmed; empty counts as cancelled) or null. Only the first answer counts.
 */
export type DialogRequest =
  | (DialogOptions & { kind: "confirm"; answer: (value: boolean) => void })
  | (DialogOptions & { kind: "prompt"; answer: (value: string | null) => void });

export interface AppState {
  workspace: Workspace;
  loaded: boolean;
  savingState: SavingState;
  /** Why the last save failed, while `savingState` is "error". */
  saveError: string | null;
  /**
   * Set when nothing may be saved in this run because the stored data could not be read nor moved out of the
   * way (a read-only data folder): why, and where. The frame shows it until the program closes.
   */
  autosaveOff: { reason: string; dataDir: string } | null;
  wordAvailable: boolean;
  appVersion: string;
  availableUpdate: UpdateInfo | null;
  checkingUpdate: boolean;
  installingUpdate: boolean;
  updateProgress: UpdateProgress | null;
  updateError: string | null;
  updateModalOpen: boolean;
  activeSection: ActiveSection;
  openTabs: OpenTab[];
  activeContractId: string | null;
  /** Derived: the contract whose id is `activeContractId`. */
  activeContract: Contract | null;
  /** Derived: the open tab of that contract. */
  activeTab: OpenTab | null;
  toasts: Toast[];
  activeDialog: DialogRequest | null;
}

/** Adds the two derived members. */
export function withDerived(state: Omit<AppState, "activeContract" | "activeTab">): AppState {
  const id = state.activeContractId;
  return {
    ...state,
    activeContract: id === null ? null : (state.workspace.contracts.find((c) => c.id === id) ?? null),
    activeTab: id === null ? null : (state.openTabs.find((t) => t.contractId === id) ?? null),
  };
}
