// Loading migration: turns a stored workspace text into a workspace of the current format.
//
//   migrateWorkspace(text: string): MigrationResult
//     { ok: true,  workspace }  the converted workspace; store it in place of the default one.
//     { ok: false, reason }     the text cannot be read as a workspace. Nothing was changed:
//                               log "Failed loading workspace:" + reason, keep the raw text
//                               safe (it must not be overwritten by the next save) and go on
//                               with defaultWorkspace().
//
// The function is pure: it reads the text, builds a new object and logs nothing.
// Only the root and the settings are converted; contracts, profiles and the other records
// pass through unchanged (their readers supply missing members, see effective.ts), and
// members this version does not know stay in the workspace.
//
// A stored member that should be a list (or, for settings, an object) but holds some other
// value is a failure, never replaced by an empty default: that would lose the user's data
// on the next save. A member that is missing or null holds no data and takes its default.

import { defaultWorkspace } from "./factory";
import { builtInPartyAProfile, builtInPartyBDirectory, defaultUpdateManifestUrl } from "./seed";
import type { AppSettings, MigrationResult, PartyAProfile, PartyBProfile, Workspace } from "./types";

export const currentSchemaVersion = 2;

type Json = Record<string, unknown>;

class Unreadable extends Error {}

const isObject = (value: unknown): value is Json => typeof value === "object" && value !== null && !Array.isArray(value);
const isMissing = (value: unknown): boolean => value === undefined || value === null;

/** The stored list under `key`, or undefined when missing; any other value cannot be read. */
function storedList(s: Json, key: string): unknown[] | undefined {
  const value = s[key];
  if (isMissing(value)) return undefined;
  if (!Array.isArray(value)) throw new Unreadable(`"${key}" is not a list`);
  return value;
}

function storedRecords(s: Json, key: string): Json[] | undefined {
  const value = storedList(s, key);
  value?.forEach((entry, i) => {
    if (!isObject(entry)) throw new Unreadable(`"${key}" entry ${i} is not an object`);
  });
  return value as Json[] | undefined;
}

const upperName = (value: unknown): string => (typeof value === "string" ? value.trim().toUpperCase() : "");

export function migrateWorkspace(text: string): MigrationResult {
  try {
    return { ok: true, workspace: migrate(text) };
  } catch (error) {
    return { ok: false, reason: error instanceof Error ? error.message : String(error) };
  }
}

function migrate(text: string): Workspace {
  // 1. The stored object and a fresh default.
  if (typeof text !== "string" || text.trim() === "") throw new Unreadable("the stored text is empty");
  let s: unknown;
  try {
    s = JSON.parse(text);
  } catch (error) {
    throw new Unreadable(`not JSON: ${error instanceof Error ? error.message : String(error)}`);
  }
  if (!isObject(s)) throw new Unreadable("the stored value is not an object");
  const d = defaultWorkspace();

  // 2. Client profiles and the default one.
  const storedProfiles = storedRecords(s, "partyAProfiles");
  storedProfiles?.forEach((p, i) => {
    if (typeof p.name !== "string") throw new Unreadable(`client profile ${i} has no name text`);
  });
  let profiles = storedProfiles && storedProfiles.length > 0 ? [...(storedProfiles as unknown as PartyAProfile[])] : d.partyAProfiles;
  let defaultId =
    typeof s.defaultPartyAId === "string" && s.defaultPartyAId !== "" ? s.defaultPartyAId : String(profiles[0].id ?? "");

  // 3. Without a single named profile, the built-in profile takes their place.
  if (!profiles.some((p) => p.name.trim() !== "")) {
    const builtIn = builtInPartyAProfile();
    profiles = [builtIn];
    defaultId = builtIn.id;
  }

  // 4. Contractor directory: older texts and emptied directories get the built-in firms.
  const directory = [...((storedRecords(s, "partyBDirectory") ?? []) as unknown as PartyBProfile[])];
  const version = typeof s.schemaVersion === "number" ? s.schemaVersion : 1;
  if (version < 2 || directory.length === 0) {
    for (const firm of builtInPartyBDirectory()) {
      const name = upperName(firm.name);
      if (!directory.some((b) => b.id === firm.id || upperName(b.name) === name)) directory.push(firm);
    }
  }

  // 5. Settings: stored members over the defaults; a blank update address takes the default.
  if (!isMissing(s.settings) && !isObject(s.settings)) throw new Unreadable(`"settings" is not an object`);
  const settings = { ...d.settings, ...(isObject(s.settings) ? s.settings : {}) } as AppSettings;
  if (typeof settings.updateManifestUrl !== "string" || settings.updateManifestUrl.trim() === "") {
    settings.updateManifestUrl = defaultUpdateManifestUrl;
  }

  // 6. The default workspace overlaid with the stored members, then the converted ones.
  const library = storedList(s, "legalBasisLibrary");
  const customTemplates = storedList(s, "customTemplates");
  const signatures = storedList(s, "signatures");
  const contracts = storedList(s, "contracts");
  return {
    ...d,
    ...s,
    schemaVersion: currentSchemaVersion,
    settings,
    partyAProfiles: profiles,
    defaultPartyAId: defaultId,
    partyBDirectory: directory,
    legalBasisLibrary: library && library.length > 0 ? (library as Workspace["legalBasisLibrary"]) : d.legalBasisLibrary,
    customTemplates: (customTemplates ?? []) as Workspace["customTemplates"],
    signatures: (signatures ?? []) as Workspace["signatures"],
    contracts: (contracts ?? []) as Workspace["contracts"],
  };
}
