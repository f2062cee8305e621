import * as bridge from "./bridge";
import type { QuenlarHost } from "./bridge";

interface Call {
  cmd: string;
  args: unknown;
}

function installFakeHost(reply: (cmd: string) => unknown = () => null) {
  const calls: Call[] = [];
  const dialogs: { kind: string; options: unknown }[] = [];
  let dialogAnswer: unknown = null;
  const listeners: { event: string; cb: (e: { event: string; payload: unknown }) => void; active: boolean }[] = [];
  const fake: QuenlarHost = {
    invoke: async (cmd, args) => {
      calls.push({ cmd, args });
      const r = reply(cmd);
      if (r instanceof Rejection) throw r.text;
      return r;
    },
    listen: async (event, cb) => {
      const entry = { event, cb, active: true };
      listeners.push(entry);
      return () => {
        entry.active = false;
      };
    },
    dialog: {
      open: async (options) => (dialogs.push({ kind: "open", options }), dialogAnswer),
      save: async (options) => (dialogs.push({ kind: "save", options }), dialogAnswer),
      message: async () => {},
    },
  };
  globalThis.__QUENLAR_HOST__ = fake;
  return {
    calls,
    dialogs,
    listeners,
    answerDialogsWith: (v: unknown) => {
      dialogAnswer = v;
    },
    emit: (event: string, payload: unknown) =>
      listeners.filter((l) => l.active && l.event === event).forEach((l) => l.cb({ event, payload })),
  };
}

class Rejection {
  constructor(readonly text: string) {}
}

afterEach(() => {
  delete globalThis.__QUENLAR_HOST__;
});

