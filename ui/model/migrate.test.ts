import { readFileSync } from "node:fs";
import { defaultClauses } from "./clauses";
import { defaultWorkspace, newContract } from "./factory";
import { migrateWorkspace } from "./migrate";
import { builtInPartyAProfile, builtInPartyBDirectory, defaultSettings, defaultUpdateManifestUrl } from "./seed";
import type { Workspace } from "./types";

const fixture = (name: string): string => readFileSync(new URL(`./fixtures/${name}`, import.meta.url), "utf8");

function migrated(text: string): Workspace {
  const result = migrateWorkspace(text);
  if (!result.ok) throw new Error(`expected a workspace, got: ${result.reason}`);
  return result.workspace;
}

const builtIns = builtInPartyBDirectory();

describe("migrateWorkspace: an old version-1 text", () => {
  const text = fixture("v1-old.json");
  const ws = migrated(text);

  it("is brought to version 2 with the stored members kept", () => {
    expect(ws.schemaVersion).toBe(2);
    expect(ws.theme).toBe("dark");
    // The contracts keep every stored member; the lists and records they lack read as empty.
    const stored = JSON.parse(text).contracts as Record<string, unknown>[];
    ws.contracts.forEach((c, i) => {
      expect(c).toMatchObject(stored[i]);
      expect([c.items, c.phases, c.accountSplits, c.legalBases, c.partyA.selectedAccounts]).toEqual([[], [], [], [], []]);
    });
    expect(ws.customTemplates).toEqual([]);
    expect(ws.signatures).toEqual([]);
    expect(ws.legalBasisLibrary).toEqual(defaultWorkspace().legalBasisLibrary);
  });

  it("keeps its profiles and takes the first profile's id as default", () => {
    expect(ws.partyAProfiles.map((p) => p.id)).toEqual(["partyA_old", "partyA_mine"]);
    expect(ws.defaultPartyAId).toBe("partyA_old");
  });

  it("appends the built-in firms except one it already holds in other letter case", () => {
    expect(ws.partyBDirectory[0]).toEqual(JSON.parse(text).partyBDirectory[0]);
    const kimAu = builtIns.find((b) => b.id === "partyB_kimau")!;
    expect(ws.partyBDirectory.slice(1)).toEqual(builtIns.filter((b) => b !== kimAu));
    expect(ws.partyBDirectory).toHaveLength(9);
  });

  it("lays the stored settings over the defaults and restores a blank update address", () => {
    expect(ws.settings).toEqual({ ...defaultSettings, marginLeftMm: 25, fontSizePt: 14, updateManifestUrl: defaultUpdateManifestUrl });
    expect(Object.keys(ws.settings)).toEqual(Object.keys(defaultSettings));
  });

  it("keeps a member it does not know and writes it back after the known ones", () => {
    expect(ws).toHaveProperty("legacyNote", { kept: true });
    expect(Object.keys(ws).slice(-1)).toEqual(["legacyNote"]);
    expect(Object.keys(ws).slice(0, 10)).toEqual(Object.keys(defaultWorkspace()));
    expect(JSON.parse(JSON.stringify(ws, null, 2)).legacyNote).toEqual({ kept: true });
  });
});

