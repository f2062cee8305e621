// The one fake host of the page's tests. In desktop mode it is the object the desktop program places into the
// page, wrapped by the real desktop host; in browser mode it is the real browser stand-in over an in-memory
// storage and a recorded download. Either way it records every command, answers per command and emits events.
import { createBrowserHost, createDesktopHost, type CommandArgs, type CommandName, type CommandReply, type EventName, type Host, type HostEvents, type LoadReport, type PageBridge } from "../host";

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

/** The UTF-16 units of one part of the fake desktop host's load in parts. */
export const fakeLoadPartChars = 1 << 16;

/** The refusal of a part or an end that names no held load, as the desktop host says it. */
export const noHeldLoadText =
  "Lỗi đọc dữ liệu chính: lượt đọc theo phần này không còn mở (đã có lượt đọc mới hơn, hoặc lượt này đã kết thúc)";

/** The refusal of a part or an end that names no held restore, as the desktop host says it. */
export const noHeldImportText =
  "Lỗi đọc tệp sao lưu: lượt đọc theo phần này không còn mở (đã có lượt đọc mới hơn, hoặc lượt này đã kết thúc)";

/** A text in parts of `fakeLoadPartChars` UTF-16 units, never cut between the halves of a surrogate pair. */
function partsOf(text: string): string[] {
  const parts: string[] = [];
  for (let from = 0; from < text.length; ) {
    let end = Math.min(from + fakeLoadPartChars, text.length);
    const last = text.charCodeAt(end - 1);
    if (end < text.length && last >= 0xd800 && last <= 0xdbff) end--;
    parts.push(text.slice(from, end));
    from = end;
  }
  return parts;
}

/**
 * The desktop host's load in parts over what a test gives as the stored load, `load_workspace_data`'s answer (the
 * text, null, or the report of a load that read the backup or set a file aside): the begin reads it once and holds
 * its text in parts, which are then read by index. A failing answer fails the begin.
 */
function partedAnswers(answers: Answers): Answers {
  let held: { id: string; parts: string[] } | null = null;
  let heldImport: { id: string; parts: unknown[] } | null = null;
  let loads = 0;
  let exportPath = "";
  return {
    async begin_workspace_load() {
      held = null;
      const reply = await settle(answers.load_workspace_data ?? null, {});
      const report = typeof reply === "object" && reply !== null ? (reply as Partial<LoadReport>) : {};
      const text = typeof reply === "string" ? reply : typeof report.json === "string" ? report.json : null;
      const facts = {
        fromBackup: report.fromBackup === true,
        setAside: Array.isArray(report.setAside) ? report.setAside : [],
        problem: typeof report.problem === "string" ? report.problem : "",
      };
      if (text === null || text === "") return { loadId: null, parts: 0, ...facts };
      const parts = partsOf(text);
      held = { id: `load-${++loads}`, parts };
      return { loadId: held.id, parts: parts.length, ...facts };
    },
    // A backup restored in parts, over what a test gives as the file's text (`import_backup_file`'s answer; none
    // is an empty file); an answer that is no text comes as a part that is no text.
    async begin_backup_import({ path }) {
      heldImport = null;
      const text = await settle(answers.import_backup_file ?? null, { path });
      heldImport = { id: `import-${++loads}`, parts: typeof text === "string" ? partsOf(text) : text === null ? [] : [text] };
      return { importId: heldImport.id, parts: heldImport.parts.length };
    },
    read_backup_import_part: ({ importId, index }) =>
      heldImport?.id === importId && index < heldImport.parts.length ? (heldImport.parts[index] as string) : fails(noHeldImportText),
    end_backup_import: ({ importId }) => {
      if (heldImport?.id !== importId) return fails(noHeldImportText);
      heldImport = null;
      return null;
    },
    read_workspace_load_part: ({ loadId, index }) =>
      held?.id === loadId && index < held.parts.length ? held.parts[index] : fails(noHeldLoadText),
    end_workspace_load: ({ loadId }) => {
      if (held?.id !== loadId) return fails(noHeldLoadText);
      held = null;
      return null;
    },
    // A backup export in parts answers with the path it was begun for.
    begin_backup_export: ({ path }) => ((exportPath = path), "export-1"),
    write_backup_export_part: null,
    commit_backup_export: () => exportPath,
  };
}

export function fakeHost(options: FakeHostOptions = {}): FakeHost {
  const desktop = options.desktop ?? true;
  const answers: Answers = { ...(desktop ? desktopDefaults : {}), ...options.answers };
  if (desktop) for (const [cmd, answer] of Object.entries(partedAnswers(answers))) (answers as Record<string, unknown>)[cmd] ??= answer;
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
