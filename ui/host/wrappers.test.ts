import { readFileSync } from "node:fs";
import * as w from "./wrappers";
import { pageTurn } from "./pageTurn";
import {
  chooseHost,
  lastPathSegment,
  TooLargeToSaveError,
  tooLargeToSaveBytes,
  tooLargeToSaveText,
  utf8BytesOfPieces,
  workspaceByteLimit,
  type Host,
} from ".";
import { fails, fakeHost, fakeLoadPartChars, noHeldImportText } from "../test/fakeHost";

// The page's turns, counted (they still happen).
vi.mock("./pageTurn", async (actual) => {
  const real = await actual<typeof import("./pageTurn")>();
  return { pageTurn: vi.fn(real.pageTurn) };
});

describe("host command wrappers", () => {
  const file = { fileName: "01_Hop_dong_12.docx", base64Data: "UEsDBA==" };
  const cases: [string, (h: Host) => Promise<unknown>, string, Record<string, unknown>][] = [
    ["loadWorkspaceData", (h) => w.loadWorkspaceData(h), "load_workspace_data", {}],
    ["saveWorkspaceData", (h) => w.saveWorkspaceData(h, '{"a":1}'), "save_workspace_data", { json: '{"a":1}' }],
    ["getDataDir", (h) => w.getDataDir(h), "get_data_dir", {}],
    ["detectWordAvailable", (h) => w.detectWordAvailable(h), "detect_word_available", {}],
    ["getAppVersion", (h) => w.getAppVersion(h), "get_app_version", {}],
    ["exportBackupFile", (h) => w.exportBackupFile(h, "/tmp/b.json", "{}"), "export_backup_file", { path: "/tmp/b.json", json: "{}" }],
    ["saveBinaryFile", (h) => w.saveBinaryFile(h, "/x/a.docx", "QUJD"), "save_binary_file", { path: "/x/a.docx", base64Data: "QUJD" }],
    [
      "saveBundleFiles without folderName",
      (h) => w.saveBundleFiles(h, { dirPath: "/out", files: [file], alsoPdf: true, keepDocx: false }),
      "save_bundle_files",
      { dirPath: "/out", folderName: null, files: [file], alsoPdf: true, keepDocx: false },
    ],
    [
      "saveBundleFiles with folderName, extra file members dropped",
      (h) =>
        w.saveBundleFiles(h, {
          dirPath: "/out",
          folderName: "HoSo_12",
          files: [{ ...file, extra: 1 } as typeof file],
          alsoPdf: false,
          keepDocx: true,
        }),
      "save_bundle_files",
      { dirPath: "/out", folderName: "HoSo_12", files: [file], alsoPdf: false, keepDocx: true },
    ],
    ["convertDocxToPdf", (h) => w.convertDocxToPdf(h, "/a.docx", "/a.pdf"), "convert_docx_to_pdf", { docxPath: "/a.docx", pdfPath: "/a.pdf" }],
    ["openPathInExplorer", (h) => w.openPathInExplorer(h, "/data"), "open_path_in_explorer", { path: "/data" }],
    ["readImageAsDataUrl", (h) => w.readImageAsDataUrl(h, "/s.png"), "read_image_as_data_url", { path: "/s.png" }],
    ["scanDocxFolder", (h) => w.scanDocxFolder(h, "/docs"), "scan_docx_folder", { dirPath: "/docs" }],
    ["listWindowsPrinters", (h) => w.listWindowsPrinters(h), "list_windows_printers", {}],
    [
      "printDocxWithWord without printer and copies",
      (h) => w.printDocxWithWord(h, { base64Data: "QUJD", fileName: "a.docx" }),
      "print_docx_with_word",
      { base64Data: "QUJD", fileName: "a.docx", printerName: null, copies: 1 },
    ],
    [
      "printDocxWithWord with printer and copies",
      (h) => w.printDocxWithWord(h, { base64Data: "QUJD", fileName: "a.docx", printerName: "HP", copies: 0 }),
      "print_docx_with_word",
      { base64Data: "QUJD", fileName: "a.docx", printerName: "HP", copies: 0 },
    ],
    ["openDocxInWord", (h) => w.openDocxInWord(h, "QUJD", "a.docx"), "open_docx_in_word", { base64Data: "QUJD", fileName: "a.docx" }],
    ["checkForUpdate absent address", (h) => w.checkForUpdate(h), "check_for_update", { endpointUrl: null }],
    ["checkForUpdate blank address", (h) => w.checkForUpdate(h, " \t\u00a0 "), "check_for_update", { endpointUrl: null }],
    [
      "checkForUpdate padded address",
      (h) => w.checkForUpdate(h, "  https://u.example/latest.json \n"),
      "check_for_update",
      { endpointUrl: "https://u.example/latest.json" },
    ],
    ["downloadAndInstallUpdate blank", (h) => w.downloadAndInstallUpdate(h, "   "), "download_and_install_update", { endpointUrl: null }],
    [
      "downloadAndInstallUpdate padded",
      (h) => w.downloadAndInstallUpdate(h, " https://u.example/x/ "),
      "download_and_install_update",
      { endpointUrl: "https://u.example/x/" },
    ],
  ];

  it.each(cases)("%s sends exactly its argument object", async (_name, run, cmd, args) => {
    const fake = fakeHost();
    await run(fake.host);
    expect(fake.calls).toHaveLength(1);
    expect(fake.calls[0].cmd).toBe(cmd);
    // toStrictEqual: a missing optional member would differ from a null one.
    expect(fake.calls[0].args).toStrictEqual(args);
  });

  it("passes replies on and drops the replies of the commands that answer nothing", async () => {
    const { host } = fakeHost({
      answers: {
        load_workspace_data: '  {"x":1}\n',
        get_app_version: "9.9.9",
        detect_word_available: true,
        save_workspace_data: "ignored" as never,
        open_path_in_explorer: "ignored" as never,
        download_and_install_update: "ignored" as never,
      },
    });
    expect(await w.loadWorkspaceData(host)).toBe('  {"x":1}\n');
    expect(await w.getAppVersion(host)).toBe("9.9.9");
    expect(await w.detectWordAvailable(host)).toBe(true);
    expect(await w.saveWorkspaceData(host, "{}")).toBeUndefined();
    expect(await w.openPathInExplorer(host, "/d")).toBeUndefined();
    expect(await w.downloadAndInstallUpdate(host)).toBeUndefined();
  });

  it("fails with the host's error text unchanged, also for commands that answer nothing", async () => {
    const text = "Lỗi lưu dữ liệu: Permission denied (os error 13)";
    const failing = fails(text);
    const { host } = fakeHost({
      answers: {
        save_workspace_data: failing,
        open_path_in_explorer: failing,
        download_and_install_update: failing,
        load_workspace_data: failing,
      },
    });
    await expect(w.saveWorkspaceData(host, "{}")).rejects.toBe(text);
    await expect(w.openPathInExplorer(host, "/d")).rejects.toBe(text);
    await expect(w.downloadAndInstallUpdate(host, "https://u")).rejects.toBe(text);
    await expect(w.loadWorkspaceData(host)).rejects.toBe(text);
  });

  it.each<[string, unknown, object]>([
    ["a plain text", '{"a":1}', { text: '{"a":1}', fromBackup: false, setAside: [], problem: "" }],
    ["nothing stored", null, { text: null, fromBackup: false, setAside: [], problem: "" }],
    [
      "the backup read in place of a file set aside",
      { json: "{}", fromBackup: true, setAside: ["/d/workspace.unreadable-1.json", 5], problem: "Lỗi" },
      { text: "{}", fromBackup: true, setAside: ["/d/workspace.unreadable-1.json"], problem: "Lỗi" },
    ],
    ["a reply of another shape", 42, { text: null, fromBackup: false, setAside: [], problem: "" }],
  ])("reads the stored workspace in one reply of the browser stand-in from %s", async (_n, reply, expected) => {
    const { host } = fakeHost({ desktop: false, answers: { load_workspace_data: reply as never } });
    expect(await w.loadStoredWorkspace(host)).toEqual(expected);
  });

  it("counts UTF-8 bytes against the save limit, which the host shares", () => {
    expect(utf8BytesOfPieces(["ab"])).toBe(2);
    expect(utf8BytesOfPieces(["ạ", "ạa"])).toBe(7); // 3 bytes each
    expect(utf8BytesOfPieces(["😀", "", "😀é"])).toBe(10); // a surrogate pair is 4 bytes
    expect(tooLargeToSaveText(257 * 1024 * 1024)).toBe(
      "Dữ liệu quá lớn để lưu (257 MiB, giới hạn 256 MiB — tệp lớn hơn sẽ không mở lại được); tệp đã lưu trước đó được giữ nguyên.",
    );
    expect(workspaceByteLimit).toBe(256 * 1024 * 1024);
  });

  it.each([
    ["the page's own refusal", new TooLargeToSaveError(300_000_000), 300_000_000],
    ["the host's words", tooLargeToSaveText(257 * 1024 * 1024), 257 * 1024 * 1024],
    ["the host's words in an error", new Error(tooLargeToSaveText(3 * 1024 * 1024)), 3 * 1024 * 1024],
    ["another failure", "Lỗi ghi tệp tạm: No space left on device", null],
    ["the words elsewhere in a text", `Lỗi: ${tooLargeToSaveText(1)}`, null],
  ])("tells a save refused for its size by %s", (_n, failure, bytes) => {
    expect(tooLargeToSaveBytes(failure)).toBe(bytes);
  });

  it("refuses a save over the limit before sending anything", async () => {
    const { host, calls } = fakeHost();
    // Four-byte characters: each surrogate pair is 2 units and 4 bytes, so half the limit in units is over it.
    const over = "😀".repeat(workspaceByteLimit / 4 / 2 + 1);
    const pieces = [over, over];
    const refused = await w.saveWorkspaceData(host, pieces).then(
      () => null,
      (e: unknown) => e,
    );
    expect(refused).toBeInstanceOf(TooLargeToSaveError);
    expect((refused as TooLargeToSaveError).bytes).toBe(2 * 4 * (workspaceByteLimit / 8 + 1));
    expect(calls).toEqual([]);
  });
});