describe("migrateWorkspace: version-2 texts", () => {
  it("gives an emptied directory and library their seeds back, and keeps a dangling default id", () => {
    const ws = migrated(fixture("v2-emptied.json"));
    expect(ws.partyBDirectory).toEqual(builtIns);
    expect(ws.legalBasisLibrary.map((e) => e.id)).toEqual(["lb_civil", "lb_commerce", "lb_bidding", "lb_decree_214", "lb_needs"]);
    expect(ws.defaultPartyAId).toBe("partyA_gone");
    expect(ws.settings.defaultCity).toBe("Hà Nam Mới");
    expect(ws.settings.updateManifestUrl).toBe("https://u.example/latest.json");
  });

  it("keeps a directory with one entry and a library of its own; an empty profile list gets the built-in profile", () => {
    const ws = migrated(fixture("v2-kept.json"));
    expect(ws.partyBDirectory).toEqual([{ id: "partyB_only", name: "CÔNG TY MỘT MÌNH" }]);
    expect(ws.legalBasisLibrary.map((e) => e.id)).toEqual(["lb_x"]);
    expect(ws.partyAProfiles).toEqual([builtInPartyAProfile()]);
    expect(ws.defaultPartyAId).toBe(builtInPartyAProfile().id);
    expect(ws.settings).toEqual(defaultSettings);
    expect([ws.theme, ws.contracts, ws.signatures, ws.customTemplates]).toEqual(["light", [], [], []]);
  });

  it("replaces profiles that all have blank names by the built-in profile as the default", () => {
    const ws = migrated(
      JSON.stringify({
        schemaVersion: 2,
        partyAProfiles: [{ id: "partyA_a", name: "" }, { id: "partyA_b", name: " \u3000\t" }],
        defaultPartyAId: "partyA_b",
      }),
    );
    expect(ws.partyAProfiles).toEqual([builtInPartyAProfile()]);
    expect(ws.defaultPartyAId).toBe(builtInPartyAProfile().id);
  });

  it("does not append a firm whose id is already there, nor one twice", () => {
    const ws = migrated(JSON.stringify({ partyBDirectory: [{ id: "partyB_lamtuyen", name: "ĐỔI TÊN" }] }));
    expect(ws.partyBDirectory.map((b) => b.id)).toEqual(builtIns.map((b) => b.id));
    expect(ws.partyBDirectory[0].name).toBe("ĐỔI TÊN");
  });

  it("is idempotent", () => {
    for (const name of ["v1-old.json", "v2-emptied.json", "v2-kept.json"]) {
      const once = migrated(fixture(name));
      const twice = migrated(JSON.stringify(once, null, 2));
      expect(twice).toEqual(once);
      expect(JSON.stringify(twice, null, 2)).toBe(JSON.stringify(once, null, 2));
    }
  });

  it("passes a stored default workspace through unchanged", () => {
    const ws = defaultWorkspace();
    ws.contracts = [{ ...newContract("design", ws), extra: [1, 2] } as never];
    const text = JSON.stringify(ws, null, 2);
    expect(JSON.stringify(migrated(text), null, 2)).toBe(text);
  });
});

describe("migrateWorkspace: texts that cannot be read", () => {
  it.each([
    ["an empty text", ""],
    ["blanks", "  \n"],
    ["broken JSON", '{"schemaVersion": 2, "contracts": ['],
    ["a cut-off text", fixture("v1-old.json").slice(0, 200)],
    ["a bare value", "42"],
    ["a text value", '"workspace"'],
    ["null", "null"],
    ["an array", "[]"],
  ])("fails on %s with a reason", (_, text) => {
    const result = migrateWorkspace(text);
    expect(result.ok).toBe(false);
    if (!result.ok) expect(result.reason).toMatch(/\S/);
  });

  it("treats members that are null as missing", () => {
    const ws = migrated('{"schemaVersion": 2, "settings": null, "contracts": null, "signatures": null, "partyBDirectory": null}');
    expect(ws.settings).toEqual(defaultSettings);
    expect([ws.contracts, ws.signatures]).toEqual([[], []]);
    expect(ws.partyBDirectory).toEqual(builtIns);
  });
});

