// Loading migration: turns a stored workspace text into a workspace of the current format.
//
//   migrateWorkspace(text: string): MigrationResult
//     { ok: true,  workspace, repairs }  the converted workspace; store it in place of the default one.
//                               `repairs` lists every stored value that was of the wrong type and was
//                               repaired (or left out); when it is not empty, the caller keeps the
//                               original text aside before the first save.
//     { ok: false, reason }     the text is no workspace at all (not JSON, not an object). Nothing was
//                               changed: log "Failed loading workspace:" + reason, keep the raw text safe
//                               (it must not be overwritten by the next save) and go on with
//                               defaultWorkspace().
//
// The function is pure: it reads the text, builds a new object and logs nothing.
// The root and the settings are converted, and every record is read by field (see repair.ts): a value of
// the wrong type never reaches a screen, and a list or record that a contract lacks reads as empty.
// Members this version does not know stay in the workspace.
//
// A stored list that is not a list takes its default (empty, or the built-in values for the client
// profiles and the legal-basis library); the stored value is kept in the original text set aside.
// A member that is missing or null holds no data and takes its default. Every record of a list that is found by
// its id gets an id of its own (see repair.ts).

import { defaultWorkspace } from "./factory";
import {
  contractSchema,
  customTemplateSchema,
  legalBasisEntrySchema,
  partyAProfileSchema,
  partyBProfileSchema,
  repairList,
  repairRecord,
  settingsSchema,
  signatureImageSchema,
  type Fill,
  type RepairLog,
  type Schema,
} from "./repair";
import { presetMarginDefaults } from "./layout";
import { builtInPartyAProfile, builtInPartyBDirectory, defaultUpdateManifestUrl } from "./seed";
import type { AppSettings, MigrationResult, PartyAProfile, PartyBProfile, Workspace } from "./types";

export const currentSchemaVersion = 2;

type Json = Record<string, unknown>;

class Unreadable extends Error {}

const isObject = (value: unknown): value is Json => typeof value === "object" && value !== null && !Array.isArray(value);
const isMissing = (value: unknown): boolean => value === undefined || value === null;

/** The stored list of records under `key`, repaired by field; undefined when missing or not a list (logged). */
function storedRecords(s: Json, key: string, schema: Schema, log: RepairLog, fill: Fill = true): Json[] | undefined {
  const value = s[key];
  if (isMissing(value)) return undefined;
  if (!Array.isArray(value)) {
    log.push(`${key}: not a list, replaced by its default`);
    return undefined;
  }
  return repairList(value, schema, key, log, fill);
}

const upperName = (value: unknown): string => (typeof value === "string" ? value.trim().toUpperCase() : "");

export function migrateWorkspace(text: string): MigrationResult {
  try {
    const repairs: RepairLog = [];
    const workspace = migrate(text, repairs);
    return { ok: true, workspace, repairs };
  } catch (error) {
    return { ok: false, reason: error instanceof Error ? error.message : String(error) };
  }
}

function migrate(text: string, log: RepairLog): Workspace {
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
  const storedProfiles = storedRecords(s, "partyAProfiles", partyAProfileSchema, log);
  let profiles =
    storedProfiles && storedProfiles.length > 0 ? (storedProfiles as unknown as PartyAProfile[]) : d.partyAProfiles;
  if (!isMissing(s.defaultPartyAId) && typeof s.defaultPartyAId !== "string") log.push("defaultPartyAId: not a text");
  const storedDefaultId = typeof s.defaultPartyAId === "number" ? String(s.defaultPartyAId) : s.defaultPartyAId;
  let defaultId =
    typeof storedDefaultId === "string" && storedDefaultId !== "" ? storedDefaultId : String(profiles[0].id ?? "");

  // 3. Without a single named profile, the built-in profile takes their place.
  if (!profiles.some((p) => typeof p.name === "string" && p.name.trim() !== "")) {
    const builtIn = builtInPartyAProfile();
    profiles = [builtIn];
    defaultId = builtIn.id;
  }

  // 4. Contractor directory: older texts and emptied directories get the built-in firms.
  const directory = [...((storedRecords(s, "partyBDirectory", partyBProfileSchema, log) ?? []) as unknown as PartyBProfile[])];
  const version = typeof s.schemaVersion === "number" ? s.schemaVersion : 1;
  if (version < 2 || directory.length === 0) {
    for (const firm of builtInPartyBDirectory()) {
      const name = upperName(firm.name);
      if (!directory.some((b) => b.id === firm.id || upperName(b.name) === name)) directory.push(firm);
    }
  }

  // 5. Settings: stored members over the defaults, each of its type; a blank update address takes the default.
  if (!isMissing(s.settings) && !isObject(s.settings)) log.push("settings: not an object, replaced by the defaults");
  const storedSettings = isObject(s.settings) ? repairRecord(s.settings, settingsSchema, "settings", log) : {};
  // A margin the stored settings lack is the margin of their preset.
  const settings = { ...d.settings, ...presetMarginDefaults(storedSettings.preset), ...storedSettings } as AppSettings;
  if (typeof settings.updateManifestUrl !== "string" || settings.updateManifestUrl.trim() === "") {
    settings.updateManifestUrl = defaultUpdateManifestUrl;
  }

  // 6. The default workspace overlaid with the stored members, then the converted ones.
  const library = storedRecords(s, "legalBasisLibrary", legalBasisEntrySchema, log);
  const customTemplates = storedRecords(s, "customTemplates", customTemplateSchema, log);
  const signatures = storedRecords(s, "signatures", signatureImageSchema, log);
  // Every screen and document reads each member of a contract: one the stored record lacks reads as empty.
  const contracts = storedRecords(s, "contracts", contractSchema, log, "all");
  let theme = s.theme;
  if (!isMissing(theme) && theme !== "light" && theme !== "dark") {
    log.push(`theme: ${JSON.stringify(theme)} is no theme`);
    theme = d.theme;
  }
  return {
    ...d,
    ...s,
    schemaVersion: currentSchemaVersion,
    theme: (theme ?? d.theme) as Workspace["theme"],
    settings,
    partyAProfiles: profiles,
    defaultPartyAId: defaultId,
    partyBDirectory: directory,
    legalBasisLibrary: library && library.length > 0 ? (library as unknown as Workspace["legalBasisLibrary"]) : d.legalBasisLibrary,
    customTemplates: (customTemplates ?? []) as unknown as Workspace["customTemplates"],
    signatures: (signatures ?? []) as unknown as Workspace["signatures"],
    contracts: (contracts ?? []) as unknown as Workspace["contracts"],
  };
}
