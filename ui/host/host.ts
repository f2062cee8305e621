// The one interface through which the page reaches the desktop host, or stands in for it in a plain browser.
import type { CommandArgs, CommandName, CommandReply, EventName, HostEvents } from "./commands";
import type { FileFilter } from "./types";

export interface Host {
  /** True inside the desktop host; fixed for the life of the page. */
  isDesktopHost(): boolean;
  /** Sends one command; fails with the command's error text. */
  invoke<C extends CommandName>(cmd: C, args: CommandArgs<C>): Promise<CommandReply<C>>;
  /** Subscribes to a host event; yields the function that ends the subscription, or null where there are no events. */
  listen<E extends EventName>(event: E, callback: (payload: HostEvents[E]) => void): Promise<(() => void) | null>;
  /** The native folder dialog, opened at `startPath` when given: the chosen path, or null (cancelled, or no dialogs in a browser). */
  pickFolder(title: string, startPath?: string): Promise<string | null>;
  pickFile(title: string, filters: FileFilter[]): Promise<string | null>;
  pickSavePath(title: string, defaultPath: string, filters: FileFilter[]): Promise<string | null>;
  /**
   * Copies a stored workspace text aside before anything may overwrite it: a dated file next to the workspace
   * file on the desktop, a dated second key in browser storage. `why` names the copy: "unreadable" for a text
   * that cannot be read, "before-repair" for the original of a text that loading repaired. Gives where the copy
   * went.
   */
  keepUnreadableWorkspace(raw: string, why?: SetAsideReason): Promise<string>;
  /** Lets the host wait for `flush` before the window closes; false where there is no close hook. */
  onBeforeClose(flush: () => Promise<void>): boolean;
}

export interface OpenDialogOptions {
  title?: string;
  directory?: boolean;
  multiple?: boolean;
  defaultPath?: string;
  filters?: FileFilter[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: FileFilter[];
}

/** The object the desktop host places into the page before any page script runs. */
export interface PageBridge {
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
  var __QUENLAR_HOST__: PageBridge | undefined;
  /** The program version, from the host's CMake project line (set by the build). */
  const __QUENLAR_VERSION__: string;
}

/** Browser-storage key of the workspace JSON in a plain browser. */
export const workspaceStorageKey = "quenlar_studio_workspace_v1";

/** The program version a plain browser reports: the one the host is built with. */
// (Pages that tests and benchmarks build without the product's build constants read it as unknown.)
export const browserAppVersion = typeof __QUENLAR_VERSION__ === "string" ? __QUENLAR_VERSION__ : "0.0.0";

/** The text of a failed call: the host's own error text as it came, the message of an error object, else the value as text. */
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export type SetAsideReason = "unreadable" | "before-repair";

/** The file name under which a stored workspace is kept aside: "workspace.unreadable-20250601T083012Z.json". */
export function unreadableWorkspaceName(now: Date = new Date(), why: SetAsideReason = "unreadable"): string {
  const stamp = now.toISOString().replace(/\.\d+/, "").replace(/[-:]/g, "");
  return `workspace.${why}-${stamp}.json`;
}

/** The largest workspace text, in UTF-8 bytes, that the host saves and loads (the same limit both ways). */
export const workspaceByteLimit = 256 * 1024 * 1024;

/** The UTF-8 length of a text given as pieces that joined are the text, each piece counted on its own. */
export function utf8BytesOfPieces(pieces: readonly string[]): number {
  let bytes = 0;
  for (const piece of pieces) {
    for (let i = 0; i < piece.length; i++) {
      const c = piece.charCodeAt(i);
      if (c < 0x80) bytes += 1;
      else if (c < 0x800) bytes += 2;
      else if (c >= 0xd800 && c <= 0xdbff && i + 1 < piece.length) {
        bytes += 4;
        i++;
      } else bytes += 3;
    }
  }
  return bytes;
}

const mib = 1024 * 1024;

/** What a save over the limit fails with (the host says the same). */
export function tooLargeToSaveText(bytes: number): string {
  return (
    `Dữ liệu quá lớn để lưu (${Math.ceil(bytes / mib)} MiB, giới hạn 256 MiB — tệp lớn hơn sẽ không mở lại ` +
    "được); tệp đã lưu trước đó được giữ nguyên."
  );
}

/** A save refused for its size, before anything was sent: `bytes` is the text's UTF-8 length. */
export class TooLargeToSaveError extends Error {
  constructor(readonly bytes: number) {
    super(tooLargeToSaveText(bytes));
    this.name = "TooLargeToSaveError";
  }
}

/** The size in bytes (whole MiB from the host's words) of a save refused as too large; null for any other failure. */
export function tooLargeToSaveBytes(error: unknown): number | null {
  if (error instanceof TooLargeToSaveError) return error.bytes;
  const said = /^Dữ liệu quá lớn để lưu \((\d+) MiB/.exec(errorText(error));
  return said ? Number(said[1]) * mib : null;
}

/**
 * What the clerk is told, once, when the workspace has grown past what can be saved: the size, that the stored file
 * stays as it was, and the way to keep this run's work.
 */
export function tooLargeToSaveNotice(bytes: number): string {
  return (
    `Dữ liệu đã lớn ${Math.ceil(bytes / mib)} MB, quá giới hạn 256 MB nên không tự động lưu được; tệp đã lưu trước đó ` +
    'được giữ nguyên. Để giữ các thay đổi, hãy bấm "Xuất tệp sao lưu toàn bộ dữ liệu" trong "Cài đặt thể thức", rồi ' +
    "xóa bớt ảnh chữ ký hoặc hồ sơ không còn dùng."
  );
}
