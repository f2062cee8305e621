// Damaged stored workspaces × start: what the screen shows and what reaches the data folder afterwards. The host's
// side (which file is read, which is set aside) is tested on real files in the host's storage tests; here its
// replies for each case meet the page.
import { documentKinds, quoteTotals } from "../calc";
import { exportSplitDocx } from "../documents/export";
import { restoreBackupText } from "../features/settings/backup";
import {
  defaultWorkspace,
  effectiveScheduleColumns,
  migrateWorkspace,
  newContract,
  pageLayout,
  scheduleCell,
  signatureSlots,
  slotImage,
  type Workspace,
} from "../model";
import type { LoadReport } from "../host";
import { damagedWorkspaces, storedText, workspaceWithNumberIds } from "../test/damagedWorkspaces";
import { fileMeasures, measuresWordTakes, openDocx } from "../test/documents/test-harness";
import { fails, fakeHost, type Answers } from "../test/fakeHost";
import { createAppStore, type AppStore } from "./appStore";

const base = defaultWorkspace();
const contract = (id: string, patch: Record<string, unknown> = {}) => ({ ...newContract("design", base), id, contractNumber: id, ...patch });
const text = (stored: Record<string, unknown>) => JSON.stringify({ schemaVersion: 2, ...stored }, null, 2);
const good = text({ contracts: [contract("hd_a"), contract("hd_b")] });
const dataDir = "/home/an/.local/share/QuenlarStudio";
const report = (json: string | null, problem: string, setAside = [`${dataDir}/workspace.unreadable-20250601T080000Z.json`]): LoadReport => ({
  json,
  fromBackup: json !== null,
  setAside,
  problem,
});
const deep = (levels: number) => `{"schemaVersion": 2, "contracts": [], "deep": ${"[".repeat(levels)}${"]".repeat(levels)}}`;

interface Seen {
  /** The contracts on screen: their ids, or a member read from each. */
  contracts: unknown[];
  toasts: string[];
  savingState: string;
  saveError: string | null;
  autosaveOff: string | null;
  /** What the page wrote: the first save's contracts (ids), and the texts it copied aside (by file-name kind). */
  saved: unknown[] | null;
  keptAside: { kind: string; json: string }[];
}

interface Case {
  name: string;
  load: Answers["load_workspace_data"];
  read?: (c: Workspace["contracts"][number]) => unknown;
  expect: Partial<Seen>;
}

const restored = "Đã khôi phục dữ liệu từ bản sao lưu (workspace.backup.json).";
const setAsideNote = (problem: string) =>
  `Không đọc được tệp dữ liệu (${problem}); tệp đó đã được giữ lại tại: ${dataDir}/workspace.unreadable-20250601T080000Z.json`;
const repairedNote = (n: number) =>
  `Đã sửa ${n} giá trị lưu sai kiểu khi nạp dữ liệu; bản gốc được giữ lại tại: ${dataDir}/workspace.before-repair-20250601T080000Z.json`;
const notJson = "Lỗi đọc dữ liệu chính: the file is not a complete JSON object";

