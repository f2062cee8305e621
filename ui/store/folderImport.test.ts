import { builtInPartyBDirectory, type Workspace } from "../model";
import type { ScannedDocument } from "../host";
import { fails, fakeHost, type FakeHostOptions } from "../test/fakeHost";
import { createAppStore, type AppStore } from "./appStore";
import { runFolderImport, type FolderImportOptions } from "./folderImport";

let stores: AppStore[] = [];
afterEach(() => {
  stores.forEach((s) => s.dispose());
  stores = [];
});

const options: FolderImportOptions = {
  desktopOnly: "Chỉ trên máy tính.",
  dialogTitle: "Chọn thư mục",
  noFiles: "Không có tệp.",
  done: (files, added) => `Đã quét ${files} tệp, thêm ${added}.`,
  target: (ws) => ws.partyAProfiles.find((p) => p.id === ws.defaultPartyAId) ?? ws.partyAProfiles[0],
};

const doc = (...paragraphs: string[]): ScannedDocument => ({ fileName: "x.docx", paragraphs });

/** A loaded store over the fake host, and a runner of the import that records the busy flag's changes. */
async function setUp(fakeOptions: FakeHostOptions = {}) {
  const fake = fakeHost({ dialogAnswer: "/home/an/Hồ sơ cũ", ...fakeOptions });
  const store = createAppStore(fake.host);
  stores.push(store);
  await store.start();
  const busy: boolean[] = [];
  const run = (opts: FolderImportOptions = options) =>
    runFolderImport(
      { host: fake.host, getWorkspace: () => store.getState().workspace, actions: store.actions, setBusy: (b) => busy.push(b) },
      opts,
    );
  const toasts = () => store.getState().toasts.map((t) => [t.tone, t.message]);
  return { fake, store, run, busy, toasts, ws: (): Workspace => store.getState().workspace };
}

describe("runFolderImport", () => {
  it("outside the desktop program only warns: no dialog, no scan", async () => {
    const { fake, run, busy, toasts, ws } = await setUp({ desktop: false });
    const before = ws();
    expect(await run()).toBeNull();
    expect(toasts()).toEqual([["warning", "Chỉ trên máy tính."]]);
    expect(fake.calls.filter((c) => c.cmd.startsWith("dialog:") || c.cmd === "scan_docx_folder")).toEqual([]);
    expect(busy).toEqual([]);
    expect(ws()).toBe(before);
  });

  it("a cancelled folder dialog ends silently without turning busy on", async () => {
    const { fake, run, busy, toasts } = await setUp({ dialogAnswer: null });
    expect(await run()).toBeNull();
    expect(fake.dialogs()).toEqual([{ cmd: "dialog:open", args: { title: "Chọn thư mục", directory: true, multiple: false } }]);
    expect(fake.argsOf("scan_docx_folder")).toEqual([]);
    expect([busy, toasts()]).toEqual([[], []]);
  });

  it("an empty reply warns and changes nothing, or is parsed like any other when the page gives no warning", async () => {
    const { fake, run, busy, toasts, ws } = await setUp({ answers: { scan_docx_folder: [] } });
    const before = ws();
    expect(await run()).toBeNull();
    expect(fake.argsOf("scan_docx_folder")).toEqual([{ dirPath: "/home/an/Hồ sơ cũ" }]);
    expect(toasts()).toEqual([["warning", "Không có tệp."]]);
    expect(ws()).toBe(before);
    expect(busy).toEqual([true, false]);

    const result = await run({ ...options, noFiles: undefined });
    expect(result).toEqual({ scan: { partyA: null, partyBList: [], scannedFilesCount: 0 }, added: 0 });
    expect(toasts().at(-1)).toEqual(["success", "Đã quét 0 tệp, thêm 0."]);
    expect(ws().partyBDirectory).toEqual(before.partyBDirectory);
  });

  it("a client without a name leaves every profile alone; the contractors are still merged and counted", async () => {
    const { run, toasts, ws } = await setUp({
      answers: {
        scan_docx_folder: [
          doc("Mã đơn vị: 77", "Email: moi@x.vn"),
          doc("Tên nhà thầu: Công ty Mới Một", "Mã số thuế: 0311"),
          doc("Không có gì"),
        ],
      },
    });
    const profiles = ws().partyAProfiles;
    const result = await run();
    expect(result?.scan.partyA).toMatchObject({ unitCode: "77", email: "moi@x.vn" });
    expect(ws().partyAProfiles).toBe(profiles);
    expect(ws().partyBDirectory.at(-1)).toMatchObject({ name: "Công ty Mới Một", taxCode: "0311" });
    expect(toasts()).toEqual([["success", "Đã quét 3 tệp, thêm 1."]]);
  });

  it("a named client is laid over the target profile; the count is of entries really appended", async () => {
    const known = builtInPartyBDirectory()[0];
    const { run, toasts, ws } = await setUp({
      answers: {
        scan_docx_folder: [
          doc("Tên Chủ đầu tư: Sở Văn hóa Tỉnh", "Địa chỉ: 9 Đường Mới", "Tên nhà thầu: " + known.name, "Mã số thuế: " + known.taxCode),
          doc("Tên nhà thầu: Công ty TNHH Hai Lúa", "Địa chỉ: 2 Phố B"),
        ],
      },
    });
    const before = ws();
    const target = before.partyAProfiles.find((p) => p.id === before.defaultPartyAId)!;
    const result = await run();
    expect(result?.added).toBe(1);
    expect(ws().partyAProfiles).toHaveLength(before.partyAProfiles.length);
    expect(ws().partyAProfiles.find((p) => p.id === target.id)).toEqual({
      ...target,
      name: "Sở Văn hóa Tỉnh",
      shortName: "Sở Văn hóa Tỉnh",
      address: "9 Đường Mới",
      defaultLocation: "Sở Văn hóa Tỉnh – 9 Đường Mới",
    });
    expect(ws().partyBDirectory).toHaveLength(before.partyBDirectory.length + 1);
    expect(toasts()).toEqual([["success", "Đã quét 2 tệp, thêm 1."]]);
  });

  it("reads the target from the workspace as it is when the scan is back", async () => {
    let release!: (docs: ScannedDocument[]) => void;
    const { store, run, ws } = await setUp({
      answers: { scan_docx_folder: () => new Promise<ScannedDocument[]>((resolve) => (release = resolve)) },
    });
    const running = run();
    await vi.waitFor(() => expect(release).toBeDefined());
    const current = ws().partyAProfiles[0];
    store.actions.upsertPartyA({ ...current, phone: "đổi trong lúc quét" });
    release([doc("Tên Chủ đầu tư: Sở Mới")]);
    await running;
    expect(ws().partyAProfiles[0]).toMatchObject({ name: "Sở Mới", phone: "đổi trong lúc quét" });
  });

  it.each([
    ["the folder scan", { answers: { scan_docx_folder: fails("Không thể đọc thư mục: Permission denied") } }, "Không thể đọc thư mục: Permission denied", [true, false]],
    ["the folder dialog", { dialogAnswer: () => Promise.reject(new Error("Hộp thoại lỗi")) }, "Hộp thoại lỗi", []],
  ])("a failure of %s becomes an error notification with its text, and busy goes off", async (_what, fakeOptions, text, busySeen) => {
    const { run, busy, toasts, ws } = await setUp(fakeOptions as FakeHostOptions);
    const before = ws();
    expect(await run()).toBeNull();
    expect(toasts()).toEqual([["error", text]]);
    expect(busy).toEqual(busySeen);
    expect(ws()).toBe(before);
  });
});