describe("migrateWorkspace: stored values of the wrong type are repaired by field", () => {
  const contract = (patch: Record<string, unknown>) => ({ ...newContract("design", defaultWorkspace()), ...patch });
  const load = (stored: Record<string, unknown>) => {
    const result = migrateWorkspace(JSON.stringify({ schemaVersion: 2, ...stored }));
    if (!result.ok) throw new Error(result.reason);
    return result;
  };

  it.each<[string, Record<string, unknown>, (ws: Workspace) => unknown, unknown]>([
    ["a contract that is null is left out", { contracts: [null, contract({ id: "hd_a" }), 7] }, (ws) => ws.contracts.map((c) => c.id), ["hd_a"]],
    ["a contract number that is a number becomes its text", { contracts: [contract({ contractNumber: 123 })] }, (ws) => ws.contracts[0].contractNumber, "123"],
    ["a boolean in a text becomes its text", { contracts: [contract({ city: true })] }, (ws) => ws.contracts[0].city, "true"],
    ["a subject that is an object becomes empty", { contracts: [contract({ subjectName: { a: 1 } })] }, (ws) => ws.contracts[0].subjectName, ""],
    ["items that are an object become an empty list", { contracts: [contract({ items: { x: 1 } })] }, (ws) => ws.contracts[0].items, []],
    [
      "a quantity stored as text becomes a number; one that reads as none becomes 0",
      { contracts: [contract({ items: [{ id: "i1", title: "A", specs: "", unit: "gói", quantity: " 12 ", unitPrice: "1.5e3" }, { id: "i2", title: "B", specs: "", unit: "", quantity: "mười", unitPrice: null }] })] },
      (ws) => ws.contracts[0].items.map((i) => [i.quantity, i.unitPrice]),
      [[12, 1500], [0, 0]],
    ],
    ["a manual amount of null stays null", { contracts: [contract({ items: [{ id: "i1", title: "", specs: "", unit: "", quantity: "1", unitPrice: 2, manualAmount: null }] })] }, (ws) => (ws.contracts[0].items[0] as { manualAmount?: unknown }).manualAmount, null],
    ["a clause line that is a number becomes its text", { contracts: [contract({ clauses: { ...contract({}).clauses, article7Body: ["a", 5, null] } })] }, (ws) => ws.contracts[0].clauses.article7Body, ["a", "5", ""]],
    [
      "a party that is a text becomes an empty record",
      { contracts: [contract({ partyB: "x" })] },
      (ws) => ws.contracts[0].partyB,
      {
        ...Object.fromEntries(
          "name shortName address taxCode phone salutation representativeName representativeTitle authorizationText beneficiaryName bankAccount bankName"
            .split(" ")
            .map((k) => [k, ""]),
        ),
        useAuthorization: false,
      },
    ],
    ["a quotation price map keeps its numbers", { contracts: [contract({ competitiveQuotes: [{ id: "q", itemUnitPrices: { i1: "7", i2: {} } }] })] }, (ws) => ws.contracts[0].competitiveQuotes[0].itemUnitPrices, { i1: 7, i2: 0 }],
    ["contracts that are not a list become empty", { contracts: { hd_1: {} } }, (ws) => ws.contracts, []],
    ["profiles that are not a list take the built-in profile", { partyAProfiles: { id: "partyA_1", name: "X" }, contracts: [contract({ id: "hd_kept" })] }, (ws) => [ws.partyAProfiles, ws.contracts.map((c) => c.id)], [[builtInPartyAProfile()], ["hd_kept"]]],
    ["a library that is not a list takes the seed entries", { legalBasisLibrary: 5 }, (ws) => ws.legalBasisLibrary, defaultWorkspace().legalBasisLibrary],
    ["a directory that is not a list gets the built-in firms", { partyBDirectory: "none" }, (ws) => ws.partyBDirectory, builtIns],
    ["a directory entry that is not an object is left out", { partyBDirectory: [{ id: "partyB_1", name: "B" }, 7] }, (ws) => ws.partyBDirectory, [{ id: "partyB_1", name: "B" }]],
    ["templates and signatures that are not lists become empty", { customTemplates: {}, signatures: "sig" }, (ws) => [ws.customTemplates, ws.signatures], [[], []]],
    ["settings that are not an object take the defaults", { settings: [1, 2] }, (ws) => ws.settings, defaultSettings],
    ["a margin stored as text becomes a number", { settings: { marginLeftMm: "25" } }, (ws) => ws.settings.marginLeftMm, 25],
    ["a profile name that is a number becomes its text", { partyAProfiles: [{ id: "partyA_1", name: 42 }] }, (ws) => ws.partyAProfiles.map((p) => p.name), ["42"]],
    ["a profile that is not an object is left out", { partyAProfiles: [null, { id: "partyA_1", name: "A" }] }, (ws) => ws.partyAProfiles.map((p) => p.id), ["partyA_1"]],
    ["a theme that is no theme becomes light", { theme: 3 }, (ws) => ws.theme, "light"],
  ])("%s", (_, stored, read, expected) => {
    const result = load(stored);
    expect(read(result.workspace)).toEqual(expected);
    expect(result.repairs.length).toBeGreaterThan(0);
  });

  it("a contract that lacks members every screen reads gets them empty, without a repair, and keeps what it holds", () => {
    const bare = { id: "hd_bare", contractType: "design", subjectName: "Gói in", items: [{ id: "i1", title: "Tờ rơi" }], partyB: {}, clauses: {} };
    const result = load({ contracts: [bare] });
    const c = result.workspace.contracts[0];
    expect(result.repairs).toEqual([]);
    // A number with a default of its own takes it (two copies, a validity of 30 days); the others read as 0.
    expect([c.id, c.subjectName, c.contractNumber, c.vatRate, c.useMultiPhase, c.partyB.name, c.clauses.copiesCount, c.mainQuoteValidityDays]).toEqual(["hd_bare", "Gói in", "", 0, false, "", 2, 30]);
    expect([c.items[0].title, c.items[0].quantity, c.items[0].unitPrice, c.items[0].specs]).toEqual(["Tờ rơi", 0, 0, ""]);
    // What the program itself leaves out until it is set stays out.
    expect(["isGroupHeader", "note", "manualAmount"].filter((k) => k in c.items[0])).toEqual([]);
    expect(["signatureId", "profileId"].filter((k) => k in c.partyB)).toEqual([]);
  });

  it.each<[string, Record<string, unknown>, (c: Workspace["contracts"][number]) => unknown, unknown]>([
    ["no clauses, a type of ten", { contractType: "visual_video" }, (c) => c.clauses, defaultClauses("10_clauses")],
    ["no clauses, a type of nine", { contractType: "design" }, (c) => c.clauses, defaultClauses("9_clauses")],
    ["no clauses and no type", {}, (c) => c.clauses, defaultClauses("9_clauses")],
    ["clauses that lack members take those of their own set", { contractType: "design", clauses: { clauseSet: "10_clauses", copiesCount: 4, article7Title: "Riêng" } }, (c) => c.clauses, { ...defaultClauses("10_clauses"), copiesCount: 4, article7Title: "Riêng" }],
    ["clauses without a set take the type's", { contractType: "website", clauses: { article8Body: [] } }, (c) => c.clauses, { ...defaultClauses("10_clauses"), article8Body: [] }],
    ["no VAT mode, a type that adds VAT", { contractType: "production" }, (c) => [c.vatMode, c.vatRate], ["excluded_added", 8]],
    ["no VAT mode, a type whose prices include it", { contractType: "tvc" }, (c) => [c.vatMode, c.vatRate], ["included", 0]],
  ])("a contract that lacks what its type gives, %s, takes it without a repair", (_name, stored, read, expected) => {
    const result = load({ contracts: [{ id: "hd_1", ...stored }] });
    expect(read(result.workspace.contracts[0])).toEqual(expected);
    expect(result.repairs).toEqual([]);
  });

  it("clauses that are no record are a repair, and take those of the contract's type", () => {
    const result = load({ contracts: [{ id: "hd_1", contractType: "website", clauses: "Điều 7" }] });
    expect(result.workspace.contracts[0].clauses).toEqual(defaultClauses("10_clauses"));
    expect(result.repairs).toEqual(["contracts[0].clauses: string where a record belongs"]);
  });

  it("reports nothing for a sound workspace, also one whose contracts lack lists from older versions", () => {
    const ws = defaultWorkspace();
    ws.contracts = [newContract("event_media", ws)];
    expect(load(ws as never).repairs).toEqual([]);
    const old = load({ contracts: [{ id: "hd_old", subjectName: "Cũ" }] });
    expect(old.repairs).toEqual([]);
    expect(old.workspace.contracts[0]).toMatchObject({ id: "hd_old", subjectName: "Cũ", phases: [], accountSplits: [], items: [] });
    // Members are kept in their stored order; the filled lists come after them.
    expect(Object.keys(old.workspace.contracts[0]).slice(0, 2)).toEqual(["id", "subjectName"]);
  });

  it("repairs a template snapshot without filling what it lacks, so a new contract keeps its own values", () => {
    const result = load({ customTemplates: [{ id: "tpl_1", name: "M", snapshot: { vatRate: "8", items: 3 } }] });
    expect(result.workspace.customTemplates[0].snapshot).toEqual({ vatRate: 8, items: [] });
  });

  it("keeps a contract member named __proto__ as a member and the workspace readable", () => {
    const result = migrateWorkspace('{"schemaVersion": 2, "contracts": [{"id": "hd_a", "__proto__": {"x": 1}, "contractNumber": 5}, {"id": "hd_b"}]}');
    if (!result.ok) throw new Error(result.reason);
    expect(result.workspace.contracts.map((c) => c.id)).toEqual(["hd_a", "hd_b"]);
    expect(result.workspace.contracts[0].contractNumber).toBe("5");
    expect(JSON.stringify(result.workspace.contracts[0])).toContain('"__proto__":{"x":1}');
  });

  it("in a list beside a sound record, repairs only the one that needs it and keeps its members in their order", () => {
    const sound = contract({ id: "hd_sound" });
    const text = JSON.stringify({ schemaVersion: 2, contracts: [sound, contract({ id: "hd_bad", vatRate: "8" })] });
    const parsed = JSON.parse(text) as { contracts: Record<string, unknown>[] };
    const result = migrateWorkspace(text);
    if (!result.ok) throw new Error(result.reason);
    // The same content as stored for the sound one; the repaired one differs only where it was repaired.
    expect(result.workspace.contracts[0]).toEqual(parsed.contracts[0]);
    expect(result.workspace.contracts[1]).toEqual({ ...parsed.contracts[1], vatRate: 8 });
    expect(Object.keys(result.workspace.contracts[1])).toEqual(Object.keys(parsed.contracts[1]));
  });

  it("is idempotent on a repaired workspace", () => {
    const once = load({ contracts: [null, contract({ contractNumber: 1, items: {} })], partyAProfiles: 5 }).workspace;
    const twice = migrateWorkspace(JSON.stringify(once, null, 2));
    expect(twice.ok && twice.repairs).toEqual([]);
    expect(twice.ok && twice.workspace).toEqual(once);
  });
});

