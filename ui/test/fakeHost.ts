// The one fake host of the page's tests. In desktop mode it is the object the desktop program places into the
// page, wrapped by the real desktop host; in browser mode it is the real browser stand-in over an in-memory
// storage and a recorded download. Either way it records every command, answers per command and emits events.
import { createBrowserHost, createDesktopHost, type CommandArgs, type CommandName, type CommandReply, type EventName, type Host, type HostEvents, type PageBridge } from "../host";

/** A command answer that fails with `text`, as the host fails: with the bare error text. */
export class Failure {
  constructor(readonly text: unknown) {}
}
export const fails = (text: unknown) => new Failure(text);

export type Answer<C extends CommandName> =
  | CommandReply<C>
  | Failure
  | ((args: CommandArgs<C>) => CommandReply<C> | Failure | Promise<CommandReply<C>>);

export type Answers = { [C in CommandName]?: Answer<C> };

export interface Call {
  cmd: string;
  args: unknown;
}

export interface Download {
  name: string;
  blob: Blob;
}

export interface FakeHostOptions {
  /** Desktop (default) or plain browser. */
  desktop?: boolean;
  answers?: Answers;
  /** What the native dialogs answer (desktop): a value, or a function of the dialog's options. */
  dialogAnswer?: unknown;
  /** Without it the desktop object offers no close hook. */
  closeHook?: boolean;
  /** Browser mode: the storage refuses texts longer than this. */
  storageQuota?: number;
}

export interface FakeHost {
  host: Host;
  /** The page object the desktop host wraps (desktop mode). */
  bridge: PageBridge;
  calls: Call[];
  /** The argument objects of every call of one command, in order. */
  argsOf<C extends CommandName>(cmd: C): CommandArgs<C>[];
  answer<C extends CommandName>(cmd: C, answer: Answer<C>): void;
  emit<E extends EventName>(event: E, payload: HostEvents[E]): void;
  /** The options of every native dialog shown, recorded among the calls as "dialog:open" and "dialog:save". */
  dialogs(): Call[];
  answerDialogsWith(value: unknown): void;
  /** The function handed to the close hook, if any. */
  closeHook(): (() => Promise<void> | void) | null;
  /** Browser mode: the storage and the downloads offered. */
  storage: MemoryStorage;
  downloads: Download[];
}

const echoBundle = (a: CommandArgs<"save_bundle_files">) => {
  const dir = a.folderName === null ? a.dirPath : `${a.dirPath}/${a.folderName}`;
  const docx = a.files.map((f) => `${dir}/${f.fileName}`);
  const pdf = a.alsoPdf ? docx.map((p) => p.replace(/\.docx$/, ".pdf")) : [];
  return { outputDir: dir, docxPaths: a.alsoPdf && !a.keepDocx ? [] : docx, pdfPaths: pdf, pdfWarnings: [] };
};

/** What a healthy desktop host answers when a test says nothing else. */
const desktopDefaults: Answers = {
  get_data_dir: "/home/an/.local/share/QuenlarStudio",
  get_app_version: "1.3.0",
  load_workspace_data: null,
  save_workspace_data: null,
  begin_workspace_save: "save-1",
  write_workspace_save_part: null,
  commit_workspace_save: null,
  detect_word_available: true,
  export_backup_file: (a) => a.path,
  save_binary_file: (a) => a.path,
  save_bundle_files: echoBundle,
  convert_docx_to_pdf: (a) => a.pdfPath,
  list_windows_printers: [],
  check_for_update: { available: false, currentVersion: "1.3.0" },
};

export class MemoryStorage implements Storage {
  private items = new Map<string, string>();
  constructor(private quota = Infinity) {}
  get length() {
    return this.items.size;
  }
  clear() {
    this.items.clear();
  }
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  key(index: number) {
    return [...this.items.keys()][index] ?? null;
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
  setItem(key: string, value: string) {
    if (value.length > this.quota) throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    this.items.set(key, String(value));
  }
}

async function settle(answer: unknown, args: unknown): Promise<unknown> {
  const value = typeof answer === "function" ? await answer(args) : answer;
  if (value instanceof Failure) throw value.text;
  return value;
}

export function fakeHost(options: FakeHostOptions = {}): FakeHost {
  const desktop = options.desktop ?? true;
  const answers: Answers = { ...(desktop ? desktopDefaults : {}), ...options.answers };
  const calls: Call[] = [];
  let dialogAnswer: unknown = options.dialogAnswer ?? null;
  const listeners: { event: string; cb: (e: { event: string; payload: unknown }) => void; active: boolean }[] = [];
  let hook: (() => Promise<void> | void) | null = null;
  const storage = new MemoryStorage(options.storageQuota);
  const downloads: Download[] = [];

  const showDialog = (cmd: string, options: unknown) => {
    calls.push({ cmd, args: options });
    return typeof dialogAnswer === "function" ? dialogAnswer(options) : dialogAnswer;
  };

  const bridge: PageBridge = {
    async invoke(cmd, args) {
      calls.push({ cmd, args });
      return settle((answers as Record<string, unknown>)[cmd] ?? null, args);
    },
    async listen(event, cb) {
      const entry = { event, cb, active: true };
      listeners.push(entry);
      return () => {
        entry.active = false;
      };
    },
    dialog: {
      open: async (o) => showDialog("dialog:open", o),
      save: async (o) => showDialog("dialog:save", o),
      message: async () => {},
    },
    ...(options.closeHook === false ? {} : { onBeforeClose: (fn: () => Promise<void> | void) => void (hook = fn) }),
  };

  let host: Host;
  if (desktop) {
    host = createDesktopHost(bridge);
  } else {
    const browser = createBrowserHost({
      storage: () => storage,
      download: (data, name) => void downloads.push({ name, blob: data instanceof Blob ? data : new Blob([data]) }),
    });
    host = {
      ...browser,
      invoke(cmd, args) {
        calls.push({ cmd, args });
        const answer = (answers as Record<string, unknown>)[cmd];
        return answer === undefined ? browser.invoke(cmd, args) : (settle(answer, args) as never);
      },
    };
  }

  return {
    host,
    bridge,
    calls,
    argsOf: (cmd) => calls.filter((c) => c.cmd === cmd).map((c) => c.args) as never,
    answer(cmd, answer) {
      (answers as Record<string, unknown>)[cmd] = answer;
    },
    emit(event, payload) {
      for (const l of listeners) if (l.active && l.event === event) l.cb({ event, payload });
    },
    dialogs: () => calls.filter((c) => c.cmd.startsWith("dialog:")),
    answerDialogsWith(value) {
      dialogAnswer = value;
    },
    closeHook: () => hook,
    storage,
    downloads,
  };
}