const cases: Case[] = [
  {
    name: "a truncated main file with a good backup",
    load: report(good, notJson),
    expect: { contracts: ["hd_a", "hd_b"], toasts: [setAsideNote(notJson), restored], saved: ["hd_a", "hd_b"], keptAside: [] },
  },
  {
    name: "a main file that is not JSON, and no backup",
    load: report(null, notJson),
    expect: { contracts: [], toasts: [setAsideNote(notJson)], saved: [], keptAside: [] },
  },
  {
    name: "a main file over the size limit with a good backup",
    load: report(good, "Lỗi đọc dữ liệu chính: the file is larger than the limit of 256 MiB"),
    expect: { contracts: ["hd_a", "hd_b"], saved: ["hd_a", "hd_b"] },
  },
  {
    name: "a main file that cannot be read (permissions), set aside",
    load: report(good, "Lỗi đọc dữ liệu chính: Permission denied"),
    expect: { contracts: ["hd_a", "hd_b"], toasts: [setAsideNote("Lỗi đọc dữ liệu chính: Permission denied"), restored], autosaveOff: null },
  },
  {
    name: "a main file that cannot be read nor set aside (read-only data folder)",
    load: fails("Lỗi đọc dữ liệu chính: Permission denied; không đặt được tệp sang bên để giữ lại: Read-only file system"),
    expect: {
      contracts: [],
      savingState: "error",
      autosaveOff: "Lỗi đọc dữ liệu chính: Permission denied; không đặt được tệp sang bên để giữ lại: Read-only file system",
      saved: null,
      keptAside: [],
    },
  },
  {
    name: "contracts [null]",
    load: text({ contracts: [null] }),
    expect: { contracts: [], toasts: [repairedNote(1)], saved: [], keptAside: [{ kind: "before-repair", json: text({ contracts: [null] }) }] },
  },
  {
    name: "a contract number that is a number",
    load: text({ contracts: [contract("hd_1", { contractNumber: 123 })] }),
    read: (c) => c.contractNumber,
    expect: { contracts: ["123"], toasts: [repairedNote(1)], savingState: "saved" },
  },
  {
    name: "a subject that is an object",
    load: text({ contracts: [contract("hd_1", { subjectName: { a: 1 } })] }),
    read: (c) => c.subjectName,
    expect: { contracts: [""] },
  },
  {
    name: "items that are an object",
    load: text({ contracts: [contract("hd_1", { items: { a: 1 } })] }),
    read: (c) => c.items,
    expect: { contracts: [[]] },
  },
  {
    name: "numbers stored as text",
    load: text({ contracts: [contract("hd_1", { vatRate: "8", items: [{ id: "i", title: "A", specs: "", unit: "gói", quantity: "12", unitPrice: "1000" }] })] }),
    read: (c) => [c.vatRate, c.items[0].quantity, c.items[0].unitPrice],
    expect: { contracts: [[8, 12, 1000]], toasts: [repairedNote(3)] },
  },
  {
    name: "contracts that lack lists (an older version)",
    load: text({ contracts: [{ id: "hd_old", contractNumber: "1" }] }),
    read: (c) => [c.phases, c.accountSplits, c.items, c.partyA.selectedAccounts],
    expect: { contracts: [[[], [], [], []]], toasts: [], keptAside: [] },
  },
  {
    name: "client profiles and a library that are not lists",
    load: text({ partyAProfiles: "x", legalBasisLibrary: 5, contracts: [contract("hd_keep")] }),
    expect: { contracts: ["hd_keep"], toasts: [repairedNote(2)], saved: ["hd_keep"] },
  },
  {
    name: "two contracts with one id, one without an id and one with an empty id",
    load: storedText(damagedWorkspaces[0].stored),
    expect: {
      contracts: ["hd_a", expect.stringMatching(/^hd_/), expect.stringMatching(/^hd_/), expect.stringMatching(/^hd_/)],
      toasts: [repairedNote(3)],
      saved: ["hd_a", expect.stringMatching(/^hd_/), expect.stringMatching(/^hd_/), expect.stringMatching(/^hd_/)],
      keptAside: [{ kind: "before-repair", json: storedText(damagedWorkspaces[0].stored) }],
    },
  },
  {
    name: "settings that hold null",
    load: storedText({ settings: { fontSizePt: null, lineSpacing: null, marginLeftMm: null }, contracts: [contract("hd_1")] }),
    expect: { contracts: ["hd_1"], toasts: [repairedNote(3)], savingState: "saved" },
  },
  {
    name: "a member nested 100,000 deep",
    load: deep(100_000),
    expect: { contracts: [], savingState: "error", saved: null, autosaveOff: null },
  },
];