describe("migrateWorkspace: every record of a list found by id has an id of its own", () => {
  const base = defaultWorkspace();
  const stored = (patch: Record<string, unknown>) => JSON.stringify({ schemaVersion: 2, ...patch });
  const inContract = (patch: Record<string, unknown>) => ({ contracts: [{ ...newContract("website", base), id: "hd_1", ...patch }] });
  const firstContract = (ws: Workspace) => ws.contracts[0];
  // Five records of one list: two share an id, one has none, one an empty id, one a number.
  const ids = (records: Record<string, unknown>[]) => [
    { ...records[0], id: "dup" },
    { ...records[1], id: "dup" },
    (({ id: _, ...rest }) => rest)(records[2]),
    { ...records[3], id: "" },
    { ...records[4], id: 7 },
  ];
  const five = (record: Record<string, unknown>) => [1, 2, 3, 4, 5].map((n) => ({ ...record, name: `N${n}`, label: `N${n}`, title: `N${n}` }));
  const c = newContract("website", base);

  it.each<[string, string, (records: Record<string, unknown>[]) => Record<string, unknown>, (ws: Workspace) => readonly { id: string }[], Record<string, unknown>]>([
    ["contracts", "hd", (r) => ({ contracts: r }), (ws) => ws.contracts, c as never],
    ["client profiles", "partyA", (r) => ({ partyAProfiles: r }), (ws) => ws.partyAProfiles, builtInPartyAProfile() as never],
    ["the directory", "partyB", (r) => ({ partyBDirectory: r }), (ws) => ws.partyBDirectory.slice(0, 5), builtIns[0] as never],
    ["signatures", "sig", (r) => ({ signatures: r }), (ws) => ws.signatures, { name: "Ký", roleHint: "partyA", dataUrl: "data:image/png;base64,", widthMm: 36, createdAt: "" }],
    ["legal-basis entries", "lb", (r) => ({ legalBasisLibrary: r }), (ws) => ws.legalBasisLibrary, base.legalBasisLibrary[0] as never],
    ["templates", "tpl", (r) => ({ customTemplates: r }), (ws) => ws.customTemplates, { name: "M", description: "", baseType: "design", createdAt: "" }],
    ["a profile's accounts", "acc", (r) => ({ partyAProfiles: [{ ...builtInPartyAProfile(), bankAccounts: r }] }), (ws) => ws.partyAProfiles[0].bankAccounts, builtInPartyAProfile().bankAccounts[0] as never],
    ["a profile's representatives", "rep", (r) => ({ partyAProfiles: [{ ...builtInPartyAProfile(), representatives: r }] }), (ws) => ws.partyAProfiles[0].representatives, builtInPartyAProfile().representatives[0] as never],
    ["a profile's staff", "staff", (r) => ({ partyAProfiles: [{ ...builtInPartyAProfile(), handoverStaff: r }] }), (ws) => ws.partyAProfiles[0].handoverStaff, builtInPartyAProfile().handoverStaff[0] as never],
    ["items", "item", (r) => inContract({ items: r }), (ws) => firstContract(ws).items, c.items[0] as never],
    ["groups", "grp", (r) => inContract({ items: r }), (ws) => firstContract(ws).items, { isGroupHeader: true, groupRoman: "I", title: "G", specs: "", unit: "", quantity: 0, unitPrice: 0 }],
    ["a contract's legal bases", "clb", (r) => inContract({ legalBases: r }), (ws) => firstContract(ws).legalBases, c.legalBases[0] as never],
    ["phases", "ph", (r) => inContract({ phases: r }), (ws) => firstContract(ws).phases, c.phases[0] as never],
    ["a phase's links", "lnk", (r) => inContract({ phases: [{ ...c.phases[0], handoverLinks: r }] }), (ws) => firstContract(ws).phases[0].handoverLinks, c.phases[0].handoverLinks[0] as never],
    ["quotations", "cq", (r) => inContract({ competitiveQuotes: r }), (ws) => firstContract(ws).competitiveQuotes, c.competitiveQuotes[0] as never],
    ["schedule columns", "scol", (r) => inContract({ eventScheduleColumns: r }), (ws) => firstContract(ws).eventScheduleColumns!, { label: "C", widthPercent: 18 }],
    ["schedule rows", "sched", (r) => inContract({ eventScheduleRows: r }), (ws) => firstContract(ws).eventScheduleRows, { content: "", timeText: "", location: "" }],
    ["account splits", "split", (r) => inContract({ accountSplits: r }), (ws) => firstContract(ws).accountSplits, { accountNumber: "1", bankName: "", amount: 5 }],
    ["handover links", "lnk", (r) => inContract({ handoverLinks: r }), (ws) => firstContract(ws).handoverLinks, { label: "L", url: "" }],
    ["script rows", "scr", (r) => inContract({ scriptRows: r }), (ws) => firstContract(ws).scriptRows, { voice: "", displayText: "" }],
    ["extra articles", "art", (r) => inContract({ clauses: { ...c.clauses, extraArticles: r } }), (ws) => firstContract(ws).clauses.extraArticles!, { title: "Đ", bodyHtml: "" }],
    ["a template's items", "item", (r) => ({ customTemplates: [{ id: "tpl_1", name: "M", snapshot: { items: r } }] }), (ws) => ws.customTemplates[0].snapshot.items, c.items[0] as never],
  ])("%s", (_name, prefix, put, get, record) => {
    const result = migrateWorkspace(stored(put(ids(five(record)))));
    if (!result.ok) throw new Error(result.reason);
    const got = get(result.workspace).map((r) => r.id);
    expect(got).toHaveLength(5);
    // The first holder of "dup" keeps it and the number is read as its text; the others get ids of their kind.
    expect([got[0], got[4]]).toEqual(["dup", "7"]);
    expect(new Set(got).size).toBe(5);
    for (const fresh of got.slice(1, 4)) expect(fresh).toMatch(new RegExp(`^${prefix}_[0-9a-z]+_[0-9a-z]{0,5}$`));
    // The records keep their order and contents; only the ids were given.
    expect(get(result.workspace).map((r) => (r as unknown as { title?: string; name?: string }).title ?? (r as unknown as { name?: string }).name)).toEqual(
      five(record).map((r) => r.title ?? r.name),
    );
    expect(result.repairs.filter((line) => line.includes(".id: "))).toHaveLength(4);
    // Loading the result again finds nothing to repair.
    const again = migrateWorkspace(JSON.stringify(result.workspace));
    expect(again.ok && again.repairs).toEqual([]);
  });

  it("leaves every reference with the first holder of its id", () => {
    const sig = (id: string, name: string) => ({ id, name, roleHint: "partyA", dataUrl: "data:image/png;base64,", widthMm: 36, createdAt: "" });
    const items = [{ ...c.items[0], id: "item_x", title: "Một" }, { ...c.items[0], id: "item_x", title: "Hai" }];
    const quote = { ...c.competitiveQuotes[0], itemUnitPrices: { item_x: 111 } };
    const result = migrateWorkspace(
      stored({
        partyAProfiles: [{ ...builtInPartyAProfile(), id: "partyA_x", name: "A1" }, { ...builtInPartyAProfile(), id: "partyA_x", name: "A2" }],
        defaultPartyAId: "partyA_x",
        signatures: [sig("sig_x", "first"), sig("sig_x", "second")],
        contracts: [{ ...c, id: "hd_1", items, competitiveQuotes: [quote], partyA: { ...c.partyA, signatureId: "sig_x" } }],
      }),
    );
    if (!result.ok) throw new Error(result.reason);
    const ws = result.workspace;
    expect(ws.partyAProfiles.find((p) => p.id === ws.defaultPartyAId)?.name).toBe("A1");
    expect(ws.signatures.find((s) => s.id === ws.contracts[0].partyA.signatureId)?.name).toBe("first");
    const [one, two] = ws.contracts[0].items;
    expect(ws.contracts[0].competitiveQuotes[0].itemUnitPrices).toEqual({ [one.id]: 111 });
    expect(two.id).not.toBe(one.id);
  });

  it("reads a number id as the text a reference to it is read as: the same number written the same way names it", () => {
    // JSON.parse gives 1e400 as Infinity and -0 as -0: each id is read as String() of the number, as its references are.
    const image = (id: string, i: number) => `{"id": ${id}, "name": "N${i}", "roleHint": "partyA", "dataUrl": "", "widthMm": 36, "createdAt": ""}`;
    const literals = ["1", "1.5", "1e400", "-0", '"1"'];
    const slots = ["signatureId", "stampId", "handoverReceiverSignatureId", "departmentHeadSignatureId", "chiefAccountantSignatureId"];
    const partyA = slots.map((slot, i) => `"${slot}": ${literals[i]}`).join(", ");
    const result = migrateWorkspace(`{"schemaVersion": 2, "signatures": [${literals.map(image).join(", ")}], "contracts": [{"id": "hd_1", "partyA": {${partyA}}}]}`);
    if (!result.ok) throw new Error(result.reason);
    const ws = result.workspace;
    // The fifth image repeats the text of the first ("1"): it gets an id of its own, and "1" names the first.
    expect(ws.signatures.map((x) => x.id).slice(0, 4)).toEqual(["1", "1.5", "Infinity", "0"]);
    expect(ws.signatures[4].id).toMatch(/^sig_/);
    const named = slots.map((slot) => ws.signatures.find((x) => x.id === (ws.contracts[0].partyA as unknown as Record<string, string>)[slot])?.name);
    expect(named).toEqual(["N0", "N1", "N2", "N3", "N0"]);
  });

  it("reads the ids of a contract's account lines as texts and keeps them as stored: the lines go by their place", () => {
    const line = (n: number) => ({ label: "", accountNumber: `${n}`, bankName: "" });
    const lines = [{ id: "acc_x", ...line(1) }, { id: "acc_x", ...line(2) }, { id: "", ...line(3) }, line(4), { id: 7, ...line(5) }];
    const result = migrateWorkspace(stored({ contracts: [{ ...c, id: "hd_1", partyA: { ...c.partyA, selectedAccounts: lines } }] }));
    if (!result.ok) throw new Error(result.reason);
    expect(result.workspace.contracts[0].partyA.selectedAccounts).toEqual([...lines.slice(0, 4), { id: "7", ...line(5) }]);
    expect(result.repairs).toEqual(["contracts[0].partyA.selectedAccounts[4].id: number where a text belongs"]);
  });

  it("gives no record an id that a later record of the list holds", () => {
    const later = Array.from({ length: 50 }, (_, i) => ({ ...c, id: `hd_${i}` }));
    const result = migrateWorkspace(stored({ contracts: [{ ...c, id: "" }, ...later] }));
    if (!result.ok) throw new Error(result.reason);
    expect(result.workspace.contracts.slice(1).map((x) => x.id)).toEqual(later.map((x) => x.id));
    expect(new Set(result.workspace.contracts.map((x) => x.id)).size).toBe(51);
  });
});

