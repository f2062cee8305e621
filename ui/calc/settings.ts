// Settings page calculations: margin entries and presets, the backup file name and the check of a restored file.

import { pageLayout, presetMargins, type AppSettings, type ExportFormat, type ExportMode } from "../model";
import { readNumber } from "./number";

/** The four margin members of the settings. */
export type MarginField = "marginTopMm" | "marginBottomMm" | "marginLeftMm" | "marginRightMm";
/** The presets that have fixed margins. */
export type NamedMarginPreset = "nd30_2020" | "legacy_template";

/** Margin written for an entry that gives no usable width. */
export const fallbackMarginMm = 20;

/** A typed margin in millimetres: empty, zero, negative or unreadable entries give 20; any other number as typed. */
export function readMarginEntry(entry: unknown): number {
  const value = readNumber(entry);
  return value > 0 ? value : fallbackMarginMm;
}

/** The settings change of typing into one margin field: that margin, and the preset becomes "custom". */
export function marginEntryChange(field: MarginField, entry: unknown): Partial<AppSettings> {
  return { preset: "custom", [field]: readMarginEntry(entry) };
}

/** The two margin presets: their margins in millimetres and the notice shown when one is applied. */
export const marginPresets: Record<
  NamedMarginPreset,
  { marginTopMm: number; marginBottomMm: number; marginLeftMm: number; marginRightMm: number; notice: string }
> = {
  nd30_2020: { ...presetMargins.nd30_2020, notice: "Đã áp dụng lề chuẩn Nghị định 30/2020/NĐ-CP." },
  legacy_template: { ...presetMargins.legacy_template, notice: "Đã áp dụng lề theo đúng mẫu hợp đồng cũ." },
};

/** The settings change of choosing a preset card: the preset and its four margins at once. */
export function marginPresetChange(preset: NamedMarginPreset): Partial<AppSettings> {
  const { marginTopMm, marginBottomMm, marginLeftMm, marginRightMm } = marginPresets[preset];
  return { preset, marginTopMm, marginBottomMm, marginLeftMm, marginRightMm };
}

/** The margin members, top, bottom, left, right. */
export const marginMembers: readonly MarginField[] = Object.freeze(["marginTopMm", "marginBottomMm", "marginLeftMm", "marginRightMm"]);

/**
 * Whether a preset card stands for the margins the documents are printed with: its preset is the chosen one and the
 * margins printed are its own.
 */
export function presetInForce(settings: AppSettings, preset: NamedMarginPreset): boolean {
  if (settings.preset !== preset) return false;
  const printed = pageLayout(settings);
  return marginMembers.every((member) => printed[member] === marginPresets[preset][member]);
}

/**
 * The packing and the format the export dialog starts with: the stored ones where the dialog offers them, else
 * one file per document and Word only.
 */
export function exportDefaults(settings: Partial<Pick<AppSettings, "defaultExportMode" | "defaultExportFormat">>): {
  mode: ExportMode;
  format: ExportFormat;
} {
  const format = settings.defaultExportFormat;
  return {
    mode: settings.defaultExportMode === "merged" ? "merged" : "split",
    format: format === "both" || format === "pdf" ? format : "docx",
  };
}

/** Default name of a backup file: the date is the UTC date of the moment given. */
export function backupFileName(now: Date = new Date()): string {
  return `QuenlarStudio_Backup_${now.toISOString().slice(0, 10)}.json`;
}

/** True for a value a backup may restore: an object (not a list) whose `contracts` is a list. */
export function isWorkspaceShape(value: unknown): value is Record<string, unknown> & { contracts: unknown[] } {
  return typeof value === "object" && value !== null && !Array.isArray(value) && Array.isArray((value as { contracts?: unknown }).contracts);
}

/** Message for a backup whose content is not a workspace. */
export const backupShapeMessage = "Tệp sao lưu không đúng định dạng.";
/** Message for a backup text that does not parse, in the browser. */
export const browserBackupParseMessage = "Tệp sao lưu không hợp lệ.";

/**
 * Reads the text of a backup file: the parsed workspace, or the message to show. A text that does not parse gives
 * the JSON reader's message on the desktop and "Tệp sao lưu không hợp lệ." in the browser; a value of another
 * shape gives "Tệp sao lưu không đúng định dạng." in both.
 */
export function readBackupText(
  text: string,
  where: "desktop" | "browser",
): { ok: true; workspace: Record<string, unknown> } | { ok: false; message: string } {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (error) {
    return { ok: false, message: where === "browser" ? browserBackupParseMessage : String((error as Error)?.message ?? error) };
  }
  return isWorkspaceShape(value) ? { ok: true, workspace: value } : { ok: false, message: backupShapeMessage };
}
