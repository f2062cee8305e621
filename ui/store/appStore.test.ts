import { builtInPartyBDirectory, defaultWorkspace, newContract, type Contract, type PartyBProfile, type Workspace } from "../model";
import type { Answers, FakeHostOptions } from "../test/fakeHost";
import { fails, fakeHost } from "../test/fakeHost";
import { browserAppVersion, savePartChars, tooLargeToSaveText } from "../host";
import { createAppStore, type AppStore } from "./appStore";

interface Deferred<T> {
  promise: Promise<T>;
  resolve: (v: T) => void;
  reject: (e: unknown) => void;
}
function deferred<T>(): Deferred<T> {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** The shared fake host, answering at once unless a test says otherwise; records every write. */
function fakeBridge(answers: Answers = {}, options: FakeHostOptions = {}) {
  const writes: string[] = [];
  const fake = fakeHost({
    ...options,
    answers: {
      save_workspace_data: ({ json }) => {
        writes.push(json);
        return null;
      },
      ...answers,
    },
  });
  return { fake, host: fake.host, writes };
}

function deepFreeze<T>(value: T): T {
  if (value && typeof value === "object" && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const v of Object.values(value)) deepFreeze(v);
  }
  return value;
}

let stores: AppStore[] = [];
let consoleError: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  vi.useFakeTimers({ now: new Date("2025-06-01T08:00:00.000Z") });
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  stores.forEach((s) => s.dispose());
  stores = [];
  vi.useRealTimers();
  consoleError.mockRestore();
});

/** A store that has finished loading (nothing stored) and written its first save. */
async function loadedStore(answers: Answers = {}, options: FakeHostOptions = {}) {
  const made = fakeBridge(answers, options);
  const store = createAppStore(made.host);
  stores.push(store);
  await store.start();
  await vi.advanceTimersByTimeAsync(350);
  made.writes.length = 0;
  // Every operation must build new records instead of changing the old ones.
  deepFreeze(store.getState().workspace);
  return { store, ...made, s: () => store.getState(), a: store.actions };
}