describe("choosing the host", () => {
  afterEach(() => {
    delete globalThis.__QUENLAR_HOST__;
  });

  it("is the desktop host only when the host placed its object into the page, looked at once", async () => {
    expect(chooseHost().isDesktopHost()).toBe(false);
    const fake = fakeHost({ answers: { get_data_dir: "/home/u/.local/share/QuenlarStudio" } });
    globalThis.__QUENLAR_HOST__ = fake.bridge;
    const host = chooseHost();
    expect(host.isDesktopHost()).toBe(true);
    delete globalThis.__QUENLAR_HOST__;
    // Chosen once: the object going away later changes nothing for the host already chosen.
    expect(await w.getDataDir(host)).toBe("/home/u/.local/share/QuenlarStudio");
    expect(fake.calls).toEqual([{ cmd: "get_data_dir", args: {} }]);
  });

  it("in a plain browser reports the version of the host's build file", async () => {
    const cmake = readFileSync(new URL("../../CMakeLists.txt", import.meta.url), "utf8");
    const version = /project\([^)]*\bVERSION\s+([0-9.]+)/.exec(cmake)?.[1];
    expect(version).toMatch(/^\d+\.\d+\.\d+$/);
    expect(await w.getAppVersion(chooseHost())).toBe(version);
  });
});