describe("host command wrappers", () => {
  const file = { fileName: "01_Hop_dong_12.docx", base64Data: "UEsDBA==" };
  const cases: [string, () => Promise<unknown>, string, Record<string, unknown>][] = [
    ["loadWorkspaceData", () => bridge.loadWorkspaceData(), "load_workspace_data", {}],
    ["saveWorkspaceData", () => bridge.saveWorkspaceData('{"a":1}'), "save_workspace_data", { json: '{"a":1}' }],
    ["getDataDir", () => bridge.getDataDir(), "get_data_dir", {}],
    ["detectWordAvailable", () => bridge.detectWordAvailable(), "detect_word_available", {}],
    ["getAppVersion", () => bridge.getAppVersion(), "get_app_version", {}],
    ["exportBackupFile", () => bridge.exportBackupFile("/tmp/b.json", "{}"), "export_backup_file", { path: "/tmp/b.json", json: "{}" }],
    ["importBackupFile", () => bridge.importBackupFile("/tmp/b.json"), "import_backup_file", { path: "/tmp/b.json" }],
    ["saveBinaryFile", () => bridge.saveBinaryFile("/x/a.docx", "QUJD"), "save_binary_file", { path: "/x/a.docx", base64Data: "QUJD" }],
    [
      "saveBundleFiles without folderName",
      () => bridge.saveBundleFiles({ dirPath: "/out", files: [file], alsoPdf: true, keepDocx: false }),
      "save_bundle_files",
      { dirPath: "/out", folderName: null, files: [file], alsoPdf: true, keepDocx: false },
    ],
    [
      "saveBundleFiles with folderName, extra file members dropped",
      () =>
        bridge.saveBundleFiles({
          dirPath: "/out",
          folderName: "HoSo_12",
          files: [{ ...file, extra: 1 } as typeof file],
          alsoPdf: false,
          keepDocx: true,
        }),
      "save_bundle_files",
      { dirPath: "/out", folderName: "HoSo_12", files: [file], alsoPdf: false, keepDocx: true },
    ],
    ["convertDocxToPdf", () => bridge.convertDocxToPdf("/a.docx", "/a.pdf"), "convert_docx_to_pdf", { docxPath: "/a.docx", pdfPath: "/a.pdf" }],
    ["openPathInExplorer", () => bridge.openPathInExplorer("/data"), "open_path_in_explorer", { path: "/data" }],
    ["readImageAsDataUrl", () => bridge.readImageAsDataUrl("/s.png"), "read_image_as_data_url", { path: "/s.png" }],
    ["scanDocxFolder", () => bridge.scanDocxFolder("/docs"), "scan_docx_folder", { dirPath: "/docs" }],
    ["listWindowsPrinters", () => bridge.listWindowsPrinters(), "list_windows_printers", {}],
    [
      "printDocxWithWord without printer and copies",
      () => bridge.printDocxWithWord({ base64Data: "QUJD", fileName: "a.docx" }),
      "print_docx_with_word",
      { base64Data: "QUJD", fileName: "a.docx", printerName: null, copies: 1 },
    ],
    [
      "printDocxWithWord with printer and copies",
      () => bridge.printDocxWithWord({ base64Data: "QUJD", fileName: "a.docx", printerName: "HP", copies: 0 }),
      "print_docx_with_word",
      { base64Data: "QUJD", fileName: "a.docx", printerName: "HP", copies: 0 },
    ],
    ["openDocxInWord", () => bridge.openDocxInWord("QUJD", "a.docx"), "open_docx_in_word", { base64Data: "QUJD", fileName: "a.docx" }],
    ["checkForUpdate absent address", () => bridge.checkForUpdate(), "check_for_update", { endpointUrl: null }],
    ["checkForUpdate blank address", () => bridge.checkForUpdate(" \t\u00a0 "), "check_for_update", { endpointUrl: null }],
    [
      "checkForUpdate padded address",
      () => bridge.checkForUpdate("  https://u.example/latest.json \n"),
      "check_for_update",
      { endpointUrl: "https://u.example/latest.json" },
    ],
    ["downloadAndInstallUpdate blank", () => bridge.downloadAndInstallUpdate("   "), "download_and_install_update", { endpointUrl: null }],
    [
      "downloadAndInstallUpdate padded",
      () => bridge.downloadAndInstallUpdate(" https://u.example/x/ "),
      "download_and_install_update",
      { endpointUrl: "https://u.example/x/" },
    ],
  ];

  it.each(cases)("%s sends exactly its argument object", async (_name, run, cmd, args) => {
    const host = installFakeHost();
    await run();
    expect(host.calls).toHaveLength(1);
    expect(host.calls[0].cmd).toBe(cmd);
    // toStrictEqual: a missing optional member would differ from a null one.
    expect(host.calls[0].args).toStrictEqual(args);
  });

  it("passes replies on and drops the replies of the commands that answer nothing", async () => {
    const replies: Record<string, unknown> = {
      load_workspace_data: "  {\"x\":1}\n",
      get_app_version: "9.9.9",
      detect_word_available: true,
      save_workspace_data: "ignored",
      open_path_in_explorer: "ignored",
      download_and_install_update: "ignored",
    };
    installFakeHost((cmd) => replies[cmd]);
    expect(await bridge.loadWorkspaceData()).toBe("  {\"x\":1}\n");
    expect(await bridge.getAppVersion()).toBe("9.9.9");
    expect(await bridge.detectWordAvailable()).toBe(true);
    expect(await bridge.saveWorkspaceData("{}")).toBeUndefined();
    expect(await bridge.openPathInExplorer("/d")).toBeUndefined();
    expect(await bridge.downloadAndInstallUpdate()).toBeUndefined();
  });

  it("fails with the host's error text unchanged, also for commands that answer nothing", async () => {
    const text = "Lỗi lưu dữ liệu: Permission denied (os error 13)";
    installFakeHost(() => new Rejection(text));
    await expect(bridge.saveWorkspaceData("{}")).rejects.toBe(text);
    await expect(bridge.openPathInExplorer("/d")).rejects.toBe(text);
    await expect(bridge.downloadAndInstallUpdate("https://u")).rejects.toBe(text);
    await expect(bridge.loadWorkspaceData()).rejects.toBe(text);
  });

  it("looks for the host on every call", async () => {
    expect(bridge.isDesktopHost()).toBe(false);
    expect(await bridge.getDataDir()).toBe("Trình duyệt cục bộ");
    const host = installFakeHost(() => "/home/u/.local/share/QuenlarStudio");
    expect(bridge.isDesktopHost()).toBe(true);
    expect(await bridge.getDataDir()).toBe("/home/u/.local/share/QuenlarStudio");
    delete globalThis.__QUENLAR_HOST__;
    expect(bridge.isDesktopHost()).toBe(false);
    expect(await bridge.getDataDir()).toBe("Trình duyệt cục bộ");
    expect(host.calls).toHaveLength(1);
  });

  it("without the host, host-only wrappers reject instead of throwing", async () => {
    const pending = [
      bridge.importBackupFile("/b.json"),
      bridge.convertDocxToPdf("/a.docx", "/a.pdf"),
      bridge.readImageAsDataUrl("/s.png"),
      bridge.scanDocxFolder("/d"),
      bridge.printDocxWithWord({ base64Data: "", fileName: "a.docx" }),
      bridge.openDocxInWord("", "a.docx"),
    ];
    for (const p of pending) await expect(p).rejects.toBeInstanceOf(Error);
  });
});

