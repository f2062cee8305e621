import { defaultSettings, defaultWorkspace, type AppSettings } from "../model";
import {
  backupFileName,
  exportDefaults,
  isWorkspaceShape,
  marginEntryChange,
  marginPresetChange,
  presetInForce,
  readBackupText,
  readMarginEntry,
} from "./settings";

describe("readMarginEntry", () => {
  it.each<[unknown, number]>([
    ["", 20],
    ["  ", 20],
    ["0", 20],
    ["abc", 20],
    ["-5", 20],
    ["-0.5", 20],
    ["Infinity", 20],
    ["5", 5],
    ["60", 60],
    ["12.5", 12.5],
    [" 25 ", 25],
    [30, 30],
    [-3, 20],
    [NaN, 20],
    [undefined, 20],
  ])("%j → %d", (entry, expected) => {
    expect(readMarginEntry(entry)).toBe(expected);
  });

  it("typing a margin switches to the custom preset even with a preset's value", () => {
    expect(marginEntryChange("marginLeftMm", "30")).toEqual({ preset: "custom", marginLeftMm: 30 });
    expect(marginEntryChange("marginTopMm", "-5")).toEqual({ preset: "custom", marginTopMm: 20 });
  });
});

describe("marginPresetChange", () => {
  it.each([
    ["nd30_2020", [20, 20, 30, 15]],
    ["legacy_template", [20, 15, 25, 18]],
  ] as const)("%s writes the preset and its four margins at once", (preset, [top, bottom, left, right]) => {
    expect(marginPresetChange(preset)).toEqual({
      preset,
      marginTopMm: top,
      marginBottomMm: bottom,
      marginLeftMm: left,
      marginRightMm: right,
    });
  });
});

describe("what the settings page shows for stored values", () => {
  it.each<[Partial<AppSettings>, boolean, boolean]>([
    [{}, true, false],
    [{ preset: "legacy_template", marginTopMm: 20, marginBottomMm: 15, marginLeftMm: 25, marginRightMm: 18 }, false, true],
    // The preset named, other margins printed: no card stands for them.
    [{ marginLeftMm: 25 }, false, false],
    [{ preset: "legacy_template" }, false, false],
    // A margin that cannot be used prints as the preset's.
    [{ marginTopMm: -5 }, true, false],
    [{ marginLeftMm: 150 }, true, false],
    [{ preset: "custom" }, false, false],
  ])("preset cards for %j: standard %s, legacy %s", (patch, standard, legacy) => {
    const settings = { ...defaultSettings, ...patch };
    expect([presetInForce(settings, "nd30_2020"), presetInForce(settings, "legacy_template")]).toEqual([standard, legacy]);
  });

  it.each<[unknown, unknown, ReturnType<typeof exportDefaults>]>([
    ["split", "docx", { mode: "split", format: "docx" }],
    ["merged", "pdf", { mode: "merged", format: "pdf" }],
    ["merged", "both", { mode: "merged", format: "both" }],
    ["zip", "xlsx", { mode: "split", format: "docx" }],
    [undefined, null, { mode: "split", format: "docx" }],
  ])("export defaults %j and %j start the dialog at %j", (defaultExportMode, defaultExportFormat, shown) => {
    expect(exportDefaults({ defaultExportMode, defaultExportFormat } as Partial<AppSettings>)).toEqual(shown);
  });
});

describe("backupFileName", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it("carries the UTC date, also just after local midnight in Asia/Ho_Chi_Minh", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date("2025-03-01T17:30:00Z"));
    expect(new Date().getDate()).toBe(2);
    expect(backupFileName()).toBe("QuenlarStudio_Backup_2025-03-01.json");
  });

  it.each([
    ["2025-03-01T16:59:59Z", "QuenlarStudio_Backup_2025-03-01.json"],
    ["2025-12-31T23:59:59.999Z", "QuenlarStudio_Backup_2025-12-31.json"],
    ["2026-01-01T00:00:00Z", "QuenlarStudio_Backup_2026-01-01.json"],
  ])("%s → %s", (moment, expected) => {
    expect(backupFileName(new Date(moment))).toBe(expected);
  });
});

describe("restoring a backup", () => {
  it.each<[unknown, boolean]>([
    [{ contracts: [] }, true],
    [defaultWorkspace(), true],
    [{ contracts: {} }, false],
    [{ contracts: null }, false],
    [{}, false],
    [[], false],
    [Object.assign([], { contracts: [] }), false],
    [null, false],
    ["{}", false],
    [42, false],
  ])("%j is a workspace: %s", (value, expected) => {
    expect(isWorkspaceShape(value)).toBe(expected);
  });

  it.each([
    ["desktop", '{"contracts":[],"theme":"dark"}', { ok: true, workspace: { contracts: [], theme: "dark" } }],
    ["browser", '{"contracts":[]}', { ok: true, workspace: { contracts: [] } }],
    ["desktop", '{"partyBDirectory":[]}', { ok: false, message: "Tệp sao lưu không đúng định dạng." }],
    ["browser", "[1,2]", { ok: false, message: "Tệp sao lưu không đúng định dạng." }],
    ["browser", "null", { ok: false, message: "Tệp sao lưu không đúng định dạng." }],
    ["browser", "{contracts: []}", { ok: false, message: "Tệp sao lưu không hợp lệ." }],
    ["browser", "", { ok: false, message: "Tệp sao lưu không hợp lệ." }],
  ] as const)("%s: %j", (where, text, expected) => {
    expect(readBackupText(text, where)).toEqual(expected);
  });

  it("on the desktop a text that does not parse gives the JSON reader's message", () => {
    const text = '{"contracts": [}';
    let reader = "";
    try {
      JSON.parse(text);
    } catch (error) {
      reader = (error as Error).message;
    }
    expect(reader).not.toBe("");
    expect(readBackupText(text, "desktop")).toEqual({ ok: false, message: reader });
  });
});