let stores: AppStore[] = [];
beforeEach(() => {
  vi.useFakeTimers({ now: new Date("2025-06-01T08:00:00.000Z") });
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  stores.forEach((s) => s.dispose());
  stores = [];
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function startWith(c: Case): Promise<{ seen: Seen; store: AppStore; writes: string[] }> {
  const writes: string[] = [];
  const fake = fakeHost({
    answers: {
      load_workspace_data: c.load,
      save_workspace_data: ({ json }) => (writes.push(json), null),
    },
  });
  const store = createAppStore(fake.host);
  stores.push(store);
  await store.start();
  await vi.advanceTimersByTimeAsync(400);
  const s = store.getState();
  const seen: Seen = {
    contracts: s.workspace.contracts.map((x) => (c.read ? c.read(x) : x.id)),
    toasts: s.toasts.map((t) => t.message),
    savingState: s.savingState,
    saveError: s.saveError,
    autosaveOff: s.autosaveOff?.reason ?? null,
    saved: writes.length > 0 ? (JSON.parse(writes[0]) as Workspace).contracts.map((x) => x.id) : null,
    keptAside: fake.argsOf("export_backup_file").map((a) => ({ kind: a.path.replace(/^.*workspace\.|-\d{8}T.*$/g, ""), json: a.json })),
  };
  return { seen, store, writes };
}

describe("damaged stored workspaces × start", () => {
  it.each(cases.map((c) => [c.name, c] as const))("%s", async (_name, c) => {
    const { seen } = await startWith(c);
    expect(seen).toMatchObject(c.expect);
    // Whatever was stored, the page either saves normally or says, lastingly, why it does not.
    if (seen.autosaveOff === null && seen.savingState !== "error") expect(seen.saved).not.toBeNull();
  });

  it("a member that cannot be written shows the reason beside the save state and every later change tries again", async () => {
    const { store, writes } = await startWith(cases.find((c) => c.name.includes("100,000"))!);
    expect(store.getState().saveError).toMatch(/call stack/i);
    store.actions.toggleTheme();
    expect(store.getState().savingState).toBe("saving");
    await vi.advanceTimersByTimeAsync(400);
    expect(store.getState()).toMatchObject({ savingState: "error", saveError: expect.stringMatching(/call stack/i) });
    expect(writes).toEqual([]);
  });

  it("the original of a repaired text is copied aside once, before the first save", async () => {
    const c = cases.find((x) => x.name === "a contract number that is a number")!;
    const order: string[] = [];
    const fake = fakeHost({
      answers: {
        load_workspace_data: c.load,
        export_backup_file: (a) => (order.push("copy"), a.path),
        save_workspace_data: () => (order.push("save"), null),
      },
    });
    const store = createAppStore(fake.host);
    stores.push(store);
    await store.start();
    await vi.advanceTimersByTimeAsync(400);
    for (let i = 0; i < 3; i++) {
      store.actions.toggleTheme();
      await vi.advanceTimersByTimeAsync(400);
    }
    expect(order).toEqual(["copy", "save", "save", "save", "save"]);
  });

  it("when the original of a repaired text cannot be copied aside, saving stays off with a lasting notice", async () => {
    const fake = fakeHost({
      answers: {
        load_workspace_data: text({ contracts: [null, contract("hd_a")] }),
        export_backup_file: fails("Lỗi xuất tệp sao lưu: Read-only file system"),
      },
    });
    const store = createAppStore(fake.host);
    stores.push(store);
    await store.start();
    await vi.advanceTimersByTimeAsync(5000);
    expect(store.getState().workspace.contracts.map((c) => c.id)).toEqual(["hd_a"]);
    expect(store.getState().autosaveOff).toEqual({ reason: "Lỗi xuất tệp sao lưu: Read-only file system", dataDir });
    expect(fake.argsOf("save_workspace_data")).toEqual([]);
  });
});

/** Every list of records found by id, with the ids its records hold. */
function idLists(ws: Workspace): [string, unknown[]][] {
  const lists: [string, unknown[]][] = [
    ["contracts", ws.contracts.map((c) => c.id)],
    ["partyAProfiles", ws.partyAProfiles.map((p) => p.id)],
    ["partyBDirectory", ws.partyBDirectory.map((b) => b.id)],
    ["signatures", ws.signatures.map((x) => x.id)],
    ["legalBasisLibrary", ws.legalBasisLibrary.map((x) => x.id)],
    ["customTemplates", ws.customTemplates.map((x) => x.id)],
  ];
  for (const c of ws.contracts) {
    const ids = (name: string, list: { id: string }[] | undefined) => lists.push([`${c.id}.${name}`, (list ?? []).map((x) => x.id)]);
    ids("items", c.items);
    ids("phases", c.phases);
    ids("competitiveQuotes", c.competitiveQuotes);
    ids("eventScheduleColumns", c.eventScheduleColumns);
    ids("eventScheduleRows", c.eventScheduleRows);
    ids("accountSplits", c.accountSplits);
    ids("legalBases", c.legalBases);
  }
  return lists;
}

describe("damaged stored workspaces × identity, edits and Word files", () => {
  it.each(damagedWorkspaces.map((c) => [c.name, c] as const))("%s", async (_name, damaged) => {
    const { store, writes, seen } = await startWith({ name: damaged.name, load: storedText(damaged.stored), expect: {} });
    const ws = store.getState().workspace;
    // Every record keeps a place of its own: none is lost, and no two of a list share an id or have none.
    expect(ws.contracts).toHaveLength(((damaged.stored.contracts as unknown[]) ?? []).length);
    for (const [list, ids] of idLists(ws)) {
      expect(ids.every((id) => typeof id === "string" && id !== ""), list).toBe(true);
      expect(new Set(ids).size, list).toBe(ids.length);
    }
    // What was repaired is said once, and the original text is kept aside once, before the first save.
    const repaired = seen.toasts.some((t) => t.startsWith("Đã sửa"));
    expect(seen.keptAside).toEqual(repaired ? [{ kind: "before-repair", json: storedText(damaged.stored) }] : []);
    expect(writes.length).toBeGreaterThan(0);
    expect((JSON.parse(writes[0]) as Workspace).contracts.map((c) => c.id)).toEqual(ws.contracts.map((c) => c.id));
    // Every Word file of every contract holds sizes, spacing and margins Word takes, those of the settings' layout.
    const layout = pageLayout(ws.settings);
    for (const contract of ws.contracts) {
      const files = await exportSplitDocx(contract, ws.settings, ws.signatures, documentKinds.map((k) => k.kind), { includeSignatures: true });
      for (const file of files) {
        const measures = fileMeasures(file.base64Data);
        expect(measuresWordTakes(measures), file.fileName).toBe(true);
        expect(measures.styleSize).toBe(Math.round(layout.fontSizePt * 2));
      }
    }
  });

  it("opening, editing and deleting the second of two contracts that shared an id touch that one alone", async () => {
    const { store, writes } = await startWith({ name: "contracts", load: storedText(damagedWorkspaces[0].stored), expect: {} });
    const subjects = () => store.getState().workspace.contracts.map((c) => c.subjectName);
    const second = store.getState().workspace.contracts[1].id;
    store.actions.openContract(second);
    expect(store.getState().workspace.contracts.find((c) => c.id === store.getState().activeContractId)?.subjectName).toBe("Hai");
    store.actions.updateContract(second, (c) => ({ ...c, subjectName: "Hai đã sửa" }));
    expect(subjects().slice(0, 2)).toEqual(["Một", "Hai đã sửa"]);
    store.actions.deleteContract(second);
    await vi.advanceTimersByTimeAsync(400);
    expect(subjects()).toHaveLength(3);
    expect(subjects()[0]).toBe("Một");
    const onDisk = JSON.parse(writes.at(-1)!) as Workspace;
    expect(onDisk.contracts.map((c) => c.subjectName)).toEqual(subjects());
    expect(onDisk.contracts[0].id).toBe("hd_a");
  });

  it("editing and deleting the second of two directory entries that shared an id touch that one alone", async () => {
    const { store, writes } = await startWith({ name: "directory", load: storedText(damagedWorkspaces[1].stored), expect: {} });
    const names = () => store.getState().workspace.partyBDirectory.map((b) => b.name);
    const second = store.getState().workspace.partyBDirectory[1];
    store.actions.upsertPartyB({ ...second, name: "CÔNG TY HAI ĐÃ SỬA" });
    expect(names()).toEqual(["CÔNG TY MỘT", "CÔNG TY HAI ĐÃ SỬA", "CÔNG TY BA"]);
    store.actions.deletePartyB(second.id);
    await vi.advanceTimersByTimeAsync(400);
    expect(names()).toEqual(["CÔNG TY MỘT", "CÔNG TY BA"]);
    expect((JSON.parse(writes.at(-1)!) as Workspace).partyBDirectory.map((b) => b.id)[0]).toBe("partyB_x");
  });

  it("deleting the second of two images that shared an id leaves the slot naming the first", async () => {
    const { store } = await startWith({ name: "images", load: storedText(damagedWorkspaces[2].stored), expect: {} });
    const [first, second] = store.getState().workspace.signatures;
    expect(store.getState().workspace.contracts[0].partyA.signatureId).toBe(first.id);
    store.actions.deleteSignature(second.id);
    expect(store.getState().workspace.signatures.map((s) => s.name)).toEqual(["Chữ ký một"]);
    const files = await exportSplitDocx(store.getState().workspace.contracts[0], store.getState().workspace.settings, store.getState().workspace.signatures, ["contract"], { includeSignatures: true });
    expect([...openDocx(files[0].base64Data).parts.keys()].filter((name) => name.startsWith("word/media/"))).toHaveLength(1);
  });

  it("a restored backup whose contracts share an id keeps them all, each under an id of its own", async () => {
    const { store } = await startWith({ name: "restore", load: null, expect: {} });
    expect(store.actions.replaceWorkspace(JSON.parse(storedText(damagedWorkspaces[0].stored)) as Workspace)).toBe(true);
    const ids = store.getState().workspace.contracts.map((c) => c.id);
    expect(ids).toHaveLength(4);
    expect(new Set(ids).size).toBe(4);
    expect(ids[0]).toBe("hd_a");
  });

  it("images without a usable picture print nothing; the one with a picture prints", async () => {
    const { store } = await startWith({ name: "pictures", load: storedText(damagedWorkspaces[5].stored), expect: {} });
    const ws = store.getState().workspace;
    const files = await exportSplitDocx(ws.contracts[0], ws.settings, ws.signatures, documentKinds.map((k) => k.kind), { includeSignatures: true });
    const media = files.map((f) => [...openDocx(f.base64Data).parts.keys()].filter((name) => name.startsWith("word/media/")).length);
    // Only the handover receiver's signature has a picture: it prints on the handover record and the payment papers.
    const byName = Object.fromEntries(files.map((f, i) => [f.fileName.slice(0, 2), media[i]]));
    expect(byName).toMatchObject({ "01": 0, "02": 0, "03": 0, "04": 1, "05": 0, "07": 1, "08": 1 });
  });
});

/** What each reference of `workspaceWithNumberIds` names after a load: the name, price or text of its record. */
function numberIdReferences(ws: Workspace) {
  const image = (id: string | undefined) => slotImage(ws.signatures, id)?.name ?? null;
  const entry = (id: string | undefined) => ws.partyBDirectory.find((b) => b.id === id);
  const profileOf = (id: string) => ws.partyAProfiles.find((p) => p.id === id);
  const profile = profileOf(ws.defaultPartyAId)!;
  const [c] = ws.contracts;
  const [quote] = c.competitiveQuotes;
  const added = effectiveScheduleColumns(c).at(-1)!;
  const { snapshot } = ws.customTemplates[0];
  return {
    profiles: [profile?.name, profileOf(c.partyA.profileId)?.name],
    slots: signatureSlots.map((slot) => image(slot.getValue(c))),
    profileImages: [image(profile.representatives[0].signatureId), image(profile.handoverStaff[0].signatureId), image(profile.stampId)],
    entries: [entry(c.partyB.profileId)?.name, entry(quote.partyBId)?.name, image(entry(quote.partyBId)?.signatureId), image(quote.stampId)],
    quotePrice: quoteTotals(c, quote).rows[0].item.unitPrice,
    cells: [added.label, scheduleCell(c.eventScheduleRows[0], added.id), scheduleCell(snapshot.eventScheduleRows![0], added.id)],
    templateItem: [snapshot.items![0].id, c.items[0].id],
  };
}

describe("ids stored as numbers", () => {
  const sig = "Chữ ký mã số";
  const stamp = "Con dấu mã số";
  const expected = {
    profiles: ["BÊN A MÃ SỐ", "BÊN A MÃ SỐ"],
    slots: [sig, stamp, sig, stamp, sig, sig, sig, sig],
    profileImages: [sig, sig, stamp],
    entries: ["CÔNG TY MÃ SỐ", "CÔNG TY MÃ SỐ", sig, stamp],
    quotePrice: 1_100_000,
    cells: ["Cột mã số", "Ô số ba", "Ô số ba"],
    templateItem: ["7", "7"],
  };

  it("keep every reference on start and in the text saved next, which loads unrepaired", async () => {
    const stored = storedText(workspaceWithNumberIds());
    const { store, writes, seen } = await startWith({ name: "numbers", load: stored, expect: {} });
    expect(numberIdReferences(store.getState().workspace)).toEqual(expected);
    expect(seen.keptAside).toEqual([{ kind: "before-repair", json: stored }]);
    const next = migrateWorkspace(writes[0]);
    if (!next.ok) throw new Error(next.reason);
    expect(next.repairs).toEqual([]);
    expect(numberIdReferences(next.workspace)).toEqual(expected);
  });

  it("keep every reference on a restore", async () => {
    const { store } = await startWith({ name: "restore", load: null, expect: {} });
    restoreBackupText(storedText(workspaceWithNumberIds()), "desktop", store.actions);
    expect(store.getState().workspace.contracts.map((c) => c.id)).toEqual(["10"]);
    expect(numberIdReferences(store.getState().workspace)).toEqual(expected);
  });
});