describe("keepUnreadableWorkspace", () => {
  it("writes a dated copy next to the workspace file through the backup command", async () => {
    vi.useFakeTimers({ now: new Date("2025-06-01T08:30:12.345Z") });
    try {
      const host = installFakeHost((cmd) => (cmd === "get_data_dir" ? "/home/an/.local/share/QuenlarStudio/" : "ignored"));
      await bridge.keepUnreadableWorkspace("{ broken");
      expect(host.calls).toStrictEqual([
        { cmd: "get_data_dir", args: {} },
        {
          cmd: "export_backup_file",
          args: { path: "/home/an/.local/share/QuenlarStudio/workspace.unreadable-20250601T083012Z.json", json: "{ broken" },
        },
      ]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("fails when the copy cannot be written", async () => {
    installFakeHost((cmd) => (cmd === "get_data_dir" ? "/d" : new Rejection("Lỗi xuất tệp sao lưu: disk full")));
    await expect(bridge.keepUnreadableWorkspace("x")).rejects.toBe("Lỗi xuất tệp sao lưu: disk full");
  });
});

describe("dialogs", () => {
  const filters = [{ name: "Hình ảnh", extensions: ["png", "jpg"] }];

  it("send the dialog options and give the chosen path", async () => {
    const host = installFakeHost();
    host.answerDialogsWith("/home/u/x.json");
    expect(await bridge.pickFolder("Chọn thư mục")).toBe("/home/u/x.json");
    expect(await bridge.pickFile("Chọn ảnh", filters)).toBe("/home/u/x.json");
    expect(await bridge.pickSavePath("Lưu", "QuenlarStudio_Backup.json", filters)).toBe("/home/u/x.json");
    expect(host.dialogs).toStrictEqual([
      { kind: "open", options: { title: "Chọn thư mục", directory: true, multiple: false } },
      { kind: "open", options: { title: "Chọn ảnh", directory: false, multiple: false, filters } },
      { kind: "save", options: { title: "Lưu", defaultPath: "QuenlarStudio_Backup.json", filters } },
    ]);
  });

  it.each([null, undefined, "", ["/a"], 7])("turn a result that is no path (%j) into null", async (answer) => {
    const host = installFakeHost();
    host.answerDialogsWith(answer);
    expect(await bridge.pickFolder("t")).toBeNull();
    expect(await bridge.pickFile("t", [])).toBeNull();
    expect(await bridge.pickSavePath("t", "a", [])).toBeNull();
  });

  it("answer null at once without the host", async () => {
    expect(await bridge.pickFolder("t")).toBeNull();
    expect(await bridge.pickFile("t", filters)).toBeNull();
    expect(await bridge.pickSavePath("t", "a.json", filters)).toBeNull();
  });
});

describe("update download progress", () => {
  it("hands each payload to the callback until unsubscribed", async () => {
    const host = installFakeHost();
    const seen: unknown[] = [];
    const stop = await bridge.onUpdateDownloadProgress((p) => seen.push(p));
    const p1 = { stage: "downloading", downloadedBytes: 10, totalBytes: 100, percent: 10 };
    host.emit("update-download-progress", p1);
    host.emit("other-event", { stage: "x" });
    expect(typeof stop).toBe("function");
    stop!();
    host.emit("update-download-progress", { stage: "installing" });
    expect(seen).toStrictEqual([p1]);
  });

  it("yields null without the host", async () => {
    expect(await bridge.onUpdateDownloadProgress(() => {})).toBeNull();
  });
});

describe("base64ToBytes", () => {
  const bytes = (...b: number[]) => new Uint8Array(b);
  it.each<[string, Uint8Array]>([
    ["QUJD", bytes(65, 66, 67)],
    ["QUI=", bytes(65, 66)],
    ["QUI", bytes(65, 66)],
    ["QQ", bytes(65)],
    ["", bytes()],
    [" QU\tJD\r\n", bytes(65, 66, 67)],
    ["+/8=", bytes(251, 255)],
    ["data:image/png;base64,iVBORw0KGgo=", bytes(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a)],
    [",QUJD", bytes(65, 66, 67)],
  ])("decodes %j", (text, expected) => {
    expect(bridge.base64ToBytes(text)).toStrictEqual(expected);
  });

  it.each([
    "Q", // one character over
    "QUJDR",
    "QU=JD", // padding inside
    "a-b_", // URL-safe alphabet
    "QU\vJD", // not ASCII white space
    "QUJ€",
    "data:a;base64,QUJD,QUJD", // everything after the first comma is the payload: a second comma is no Base64
  ])("refuses %j", (text) => {
    expect(() => bridge.base64ToBytes(text)).toThrow();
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
    expect(bridge.lastPathSegment(path)).toBe(name);
  });
});
