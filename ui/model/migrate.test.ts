import { readFileSync } from "node:fs";
import { defaultWorkspace } from "./factory";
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
    expect(ws.contracts).toEqual(JSON.parse(text).contracts);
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
    ws.contracts = [{ id: "hd_1", extra: [1, 2] } as never];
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
    ["contracts that are not a list", '{"contracts": {"hd_1": {}}}'],
    ["a directory that is not a list", '{"partyBDirectory": "none"}'],
    ["profiles that are not a list", '{"partyAProfiles": {"id": "partyA_1", "name": "X"}}'],
    ["a library that is not a list", '{"legalBasisLibrary": 5}'],
    ["templates that are not a list", '{"customTemplates": {}}'],
    ["signatures that are not a list", '{"signatures": "sig"}'],
    ["settings that are not an object", '{"settings": [1, 2]}'],
    ["settings that are a text", '{"settings": "dark"}'],
    ["a profile without a name text", '{"partyAProfiles": [{"id": "partyA_1", "name": "A"}, {"id": "partyA_2"}]}'],
    ["a profile that is not an object", '{"partyAProfiles": [null]}'],
    ["a directory entry that is not an object", '{"partyBDirectory": [{"id": "partyB_1", "name": "B"}, 7]}'],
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