describe("start-up load", () => {
  it("first start: default workspace, loaded, written once 350 ms after loading ends", async () => {
    const { host, writes } = fakeBridge();
    const store = createAppStore(host);
    stores.push(store);
    expect(store.getState().loaded).toBe(false);
    await store.start();
    expect(store.getState()).toMatchObject({ loaded: true, wordAvailable: true, savingState: "saving" });
    await vi.advanceTimersByTimeAsync(349);
    expect(writes).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(writes).toHaveLength(1);
    expect(writes[0]).toBe(JSON.stringify(store.getState().workspace, null, 2));
    expect(writes[0]).toMatch(/^\{\n {2}"schemaVersion": 2,\n {2}"theme": "light",/);
    expect(store.getState().savingState).toBe("saved");
    await vi.advanceTimersByTimeAsync(5000);
    expect(writes).toHaveLength(1);
  });

  it("asks for the three answers at once and stays loading until all have come", async () => {
    const load = deferred<string | null>();
    const word = deferred<boolean>();
    const version = deferred<string>();
    const { host, fake } = fakeBridge({
      load_workspace_data: () => load.promise,
      detect_word_available: () => word.promise,
      get_app_version: () => version.promise,
    });
    const store = createAppStore(host);
    stores.push(store);
    const started = store.start();
    expect(fake.calls.map((c) => c.cmd)).toEqual(["begin_workspace_load", "detect_word_available", "get_app_version"]);
    load.resolve(null);
    version.resolve("1.4.2");
    await vi.advanceTimersByTimeAsync(0);
    expect(store.getState().loaded).toBe(false);
    word.resolve(true);
    await started;
    expect(store.getState()).toMatchObject({ loaded: true, wordAvailable: true, appVersion: "1.4.2" });
  });

  it("takes failed Word and version requests as no Word and the version the page was built with", async () => {
    const { store, s } = await loadedStore({
      detect_word_available: fails("x"),
      get_app_version: fails(new Error("y")),
    });
    expect(store.getState().loaded).toBe(true);
    expect(s()).toMatchObject({ wordAvailable: false, appVersion: browserAppVersion, savingState: "saved" });
  });

  it("converts a stored older text and writes it back in the current format without a user change", async () => {
    const stored = JSON.stringify({ theme: "dark", partyBDirectory: [], contracts: [{ id: "hd_1", contractNumber: "5/HĐKT" }] });
    const { host, writes } = fakeBridge({ load_workspace_data: stored });
    const store = createAppStore(host);
    stores.push(store);
    await store.start();
    expect(store.getState().workspace).toMatchObject({ schemaVersion: 2, theme: "dark" });
    expect(store.getState().workspace.partyBDirectory).toHaveLength(9);
    await vi.advanceTimersByTimeAsync(350);
    expect(writes).toHaveLength(1);
    expect(JSON.parse(writes[0])).toMatchObject({ schemaVersion: 2, theme: "dark", contracts: [{ id: "hd_1" }] });
  });

  it("copies an unreadable stored text aside before the first save may overwrite it", async () => {
    const copy = deferred<string>();
    const { host, fake, writes } = fakeBridge({
      load_workspace_data: "{ broken",
      export_backup_file: () => copy.promise,
    });
    const store = createAppStore(host);
    stores.push(store);
    const started = store.start();
    await vi.advanceTimersByTimeAsync(2000);
    expect(fake.argsOf("export_backup_file").map((a) => a.json)).toEqual(["{ broken"]);
    expect(store.getState().loaded).toBe(false);
    expect(writes).toHaveLength(0);
    copy.resolve("/data/workspace.unreadable-x.json");
    await started;
    expect(consoleError).toHaveBeenCalledWith("Failed loading workspace:", expect.stringContaining("not JSON"));
    expect(store.getState().workspace.contracts).toEqual([]);
    expect(store.getState().toasts.map((t) => [t.tone, t.message])).toEqual([
      [
        "warning",
        "Không đọc được dữ liệu đã lưu nên chương trình bắt đầu với dữ liệu trống; bản gốc đã được giữ lại tại: " +
          "/data/workspace.unreadable-x.json",
      ],
    ]);
    await vi.advanceTimersByTimeAsync(350);
    expect(writes).toHaveLength(1);
  });

  it.each([
    [
      "the unreadable text cannot be copied aside",
      { load_workspace_data: "[1,2]", export_backup_file: fails("Lỗi xuất tệp sao lưu: disk full") },
      "Lỗi xuất tệp sao lưu: disk full",
    ],
    [
      "the load request fails",
      { load_workspace_data: fails("Lỗi đọc dữ liệu chính: invalid UTF-8") },
      "Lỗi đọc dữ liệu chính: invalid UTF-8",
    ],
    [
      "a part of the stored text cannot be read",
      {
        load_workspace_data: JSON.stringify({ ...defaultWorkspace(), theme: "dark" }),
        read_workspace_load_part: fails("Lỗi đọc dữ liệu chính: lượt đọc theo phần này không còn mở"),
      },
      "Lỗi đọc dữ liệu chính: lượt đọc theo phần này không còn mở",
    ],
    [
      "the host holds a text of no parts",
      { begin_workspace_load: { loadId: "load-1", parts: 0, fromBackup: false, setAside: [], problem: "" } },
      "Lỗi đọc dữ liệu chính: số phần không hợp lệ (0)",
    ],
  ] as [string, Answers, string][])("when %s, autosave stays off for the run with a lasting notice of why and where", async (_n, answers, text) => {
    const { host, writes } = fakeBridge(answers);
    const store = createAppStore(host);
    stores.push(store);
    await store.start();
    expect(store.getState().loaded).toBe(true);
    expect(store.getState().savingState).toBe("error");
    expect(store.getState().autosaveOff).toEqual({ reason: text, dataDir: "/home/an/.local/share/QuenlarStudio" });
    store.actions.toggleTheme();
    store.actions.createContract("design");
    await vi.advanceTimersByTimeAsync(5000);
    await store.flush();
    expect(writes).toHaveLength(0);
    expect(store.getState().savingState).toBe("error");
    expect(store.getState().autosaveOff).not.toBeNull();
  });
});

describe("autosave", () => {
  it("ten edits 300 ms apart lead to one write, 350 ms after the tenth", async () => {
    const { a, s, writes } = await loadedStore();
    for (let i = 0; i < 10; i++) {
      a.updateSettings({ fontSizePt: 13 + i / 10 });
      expect(s().savingState).toBe("saving");
      await vi.advanceTimersByTimeAsync(300);
    }
    expect(writes).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(50);
    expect(writes).toHaveLength(1);
    expect(JSON.parse(writes[0]).settings.fontSizePt).toBeCloseTo(13.9);
    expect(s().savingState).toBe("saved");
  });

  it("keeps one write in flight and only the newest text waiting", async () => {
    const pending: Deferred<null>[] = [];
    const texts: string[] = [];
    const { a, s } = await loadedStore({
      save_workspace_data: ({ json }) => {
        texts.push(json);
        const d = deferred<null>();
        pending.push(d);
        return d.promise;
      },
    });
    // The first save after loading is still in flight; let it end.
    pending.shift()!.resolve(null);
    await vi.advanceTimersByTimeAsync(0);
    texts.length = 0;
    expect(s().savingState).toBe("saved");
    a.updateSettings({ defaultCity: "A" });
    await vi.advanceTimersByTimeAsync(350);
    expect(texts).toHaveLength(1);
    a.updateSettings({ defaultCity: "B" });
    await vi.advanceTimersByTimeAsync(350);
    a.updateSettings({ defaultCity: "C" });
    await vi.advanceTimersByTimeAsync(350);
    expect(texts).toHaveLength(1);
    expect(s().savingState).toBe("saving");
    pending[0].resolve(null);
    await vi.advanceTimersByTimeAsync(0);
    expect(texts.map((t) => JSON.parse(t).settings.defaultCity)).toEqual(["A", "C"]);
    expect(s().savingState).toBe("saving");
    pending[1].resolve(null);
    await vi.advanceTimersByTimeAsync(0);
    expect(s().savingState).toBe("saved");
  });

  it("sends a large workspace in parts and starts a later save only after the earlier one is put in place", async () => {
    const commits: Deferred<null>[] = [];
    const sent: string[] = [];
    const parts: string[] = [];
    const { a, s, fake } = await loadedStore({
      begin_workspace_save: () => (sent.push("begin"), "save-1"),
      write_workspace_save_part: ({ index, text }) => (sent.push(`part ${index}`), parts.push(text), null),
      commit_workspace_save: () => {
        sent.push("commit");
        const d = deferred<null>();
        commits.push(d);
        return d.promise;
      },
    });
    const wholeSaves = fake.argsOf("save_workspace_data").length;
    const c = a.createContract("design");
    a.updateContract(c.id, (x) => ({ ...x, subjectName: "Gói thầu ".repeat(savePartChars / 8) }));
    await vi.advanceTimersByTimeAsync(350);
    // The page has a turn between parts: wait for the last one.
    await vi.waitFor(() => expect(sent).toContain("commit"));
    const oneSave = ["begin", ...parts.map((_, i) => `part ${i}`), "commit"];
    expect(parts.length).toBeGreaterThan(1);
    expect(sent).toEqual(oneSave);
    const first = parts.join("");
    expect(first).toBe(JSON.stringify(s().workspace, null, 2));

    // A change while the first save is being put in place waits for it, however long it takes.
    a.updateContract(c.id, (x) => ({ ...x, subjectName: x.subjectName + "mới" }));
    await vi.advanceTimersByTimeAsync(2000);
    expect(sent).toEqual(oneSave);
    expect(s().savingState).toBe("saving");
    parts.length = 0;
    commits[0].resolve(null);
    await vi.waitFor(() => expect(sent.slice(oneSave.length)).toContain("commit"));
    expect(sent.slice(oneSave.length)).toEqual(["begin", ...parts.map((_, i) => `part ${i}`), "commit"]);
    commits[1].resolve(null);
    await vi.advanceTimersByTimeAsync(0);
    expect(parts.join("")).toBe(JSON.stringify(s().workspace, null, 2));
    expect(s().savingState).toBe("saved");
    expect(fake.argsOf("save_workspace_data")).toHaveLength(wholeSaves);
  });

  it("shows an error after a failed write and saved again after the next good one", async () => {
    let fail = true;
    const { a, s, writes } = await loadedStore({
      save_workspace_data: ({ json }) => {
        if (fail) return fails("Lỗi ghi tệp tạm: No space left on device");
        writes.push(json);
        return null;
      },
    });
    a.toggleTheme();
    await vi.advanceTimersByTimeAsync(350);
    expect(s().savingState).toBe("error");
    expect(consoleError).toHaveBeenCalledWith("Autosave failed:", "Lỗi ghi tệp tạm: No space left on device");
    fail = false;
    a.toggleTheme();
    expect(s().savingState).toBe("saving");
    await vi.advanceTimersByTimeAsync(350);
    expect(s().savingState).toBe("saved");
    expect(writes).toHaveLength(1);
  });

  it("says once, with the size and the way out, that the workspace has grown past what can be saved", async () => {
    let failure: string | null = null;
    const { a, s } = await loadedStore({ save_workspace_data: () => (failure === null ? null : fails(failure)) });
    const told = () => s().toasts.filter((t) => t.tone === "error").map((t) => t.message);
    const edit = async () => {
      a.toggleTheme();
      await vi.advanceTimersByTimeAsync(350);
    };
    // Other failures show only in the top bar, as before.
    failure = "Lỗi ghi tệp tạm: No space left on device";
    await edit();
    expect(s().savingState).toBe("error");
    expect(told()).toEqual([]);

    failure = tooLargeToSaveText(257 * 1024 * 1024 - 5);
    for (let i = 0; i < 3; i++) await edit();
    expect(s().savingState).toBe("error");
    expect(s().saveError).toBe(failure);
    expect(told()).toHaveLength(1);
    expect(told()[0]).toContain("257 MB");
    expect(told()[0]).toContain('"Xuất tệp sao lưu toàn bộ dữ liệu"');

    // Once a save succeeds, a later one that is too large is told again.
    failure = null;
    await edit();
    expect(s().savingState).toBe("saved");
    failure = tooLargeToSaveText(300 * 1024 * 1024);
    await edit();
    await edit();
    expect(told()).toHaveLength(2);
    expect(told()[1]).toContain("300 MB");
  });

  it("flush writes a waiting change at once and resolves when it is written", async () => {
    const { store, a, writes } = await loadedStore();
    a.toggleTheme();
    const flushed = store.flush();
    expect(writes).toHaveLength(1);
    await flushed;
    expect(JSON.parse(writes[0]).theme).toBe("dark");
    await vi.advanceTimersByTimeAsync(1000);
    expect(writes).toHaveLength(1);
    await store.flush();
    expect(writes).toHaveLength(1);
  });
});

function contractWith(ws: Workspace, patch: Partial<Contract>): Contract {
  return { ...newContract("design", ws), ...patch };
}

describe("tabs and pages", () => {
  it("opens each contract once, keeps its tab's step and moves between pages", async () => {
    const { a, s } = await loadedStore();
    const [c1, c2, c3] = [a.createContract("design"), a.createContract("tvc"), a.createContract("website")];
    expect(s().openTabs.map((t) => t.contractId)).toEqual([c1.id, c2.id, c3.id]);
    expect(s().openTabs[0]).toEqual({ contractId: c1.id, activeDoc: "contract", activeStep: "general" });
    a.setTabStep(c1.id, "items");
    a.setTabDoc(c1.id, "handover");
    a.setActiveSection("settings");
    a.openContract(c1.id, { switchToEditor: false });
    expect(s().activeSection).toBe("settings");
    a.openContract(c1.id);
    expect(s().openTabs).toHaveLength(3);
    expect(s().activeTab).toEqual({ contractId: c1.id, activeDoc: "handover", activeStep: "items" });
    expect(s().activeContract?.id).toBe(c1.id);
    expect(s().activeSection).toBe("editor");
    // Closing the active tab of three activates the last remaining tab, not a neighbour.
    a.closeContractTab(c1.id);
    expect(s().activeContractId).toBe(c3.id);
    a.openContract(c2.id);
    a.closeContractTab(c3.id);
    expect(s().activeContractId).toBe(c2.id);
    a.setActiveSection("settings");
    a.closeContractTab(c2.id);
    expect(s()).toMatchObject({ openTabs: [], activeContractId: null, activeContract: null, activeSection: "settings" });
    a.openContract(c2.id);
    a.closeContractTab(c2.id);
    expect(s().activeSection).toBe("dashboard");
  });
});

describe("contracts", () => {
  it("creates a contract first, opens it in a tab on the editor page and says so", async () => {
    const { a, s } = await loadedStore();
    const older = a.createContract("design");
    const c = a.createContract("production");
    expect(s().workspace.contracts.map((x) => x.id)).toEqual([c.id, older.id]);
    expect(s().openTabs.at(-1)?.contractId).toBe(c.id);
    expect(s()).toMatchObject({ activeContractId: c.id, activeSection: "editor" });
    expect(s().toasts.at(-1)).toMatchObject({ message: "Đã tạo bộ hồ sơ hợp đồng mới.", tone: "success" });
  });

  it("lays a template over a new contract, keeping its own identity and sharing no lists", async () => {
    const { a, s } = await loadedStore();
    const source = a.createContract("visual_video");
    a.updateContract(source.id, (c) => ({ ...c, itemColumnTitle: "Hạng mục", vatRate: 10 }));
    vi.setSystemTime(new Date("2025-06-02T08:00:00.000Z"));
    const template = a.saveContractAsTemplate(s().workspace.contracts[0], "  Mẫu visual  ", " mô tả ");
    expect(template).toMatchObject({ name: "Mẫu visual", description: "mô tả", baseType: "visual_video" });
    expect(Object.keys(template.snapshot)[0]).toBe("contractType");
    expect(s().toasts.at(-1)).toMatchObject({ message: 'Đã lưu mẫu "Mẫu visual".', tone: "success" });
    const made = a.createContract("design", template);
    expect(made.contractType).toBe("visual_video");
    expect(made.vatRate).toBe(10);
    expect(made.itemColumnTitle).toBe("Hạng mục");
    expect(made.itemColumns?.contentLabel).toBe("Hạng mục");
    expect(made.id).not.toBe(source.id);
    expect(made.createdAt).toBe("2025-06-02T08:00:00.000Z");
    expect(made.items).toEqual(template.snapshot.items);
    expect(made.items).not.toBe(template.snapshot.items);
    expect(made.items[0]).not.toBe(template.snapshot.items[0]);
    expect(template.snapshot.items).not.toBe(s().workspace.contracts.find((c) => c.id === source.id)!.items);
  });

  it("duplicates as a deep copy with a new id, a draft state and the number followed by -COPY", async () => {
    const { a, s } = await loadedStore();
    const c = a.createContract("event_media");
    a.updateContract(c.id, (x) => ({ ...x, contractNumber: "12/HĐKT/2025" }));
    const original = s().workspace.contracts[0];
    vi.setSystemTime(new Date("2025-06-03T00:00:00.000Z"));
    const copy = a.duplicateContract(c.id)!;
    expect(copy.contractNumber).toBe("12/HĐKT/2025-COPY");
    expect(copy.id).not.toBe(c.id);
    expect(copy.id).toMatch(/^hd_/);
    expect(copy).toMatchObject({ createdAt: "2025-06-03T00:00:00.000Z", updatedAt: "2025-06-03T00:00:00.000Z", status: "draft" });
    expect(copy.eventScheduleRows).toEqual(original.eventScheduleRows);
    expect(copy.eventScheduleRows).not.toBe(original.eventScheduleRows);
    expect(s().workspace.contracts[0].id).toBe(copy.id);
    expect(s()).toMatchObject({ activeContractId: copy.id, activeSection: "editor" });
    expect(s().toasts.at(-1)).toMatchObject({ message: "Đã nhân bản bộ hồ sơ hợp đồng.", tone: "success" });
    a.updateContract(c.id, (x) => ({ ...x, contractNumber: "" }));
    expect(a.duplicateContract(c.id)!.contractNumber).toBe(".../HĐKT");
    expect(a.duplicateContract("nope")).toBeNull();
  });

  it("updates one contract, stamps it and leaves the others as they were", async () => {
    const { a, s } = await loadedStore();
    const c1 = a.createContract("design");
    const c2 = a.createContract("design");
    const before = s().workspace.contracts.find((c) => c.id === c1.id);
    vi.setSystemTime(new Date("2025-07-01T10:00:00.000Z"));
    a.updateContract(c2.id, (c) => ({ ...c, subjectName: "mới" }));
    const after = s().workspace.contracts;
    expect(after.find((c) => c.id === c2.id)).toMatchObject({ subjectName: "mới", updatedAt: "2025-07-01T10:00:00.000Z" });
    expect(after.find((c) => c.id === c1.id)).toBe(before);
    expect(s().activeContract?.subjectName).toBe("mới");
  });

  it("deletes a contract, closes its tab and says so", async () => {
    const { a, s } = await loadedStore();
    const c = a.createContract("design");
    a.deleteContract(c.id);
    expect(s().workspace.contracts).toEqual([]);
    expect(s()).toMatchObject({ openTabs: [], activeContractId: null, activeSection: "dashboard" });
    expect(s().toasts.at(-1)).toMatchObject({ message: "Đã xóa bộ hồ sơ hợp đồng.", tone: "info" });
  });
});

describe("workspace records", () => {
  it("theme, settings and client profiles", async () => {
    const { a, s } = await loadedStore();
    a.toggleTheme();
    expect(s().workspace.theme).toBe("dark");
    a.toggleTheme();
    expect(s().workspace.theme).toBe("light");
    a.updateSettings({ marginTopMm: 25 });
    expect(s().workspace.settings).toMatchObject({ marginTopMm: 25, marginLeftMm: 30 });

    const builtIn = s().workspace.partyAProfiles[0];
    a.deletePartyA(builtIn.id);
    expect(s().workspace.partyAProfiles).toHaveLength(1);
    const second = { ...builtIn, id: "partyA_2", name: "B" };
    a.upsertPartyA(second);
    a.upsertPartyA({ ...builtIn, name: "ĐỔI TÊN" });
    expect(s().workspace.partyAProfiles.map((p) => [p.id, p.name])).toEqual([
      [builtIn.id, "ĐỔI TÊN"],
      ["partyA_2", "B"],
    ]);
    a.setDefaultPartyA("partyA_2");
    expect(s().workspace.defaultPartyAId).toBe("partyA_2");
    a.deletePartyA("partyA_2");
    expect(s().workspace.partyAProfiles.map((p) => p.id)).toEqual([builtIn.id]);
    expect(s().workspace.defaultPartyAId).toBe(builtIn.id);
  });

  it("directory entries, library, templates and signatures", async () => {
    const { a, s } = await loadedStore();
    const firm = { ...builtInPartyBDirectory()[0], id: "partyB_new", name: "CÔNG TY MỚI" };
    a.upsertPartyB(firm);
    expect(s().workspace.partyBDirectory[0].id).toBe("partyB_new");
    a.upsertPartyB({ ...firm, phone: "0909" });
    expect(s().workspace.partyBDirectory.filter((p) => p.id === "partyB_new")).toEqual([{ ...firm, phone: "0909" }]);
    a.deletePartyB("partyB_new");
    expect(s().workspace.partyBDirectory).toHaveLength(9);

    a.setLegalBasisLibrary([]);
    expect(s().workspace.legalBasisLibrary).toEqual([]);

    const t1 = a.saveContractAsTemplate(newContract("tvc", s().workspace), "  ", "");
    expect(t1.name).toBe("Mẫu hợp đồng tùy chỉnh");
    const t2 = a.saveContractAsTemplate(newContract("tvc", s().workspace), "Hai", "");
    expect(s().workspace.customTemplates.map((t) => t.id)).toEqual([t2.id, t1.id]);
    a.deleteCustomTemplate(t2.id);
    expect(s().workspace.customTemplates.map((t) => t.id)).toEqual([t1.id]);

    const sig = { id: "sig_1", name: "Ký", roleHint: "partyA" as const, dataUrl: "data:image/png;base64,AA", widthMm: 36, createdAt: "x" };
    a.upsertSignature(sig);
    a.upsertSignature({ ...sig, id: "sig_2" });
    a.upsertSignature({ ...sig, name: "Ký 2" });
    expect(s().workspace.signatures.map((x) => [x.id, x.name])).toEqual([
      ["sig_2", "Ký"],
      ["sig_1", "Ký 2"],
    ]);
    a.deleteSignature("sig_1");
    expect(s().workspace.signatures.map((x) => x.id)).toEqual(["sig_2"]);
  });

  it("merges scanned contractors: fills only empty members of a match and counts the appended ones", async () => {
    const { a, s } = await loadedStore();
    const blank = { ...builtInPartyBDirectory()[0], address: "", phone: "", bankAccount: "", bankName: "", representativeName: "" };
    const scanned: PartyBProfile[] = [
      { ...blank, id: "s1", name: "CÔNG TY AN", taxCode: " 0101 ", address: "Hà Nội" },
      { ...blank, id: "s2", name: "Công ty khác", taxCode: "0101", address: "Huế", phone: "0909", bankName: "  " },
      { ...blank, id: "s3", name: " công ty an ", taxCode: "", representativeName: "Lê Ba" },
    ];
    expect(a.bulkMergePartyB(scanned)).toBe(1);
    const dir = s().workspace.partyBDirectory;
    expect(dir).toHaveLength(10);
    expect(dir[9]).toMatchObject({ id: "s1", address: "Hà Nội", phone: "0909", bankName: "  ", representativeName: "Lê Ba", name: "CÔNG TY AN" });
    // A member of blanks counts as filled and is left alone.
    expect(a.bulkMergePartyB([{ ...blank, id: "s4", name: "CÔNG TY AN", bankName: "VCB" }])).toBe(0);
    expect(s().workspace.partyBDirectory[9].bankName).toBe("  ");
  });

  it("replaceWorkspace converts a partial backup, closes every tab and shows the dashboard", async () => {
    const { a, s } = await loadedStore();
    a.createContract("design");
    const partial = { contracts: [contractWith(defaultWorkspace(), { contractNumber: "7/HĐKT" })] } as unknown as Workspace;
    expect(a.replaceWorkspace(partial)).toBe(true);
    expect(s()).toMatchObject({ openTabs: [], activeContractId: null, activeSection: "dashboard" });
    expect(s().workspace).toMatchObject({ schemaVersion: 2, signatures: [], customTemplates: [] });
    expect(s().workspace.partyBDirectory).toHaveLength(9);
    expect(s().workspace.contracts[0].contractNumber).toBe("7/HĐKT");
    expect(s().toasts.at(-1)).toMatchObject({ message: "Đã khôi phục toàn bộ dữ liệu thành công.", tone: "success" });

    // A backup with values of the wrong type goes through the same repair as a stored workspace.
    const damaged = { contracts: [null, contractWith(defaultWorkspace(), { contractNumber: 8, items: {} } as never)] };
    expect(a.replaceWorkspace(damaged as unknown as Workspace)).toBe(true);
    expect(s().workspace.contracts.map((c) => [c.contractNumber, c.items])).toEqual([["8", []]]);

    // Only what is no workspace at all is refused.
    const kept = s().workspace;
    expect(a.replaceWorkspace([kept] as unknown as Workspace)).toBe(false);
    expect(s().workspace).toBe(kept);
    expect(s().toasts.at(-1)?.tone).toBe("error");
  });
});

describe("notifications", () => {
  it("keeps the five newest; each leaves 4,200 ms after it came, also when another was dismissed", async () => {
    const { a, s } = await loadedStore();
    for (let i = 1; i <= 6; i++) {
      a.notify(`n${i}`, i === 6 ? "warning" : undefined);
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(s().toasts.map((t) => t.message)).toEqual(["n2", "n3", "n4", "n5", "n6"]);
    expect(s().toasts[0].tone).toBe("info");
    expect(s().toasts[4].tone).toBe("warning");
    a.dismissToast(s().toasts[4].id);
    // n2 came at 100 ms, now is 600 ms: it leaves at 4,300 ms.
    await vi.advanceTimersByTimeAsync(4300 - 600 - 1);
    expect(s().toasts.map((t) => t.message)).toEqual(["n2", "n3", "n4", "n5"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(s().toasts.map((t) => t.message)).toEqual(["n3", "n4", "n5"]);
    await vi.advanceTimersByTimeAsync(300);
    expect(s().toasts).toEqual([]);
  });
});

describe("dialogs", () => {
  it("answers confirmations and prompts, and never leaves a caller waiting", async () => {
    const { a, s } = await loadedStore();
    const yes = a.confirmDialog({ title: "Xóa?", danger: true });
    expect(s().activeDialog).toMatchObject({ kind: "confirm", title: "Xóa?", danger: true });
    const dialog = s().activeDialog!;
    if (dialog.kind === "confirm") dialog.answer(true);
    a.closeDialog();
    expect(await yes).toBe(true);
    expect(s().activeDialog).toBeNull();

    const name = a.promptDialog({ title: "Tên mẫu", defaultValue: "x" });
    const p = s().activeDialog!;
    if (p.kind === "prompt") p.answer("  Mẫu A  ");
    a.closeDialog();
    expect(await name).toBe("Mẫu A");

    // A newer request answers the one it replaces as cancelled.
    const first = a.confirmDialog({ title: "1" });
    const second = a.promptDialog({ title: "2" });
    expect(await first).toBe(false);
    expect(s().activeDialog?.title).toBe("2");
    const third = a.promptDialog({ title: "3" });
    expect(await second).toBeNull();
    // Closed without an answer: cancelled.
    a.closeDialog();
    expect(await third).toBeNull();
    const blank = a.promptDialog({ title: "4" });
    const b = s().activeDialog!;
    if (b.kind === "prompt") b.answer("   ");
    expect(await blank).toBeNull();
  });
});

describe("updates", () => {
  it("in a plain browser a check only says that it needs the desktop program", async () => {
    const { a, s, fake } = await loadedStore({}, { desktop: false });
    await a.checkUpdateNow();
    await a.checkUpdateNow({ silent: true });
    expect(fake.argsOf("check_for_update")).toEqual([]);
    expect(s().toasts.map((t) => [t.message, t.tone])).toEqual([
      ["Kiểm tra cập nhật tự động chỉ hoạt động trên bản ứng dụng máy tính.", "info"],
    ]);
  });

  it("a check that finds a version opens the dialog; a failing one records the text", async () => {
    let reply: unknown = { available: true, currentVersion: "1.3.0", version: "1.4.0", date: null, notes: "x" };
    const { a, s, fake } = await loadedStore({
      check_for_update: () => (typeof reply === "string" ? fails(reply) : (reply as never)),
    });
    await a.checkUpdateNow({ silent: true, overrideUrl: "  https://u.example/latest.json " });
    expect(fake.argsOf("check_for_update").at(-1)).toEqual({ endpointUrl: "https://u.example/latest.json" });
    expect(s()).toMatchObject({ availableUpdate: { version: "1.4.0" }, updateModalOpen: true, checkingUpdate: false });
    expect(s().toasts.at(-1)?.message).toBe("Đã có phiên bản mới v1.4.0 — bấm Cập nhật để cài ngay!");
    reply = "Không kiểm tra được cập nhật: timeout";
    await a.checkUpdateNow({ silent: true });
    expect(s()).toMatchObject({ updateError: "Không kiểm tra được cập nhật: timeout", availableUpdate: { version: "1.4.0" } });
    expect(s().toasts).toHaveLength(1);
    reply = { available: false, currentVersion: "1.3.0", version: null, date: null, notes: null };
    await a.checkUpdateNow();
    expect(s()).toMatchObject({ availableUpdate: null, updateError: null });
    expect(s().toasts.at(-1)?.message).toBe("Bạn đang sử dụng phiên bản mới nhất (v1.3.0).");
  });

  it("an installation follows the progress events and ends the subscription after a failure", async () => {
    const install = deferred<null>();
    const { a, s, fake } = await loadedStore({ download_and_install_update: () => install.promise });
    const running = a.installUpdateNow();
    expect(s()).toMatchObject({ installingUpdate: true, updateProgress: { stage: "downloading", percent: 0 } });
    await vi.advanceTimersByTimeAsync(0);
    const progress = { stage: "downloading" as const, downloadedBytes: 10, totalBytes: 100, percent: 10 };
    fake.emit("update-download-progress", progress);
    expect(s().updateProgress).toEqual(progress);
    install.reject("Tải bản cập nhật thất bại: 404");
    await running;
    expect(s()).toMatchObject({ installingUpdate: false, updateError: "Tải bản cập nhật thất bại: 404", updateProgress: progress });
    // The subscription has ended: a late event changes nothing.
    fake.emit("update-download-progress", { ...progress, percent: 50 });
    expect(s().updateProgress).toEqual(progress);
    expect(s().toasts.at(-1)).toMatchObject({ message: "Tải bản cập nhật thất bại: 404", tone: "error" });
  });
});

describe("automatic update check", () => {
  /** A started store whose stored workspace carries these settings; `checks` are the addresses checked so far. */
  async function storedStore(settings: Partial<Workspace["settings"]>, answers: Answers = {}, options: FakeHostOptions = {}) {
    const ws = defaultWorkspace();
    const made = fakeBridge({ load_workspace_data: JSON.stringify({ ...ws, settings: { ...ws.settings, ...settings } }), ...answers }, options);
    const store = createAppStore(made.host);
    stores.push(store);
    await store.start();
    const checks = () => made.fake.calls.filter((c) => c.cmd === "check_for_update").map((c) => (c.args as { endpointUrl: unknown }).endpointUrl);
    return { store, s: () => store.getState(), a: store.actions, checks, ...made };
  }
  const address = "https://updates.example/quenlar/latest.json";

  it("runs once, silently, 2,800 ms after loading; unrelated changes leave it alone and nothing follows", async () => {
    const { a, s, checks } = await storedStore({ updateManifestUrl: `  ${address} ` });
    await vi.advanceTimersByTimeAsync(1000);
    a.updateSettings({ fontSizePt: 14 });
    a.createContract("design");
    await vi.advanceTimersByTimeAsync(1799);
    expect(checks()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(checks()).toEqual([address]);
    // Nothing newer: nothing visible beyond what the contract's creation said.
    expect(s().toasts.map((t) => t.message)).toEqual(["Đã tạo bộ hồ sơ hợp đồng mới."]);
    expect(s()).toMatchObject({ checkingUpdate: false, availableUpdate: null, updateModalOpen: false });
    a.updateSettings({ updateManifestUrl: "https://other.example" });
    a.updateSettings({ autoCheckUpdates: false });
    a.updateSettings({ autoCheckUpdates: true });
    await vi.advanceTimersByTimeAsync(20_000);
    expect(checks()).toEqual([address]);
  });

  it.each<[string, Partial<Workspace["settings"]>, FakeHostOptions]>([
    ["the switch is off", { autoCheckUpdates: false }, {}],
    ["in a plain browser", {}, { desktop: false }],
  ])("never runs when %s", async (_case, settings, options) => {
    const { s, checks } = await storedStore(settings, {}, options);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(checks()).toEqual([]);
    expect(s().toasts).toEqual([]);
  });

  it("turning the switch on later schedules it then; a blank address does not", async () => {
    const { a, checks } = await storedStore({ autoCheckUpdates: false, updateManifestUrl: address });
    await vi.advanceTimersByTimeAsync(5000);
    a.updateSettings({ updateManifestUrl: " \t " });
    a.updateSettings({ autoCheckUpdates: true });
    await vi.advanceTimersByTimeAsync(5000);
    expect(checks()).toEqual([]);
    a.updateSettings({ updateManifestUrl: ` ${address}` });
    await vi.advanceTimersByTimeAsync(2799);
    expect(checks()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    // The address taken when it was scheduled, trimmed.
    expect(checks()).toEqual([address]);
  });

  it.each<[string, (a: AppStore) => void]>([
    ["typing one more character of the address", (st) => st.actions.updateSettings({ updateManifestUrl: "h" })],
    ["turning the switch off", (st) => st.actions.updateSettings({ autoCheckUpdates: false })],
    ["restoring a workspace with another address", (st) =>
      st.actions.replaceWorkspace({ ...defaultWorkspace(), settings: { ...defaultWorkspace().settings, updateManifestUrl: address } })],
    ["the store going away", (st) => st.dispose()],
  ])("a change while it waits cancels it for the run: %s", async (_case, change) => {
    const { store, a, checks } = await storedStore({ updateManifestUrl: "https://first.example" });
    await vi.advanceTimersByTimeAsync(2000);
    change(store);
    await vi.advanceTimersByTimeAsync(5000);
    if (!store.getState().workspace.settings.autoCheckUpdates) a.updateSettings({ autoCheckUpdates: true });
    a.updateSettings({ updateManifestUrl: `${address}?again` });
    await vi.advanceTimersByTimeAsync(20_000);
    expect(checks()).toEqual([]);
  });

  it("a silent find opens the dialog and says so; a silent failure is only recorded", async () => {
    const found = await storedStore({ updateManifestUrl: address }, {
      check_for_update: { available: true, currentVersion: "1.3.0", version: "1.4.0", date: "2025-06-01", notes: "Sửa lỗi" },
    });
    await vi.advanceTimersByTimeAsync(2800);
    expect(found.s()).toMatchObject({ updateModalOpen: true, availableUpdate: { version: "1.4.0" }, checkingUpdate: false });
    expect(found.s().toasts.map((t) => [t.message, t.tone])).toEqual([["Đã có phiên bản mới v1.4.0 — bấm Cập nhật để cài ngay!", "info"]]);

    const failed = await storedStore({ updateManifestUrl: address }, { check_for_update: fails("Không kiểm tra được cập nhật: dns") });
    await vi.advanceTimersByTimeAsync(2800);
    expect(failed.s()).toMatchObject({ updateError: "Không kiểm tra được cập nhật: dns", updateModalOpen: false, checkingUpdate: false });
    expect(failed.s().toasts).toEqual([]);
  });
});