describe("migrateWorkspace: a number that holds no data takes its default", () => {
  const c = newContract("production", defaultWorkspace());
  const settingsOf = (settings: unknown) => migrated(JSON.stringify({ schemaVersion: 2, settings })).settings;
  const contractOf = (patch: Record<string, unknown>) =>
    migrated(JSON.stringify({ schemaVersion: 2, contracts: [{ ...c, id: "hd_1", ...patch }] })).contracts[0];

  it.each<[string, () => unknown, unknown]>([
    ["null size, spacing and margins (an older file that held NaN)", () => settingsOf({ fontSizePt: null, lineSpacing: null, marginTopMm: null, marginBottomMm: null, marginLeftMm: null, marginRightMm: null }), { ...defaultSettings }],
    ["null margins of the older preset take that preset's margins", () => settingsOf({ preset: "legacy_template", marginTopMm: null, marginBottomMm: "", marginLeftMm: {}, marginRightMm: null }), { ...defaultSettings, preset: "legacy_template", marginTopMm: 20, marginBottomMm: 15, marginLeftMm: 25, marginRightMm: 18 }],
    ["missing margins of the older preset take that preset's margins", () => settingsOf({ preset: "legacy_template", fontSizePt: "14" }), { ...defaultSettings, preset: "legacy_template", fontSizePt: 14, marginBottomMm: 15, marginLeftMm: 25, marginRightMm: 18 }],
    ["a font size that reads as no number", () => settingsOf({ fontSizePt: "to" }).fontSizePt, 13.5],
    ["a quotation's validity, a contract's, the copies and the VAT rate of its type", () => {
      const x = contractOf({ mainQuoteValidityDays: null, vatRate: null, clauses: { ...c.clauses, copiesCount: "hai" }, competitiveQuotes: [{ ...c.competitiveQuotes[0], validityDays: null }] });
      return [x.mainQuoteValidityDays, x.vatRate, x.clauses.copiesCount, x.competitiveQuotes[0].validityDays];
    }, [30, 8, 2, 30]],
    ["schedule column widths: a default column's own, an added column's 18", () =>
      contractOf({ eventScheduleColumns: [{ id: "content", label: "N", widthPercent: null }, { id: "timeText", label: "T" }, { id: "scol_1", label: "C", widthPercent: null }] }).eventScheduleColumns?.map((col) => col.widthPercent),
    [44, 26, 18]],
    ["a picture's width", () => migrated(JSON.stringify({ signatures: [{ id: "sig_1", name: "A", roleHint: "partyA", dataUrl: "", widthMm: null, createdAt: "" }] })).signatures[0].widthMm, 36],
    ["item amounts have no default: they count as 0", () => contractOf({ items: [{ ...c.items[0], quantity: null, unitPrice: null }] }).items[0].quantity, 0],
  ])("%s", (_name, read, expected) => {
    expect(read()).toEqual(expected);
  });
});