describe("desktop host", () => {
  it("copies an unreadable workspace next to the workspace file through the backup command", async () => {
    vi.useFakeTimers({ now: new Date("2025-06-01T08:30:12.345Z") });
    try {
      const fake = fakeHost({ answers: { get_data_dir: "/home/an/.local/share/QuenlarStudio/" } });
      const kept = await fake.host.keepUnreadableWorkspace("{ broken");
      const path = "/home/an/.local/share/QuenlarStudio/workspace.unreadable-20250601T083012Z.json";
      expect(kept).toBe(path);
      expect(fake.calls).toStrictEqual([
        { cmd: "get_data_dir", args: {} },
        { cmd: "export_backup_file", args: { path, json: "{ broken" } },
      ]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("fails to keep the copy when it cannot be written", async () => {
    const { host } = fakeHost({ answers: { export_backup_file: fails("Lỗi xuất tệp sao lưu: disk full") } });
    await expect(host.keepUnreadableWorkspace("x")).rejects.toBe("Lỗi xuất tệp sao lưu: disk full");
  });

  const filters = [{ name: "Hình ảnh", extensions: ["png", "jpg"] }];

  it("sends the dialog options and gives the chosen path", async () => {
    const fake = fakeHost({ dialogAnswer: "/home/u/x.json" });
    expect(await fake.host.pickFolder("Chọn thư mục")).toBe("/home/u/x.json");
    expect(await fake.host.pickFile("Chọn ảnh", filters)).toBe("/home/u/x.json");
    expect(await fake.host.pickSavePath("Lưu", "QuenlarStudio_Backup.json", filters)).toBe("/home/u/x.json");
    expect(fake.dialogs()).toStrictEqual([
      { cmd: "dialog:open", args: { title: "Chọn thư mục", directory: true, multiple: false } },
      { cmd: "dialog:open", args: { title: "Chọn ảnh", directory: false, multiple: false, filters } },
      { cmd: "dialog:save", args: { title: "Lưu", defaultPath: "QuenlarStudio_Backup.json", filters } },
    ]);
  });

  it.each([null, undefined, "", ["/a"], 7])("turns a dialog result that is no path (%j) into null", async (answer) => {
    const fake = fakeHost();
    fake.answerDialogsWith(answer);
    expect(await fake.host.pickFolder("t")).toBeNull();
    expect(await fake.host.pickFile("t", [])).toBeNull();
    expect(await fake.host.pickSavePath("t", "a", [])).toBeNull();
  });

  it("hands each update progress payload to the callback until unsubscribed", async () => {
    const fake = fakeHost();
    const seen: unknown[] = [];
    const stop = await w.onUpdateDownloadProgress(fake.host, (p) => seen.push(p));
    const p1 = { stage: "downloading" as const, downloadedBytes: 10, totalBytes: 100, percent: 10 };
    fake.emit("update-download-progress", p1);
    (fake.emit as (e: string, p: unknown) => void)("other-event", { stage: "x" });
    expect(typeof stop).toBe("function");
    stop!();
    fake.emit("update-download-progress", { stage: "installing", downloadedBytes: 100, totalBytes: 100, percent: 100 });
    expect(seen).toStrictEqual([p1]);
  });

  it("hands the flush to the host's close hook when it has one", async () => {
    const withHook = fakeHost();
    const flush = async () => {};
    expect(withHook.host.onBeforeClose(flush)).toBe(true);
    expect(withHook.closeHook()).toBe(flush);
    expect(fakeHost({ closeHook: false }).host.onBeforeClose(flush)).toBe(false);
  });
});

describe("browser stand-in", () => {
  const text = async (blob: Blob) => Buffer.from(await blob.arrayBuffer()).toString("latin1");

  it("keeps the workspace in browser storage under its key, and an unreadable one under a dated second key", async () => {
    vi.useFakeTimers({ now: new Date("2025-06-01T08:30:12.345Z") });
    try {
      const fake = fakeHost({ desktop: false });
      const { host, storage } = fake;
      expect(await w.loadWorkspaceData(host)).toBeNull();
      await w.saveWorkspaceData(host, '{"tên":"Sở"}');
      expect(storage.getItem("quenlar_studio_workspace_v1")).toBe('{"tên":"Sở"}');
      expect(await w.loadWorkspaceData(host)).toBe('{"tên":"Sở"}');
      const key = await host.keepUnreadableWorkspace("{ broken");
      expect(key).toBe("quenlar_studio_workspace_v1.workspace.unreadable-20250601T083012Z.json");
      expect(storage.getItem(key)).toBe("{ broken");
      expect(await w.loadWorkspaceData(host)).toBe('{"tên":"Sở"}');
    } finally {
      vi.useRealTimers();
    }
  });

  it("rejects a save that does not fit and keeps the stored text", async () => {
    const { host, storage } = fakeHost({ desktop: false, storageQuota: 10 });
    await w.saveWorkspaceData(host, "old");
    await expect(w.saveWorkspaceData(host, "x".repeat(11))).rejects.toThrow();
    expect(storage.getItem("quenlar_studio_workspace_v1")).toBe("old");
  });

  it("gives fixed answers, and fails at once for what needs the desktop program", async () => {
    const { host } = fakeHost({ desktop: false });
    expect(host.isDesktopHost()).toBe(false);
    expect(await w.getDataDir(host)).toBe("Trình duyệt cục bộ");
    expect(await w.detectWordAvailable(host)).toBe(false);
    expect(await w.getAppVersion(host)).toBe("1.3.0");
    expect(await w.listWindowsPrinters(host)).toEqual([]);
    expect(await w.checkForUpdate(host, "https://u.example/latest.json")).toStrictEqual({ available: false, currentVersion: "1.3.0" });
    expect(await w.downloadAndInstallUpdate(host, "https://u.example/latest.json")).toBeUndefined();
    expect(await w.openPathInExplorer(host, "/data")).toBeUndefined();
    expect(await w.onUpdateDownloadProgress(host, () => {})).toBeNull();
    expect(await host.pickFolder("t")).toBeNull();
    expect(await host.pickFile("t", [])).toBeNull();
    expect(await host.pickSavePath("t", "a.json", [])).toBeNull();
    expect(host.onBeforeClose(async () => {})).toBe(false);
    for (const run of [
      () => w.importBackupFile(host, "/b.json"),
      () => w.convertDocxToPdf(host, "/a.docx", "/a.pdf"),
      () => w.readImageAsDataUrl(host, "/s.png"),
      () => w.scanDocxFolder(host, "/d"),
      () => w.printDocxWithWord(host, { base64Data: "", fileName: "a.docx" }),
      () => w.openDocxInWord(host, "", "a.docx"),
    ]) {
      await expect(run()).rejects.toBeInstanceOf(Error);
    }
  });

  it("offers single files as downloads under the last segment of the path or the fixed name", async () => {
    const fake = fakeHost({ desktop: false });
    const { host } = fake;
    expect(await w.saveBinaryFile(host, "C:\\Ho so\\01_Hop_dong_12.docx", "UEsDBA==")).toBe("C:\\Ho so\\01_Hop_dong_12.docx");
    await w.saveBinaryFile(host, "/home/an/out/", "QUJD");
    await w.exportBackupFile(host, "C:\\Users\\An\\Desktop\\QuenlarStudio_Backup_2025-06-01.json", '{"a":1}');
    await w.exportBackupFile(host, "/tmp/", "{}");
    expect(fake.downloads.map((d) => [d.name, d.blob.type])).toEqual([
      ["01_Hop_dong_12.docx", ""],
      ["document.docx", ""],
      ["QuenlarStudio_Backup_2025-06-01.json", "application/json"],
      ["quenlar-backup.json", "application/json"],
    ]);
    expect(await text(fake.downloads[0].blob)).toBe("PK\x03\x04");
    expect(await text(fake.downloads[2].blob)).toBe('{"a":1}');
  });

  it("downloads a set in list order and replies with the names; a file that cannot be decoded starts none", async () => {
    const fake = fakeHost({ desktop: false });
    const files = [
      { fileName: "01_Hop_dong_12.docx", base64Data: "QUFB" },
      { fileName: "02_Bien_ban_nghiem_thu_12.docx", base64Data: "QkJC" },
      { fileName: "03_Bien_ban_thanh_ly_12.docx", base64Data: "Q0ND" },
    ];
    const reply = await w.saveBundleFiles(fake.host, { dirPath: "C:\\out", folderName: "HoSo_12", files, alsoPdf: true, keepDocx: false });
    expect(reply).toStrictEqual({ outputDir: "Downloads", docxPaths: files.map((f) => f.fileName), pdfPaths: [], pdfWarnings: [] });
    expect(fake.downloads.map((d) => d.name)).toEqual(files.map((f) => f.fileName));
    expect(await Promise.all(fake.downloads.map((d) => text(d.blob)))).toEqual(["AAA", "BBB", "CCC"]);
    const bad = [files[0], { fileName: "b.docx", base64Data: "not base64!" }];
    await expect(w.saveBundleFiles(fake.host, { dirPath: "x", files: bad, alsoPdf: false, keepDocx: false })).rejects.toThrow();
    expect(fake.downloads).toHaveLength(3);
  });
});

describe("lastPathSegment", () => {
  it.each([
    ["C:\\Users\\An\\Desktop\\QuenlarStudio_Backup_2025-01-02.json", "QuenlarStudio_Backup_2025-01-02.json"],
    ["/home/an/out/a.docx", "a.docx"],
    ["dir/sub\\x.docx", "x.docx"],
    ["a.docx", "a.docx"],
    ["/home/an/out/", ""],
    ["C:\\out\\", ""],
  ])("%s gives %j", (path, name) => {
    expect(lastPathSegment(path)).toBe(name);
  });
});

describe("a large workspace text", () => {
  const part = w.savePartChars;

  it("goes to the desktop host in parts, in order, each answered before the next, then is put in place", async () => {
    const { host, calls, argsOf } = fakeHost();
    // A surrogate pair at the first part's end stays whole: that part is one unit shorter.
    const text = "a".repeat(part - 1) + "😀" + "ệ".repeat(part) + "z";
    await w.saveWorkspaceData(host, text);
    expect(calls.map((c) => c.cmd)).toEqual([
      "begin_workspace_save",
      "write_workspace_save_part",
      "write_workspace_save_part",
      "write_workspace_save_part",
      "commit_workspace_save",
    ]);
    const parts = argsOf("write_workspace_save_part");
    expect(parts.map((p) => [p.saveId, p.index, p.text.length])).toEqual([
      ["save-1", 0, part - 1],
      ["save-1", 1, part],
      ["save-1", 2, 3],
    ]);
    expect(parts.map((p) => p.text).join("")).toBe(text);
    expect(argsOf("commit_workspace_save")).toEqual([{ saveId: "save-1", parts: 3 }]);
  });

  it("gives the page a turn before each part after the first, also when the host answers at once", async () => {
    const turnsBefore: number[] = [];
    const turns = vi.mocked(pageTurn);
    turns.mockClear();
    const { host } = fakeHost({ answers: { write_workspace_save_part: () => (turnsBefore.push(turns.mock.calls.length), null) } });
    await w.saveWorkspaceData(host, "y".repeat(3 * part));
    expect(turnsBefore).toEqual([0, 1, 2]);
    await Promise.all(turns.mock.results.map((r) => r.value));
  });

  it("takes the text as pieces: each sent as it is, one longer than a part cut into parts", async () => {
    const { host, argsOf } = fakeHost();
    const pieces = ["{\n  ", "b".repeat(part + 2), "c".repeat(part - 5), "\n}"];
    await w.saveWorkspaceData(host, pieces);
    expect(argsOf("write_workspace_save_part").map((p) => [p.index, p.text.length])).toEqual([
      [0, 4],
      [1, part],
      [2, 2],
      [3, part - 5],
      [4, 2],
    ]);
    expect(argsOf("write_workspace_save_part").map((p) => p.text).join("")).toBe(pieces.join(""));
    expect(argsOf("commit_workspace_save")).toEqual([{ saveId: "save-1", parts: 5 }]);
  });

  it.each<[string, boolean, number]>([
    ["a text of one part", true, part],
    ["any text in a plain browser", false, part + 1],
  ])("%s goes as one command", async (_, desktop, length) => {
    const { host, calls } = fakeHost({ desktop });
    await w.saveWorkspaceData(host, "x".repeat(length));
    expect(calls.filter((c) => c.cmd.includes("workspace")).map((c) => c.cmd)).toEqual(["save_workspace_data"]);
  });

  it.each<[string, "begin_workspace_save" | "write_workspace_save_part" | "commit_workspace_save", string[]]>([
    ["the begin", "begin_workspace_save", ["begin_workspace_save"]],
    ["a part", "write_workspace_save_part", ["begin_workspace_save", "write_workspace_save_part"]],
    ["the commit", "commit_workspace_save", ["begin_workspace_save", "write_workspace_save_part", "write_workspace_save_part", "commit_workspace_save"]],
  ])("a failure of %s fails the save with the host's text and sends nothing after it", async (_, cmd, sent) => {
    const text = "Lỗi ghi tệp tạm: No space left on device";
    const { host, calls } = fakeHost({ answers: { [cmd]: fails(text) } });
    await expect(w.saveWorkspaceData(host, "x".repeat(part + 1))).rejects.toBe(text);
    expect(calls.map((c) => c.cmd)).toEqual(sent);
  });
});

describe("a stored workspace loaded in parts", () => {
  const begun = { loadId: "load-7", parts: 4, fromBackup: true, setAside: ["/d/workspace.unreadable-1.json"], problem: "Lỗi đọc dữ liệu chính: x" };
  // Parts as the host cuts them (between characters), and one edge between the halves of a surrogate pair, which
  // joined make the character again.
  const parts = ['{"tên": "Hợp ', "đồng 😀", "\ud83d", '\ude00"}'];

  it("asks the desktop host for the parts a few at a time, joins them in order and lets the host's text go", async () => {
    const asked: number[] = [];
    const answers: ((text: string) => void)[] = [];
    const { host, calls } = fakeHost({
      answers: {
        begin_workspace_load: begun,
        read_workspace_load_part: ({ index }) => (asked.push(index), new Promise<string>((resolve) => (answers[index] = resolve))),
      },
    });
    const loading = w.loadStoredWorkspace(host);
    await vi.waitFor(() => expect(asked).toEqual([0, 1]));
    // Answers may come in any order; the next part is asked for as one comes.
    answers[1](parts[1]);
    await vi.waitFor(() => expect(asked).toEqual([0, 1, 2]));
    answers[0](parts[0]);
    answers[2](parts[2]);
    await vi.waitFor(() => expect(asked).toEqual([0, 1, 2, 3]));
    answers[3](parts[3]);
    expect(await loading).toEqual({ text: '{"tên": "Hợp đồng 😀😀"}', fromBackup: true, setAside: begun.setAside, problem: begun.problem });
    expect(calls.filter((c) => c.cmd.includes("load_part")).map((c) => c.args)).toEqual([0, 1, 2, 3].map((index) => ({ loadId: "load-7", index })));
    expect(calls.at(-1)).toEqual({ cmd: "end_workspace_load", args: { loadId: "load-7" } });
    expect(w.loadPartsInFlight).toBe(2);
  });

  it("gives nothing stored, with what loading found, when the host holds no text", async () => {
    const { host, calls } = fakeHost({ answers: { begin_workspace_load: { ...begun, loadId: null, parts: 0 } } });
    expect(await w.loadStoredWorkspace(host)).toEqual({ text: null, fromBackup: true, setAside: begun.setAside, problem: begun.problem });
    expect(calls.map((c) => c.cmd)).toEqual(["begin_workspace_load"]);
  });

  it.each<[string, Record<string, unknown>, string, boolean]>([
    ["the begin fails", { begin_workspace_load: fails("Lỗi đọc dữ liệu chính: Permission denied") }, "Lỗi đọc dữ liệu chính: Permission denied", false],
    [
      "a part fails",
      { read_workspace_load_part: ({ index }: { index: number }) => (index === 2 ? fails("Lỗi đọc dữ liệu chính: lượt đọc theo phần này không còn mở") : parts[index]) },
      "Lỗi đọc dữ liệu chính: lượt đọc theo phần này không còn mở",
      true,
    ],
    ["a part is no text", { read_workspace_load_part: ({ index }: { index: number }) => (index === 3 ? null : parts[index]) }, "Lỗi đọc dữ liệu chính: phần 3 không phải văn bản", true],
    ["the parts are not counted", { begin_workspace_load: { ...begun, parts: "4" } }, "Lỗi đọc dữ liệu chính: số phần không hợp lệ (4)", true],
  ])("when %s, the load fails with that text, never with a text cut short", async (_n, answers, text, ended) => {
    const { host, calls } = fakeHost({
      answers: { begin_workspace_load: begun, read_workspace_load_part: ({ index }: { index: number }) => parts[index], ...answers } as never,
    });
    await expect(w.loadStoredWorkspace(host)).rejects.toSatisfy((e) => (e instanceof Error ? e.message : e) === text);
    expect(calls.some((c) => c.cmd === "end_workspace_load")).toBe(ended);
    // No part is asked for after the failure was known.
    const reads = calls.filter((c) => c.cmd === "read_workspace_load_part").map((c) => (c.args as { index: number }).index);
    expect(reads.length).toBeLessThanOrEqual(4);
    expect(new Set(reads).size).toBe(reads.length);
  });

  it.each<[string, Record<string, unknown>, string | null]>([
    ["a text of several parts", {}, null],
    ["the begin fails", { begin_backup_import: fails("Lỗi đọc tệp sao lưu: Permission denied") }, "Lỗi đọc tệp sao lưu: Permission denied"],
    ["the begin holds no text", { begin_backup_import: { parts: 4 } }, "Lỗi đọc tệp sao lưu: chương trình không giữ văn bản của tệp"],
    ["the begin is no record", { begin_backup_import: "import-1" }, "Lỗi đọc tệp sao lưu: chương trình không giữ văn bản của tệp"],
    ["the parts are not counted", { begin_backup_import: { importId: "import-1", parts: -1 } }, "Lỗi đọc tệp sao lưu: số phần không hợp lệ (-1)"],
    [
      "the held text is gone",
      { read_backup_import_part: ({ index }: { index: number }) => (index === 1 ? fails(noHeldImportText) : parts[index]) },
      noHeldImportText,
    ],
    ["a part is no text", { read_backup_import_part: ({ index }: { index: number }) => (index === 2 ? 7 : parts[index]) }, "Lỗi đọc tệp sao lưu: phần 2 không phải văn bản"],
  ])("a backup restored in parts: %s", async (_n, answers, failure) => {
    const { host, calls } = fakeHost({
      answers: {
        begin_backup_import: { importId: "import-1", parts: 4 },
        read_backup_import_part: ({ index }: { index: number }) => parts[index],
        ...answers,
      } as never,
    });
    const reading = w.importBackupFile(host, "/b.json");
    if (failure === null) expect(await reading).toBe('{"tên": "Hợp đồng 😀😀"}');
    else await expect(reading).rejects.toSatisfy((e) => (e instanceof Error ? e.message : e) === failure);
    expect(calls[0]).toEqual({ cmd: "begin_backup_import", args: { path: "/b.json" } });
    // A held text is let go whatever came of the read.
    const held = calls.some((c) => c.cmd === "read_backup_import_part") || failure?.includes("số phần");
    expect(calls.at(-1)).toEqual(held ? { cmd: "end_backup_import", args: { importId: "import-1" } } : calls[0]);
  });

  it("restores through the fake desktop host's held text, empty files included", async () => {
    const text = "x".repeat(fakeLoadPartChars) + "ệ😀";
    for (const stored of [text, ""]) {
      const { host } = fakeHost({ answers: { import_backup_file: stored } });
      expect(await w.importBackupFile(host, "/b.json")).toBe(stored);
    }
  });

  it("takes the whole reply of the browser stand-in", async () => {
    const { host, calls } = fakeHost({ desktop: false });
    host.invoke("save_workspace_data", { json: '{"a":1}' });
    expect(await w.loadStoredWorkspace(host)).toEqual({ text: '{"a":1}', fromBackup: false, setAside: [], problem: "" });
    expect(calls.map((c) => c.cmd)).toEqual(["save_workspace_data", "load_workspace_data"]);
  });
});

describe("a large backup export", () => {
  const part = w.savePartChars;

  it("goes to the desktop host in parts, written at the chosen path on the commit, which gives the path", async () => {
    const { host, calls, argsOf } = fakeHost();
    const pieces = ['{\n  "contracts": [', "ệ".repeat(part + 1), "]\n}"];
    expect(await w.exportBackupFile(host, "/home/an/sao-luu.json", pieces)).toBe("/home/an/sao-luu.json");
    expect(calls.map((c) => c.cmd)).toEqual([
      "begin_backup_export",
      "write_backup_export_part",
      "write_backup_export_part",
      "write_backup_export_part",
      "write_backup_export_part",
      "commit_backup_export",
    ]);
    expect(argsOf("begin_backup_export")).toEqual([{ path: "/home/an/sao-luu.json" }]);
    expect(argsOf("write_backup_export_part").map((p) => [p.exportId, p.index, p.text.length])).toEqual([
      ["export-1", 0, 18],
      ["export-1", 1, part],
      ["export-1", 2, 1],
      ["export-1", 3, 3],
    ]);
    expect(argsOf("write_backup_export_part").map((p) => p.text).join("")).toBe(pieces.join(""));
    expect(argsOf("commit_backup_export")).toEqual([{ exportId: "export-1", parts: 4 }]);
  });

  it.each<[string, boolean, number]>([
    ["a text of one part", true, part],
    ["any text in a plain browser", false, part + 1],
  ])("%s goes as one command", async (_, desktop, length) => {
    const { host, argsOf, downloads } = fakeHost({ desktop });
    await w.exportBackupFile(host, "/x/b.json", ["{", "x".repeat(length - 2), "}"]);
    expect(argsOf("export_backup_file").map((a) => a.json.length)).toEqual([length]);
    expect(argsOf("begin_backup_export")).toEqual([]);
    expect(downloads).toHaveLength(desktop ? 0 : 1);
  });

  it.each<[string, "begin_backup_export" | "write_backup_export_part" | "commit_backup_export", string[]]>([
    ["the begin", "begin_backup_export", ["begin_backup_export"]],
    ["a part", "write_backup_export_part", ["begin_backup_export", "write_backup_export_part"]],
    ["the commit", "commit_backup_export", ["begin_backup_export", "write_backup_export_part", "write_backup_export_part", "commit_backup_export"]],
  ])("a failure of %s fails the export with the host's text and sends nothing after it", async (_, cmd, sent) => {
    const text = "Lỗi xuất tệp sao lưu: No space left on device";
    const { host, calls } = fakeHost({ answers: { [cmd]: fails(text) } });
    await expect(w.exportBackupFile(host, "/x/b.json", "x".repeat(part + 1))).rejects.toBe(text);
    expect(calls.map((c) => c.cmd)).toEqual(sent);
  });

  it("also carries a large unreadable text that the desktop host keeps aside", async () => {
    const { host, argsOf } = fakeHost();
    const raw = "{ broken " + "x".repeat(part);
    const kept = await host.keepUnreadableWorkspace(raw);
    expect(kept).toMatch(/^\/home\/an\/\.local\/share\/QuenlarStudio\/workspace\.unreadable-\d{8}T\d{6}Z\.json$/);
    expect(argsOf("begin_backup_export")).toEqual([{ path: kept }]);
    expect(argsOf("write_backup_export_part").map((p) => p.text).join("")).toBe(raw);
  });
});
