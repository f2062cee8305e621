// The page layout of the settings as the documents use it: the Word writer and the preview sheet both read the size,
// line spacing and margins through `pageLayout`, so a value that holds no usable measure falls back to the same
// default in both, and no Word file is written with a size, spacing or margin Word refuses.

import { defaultSettings } from "./seed";
import type { AppSettings } from "./types";

export type MarginMembers = Pick<AppSettings, "marginTopMm" | "marginBottomMm" | "marginLeftMm" | "marginRightMm">;
export type PageLayout = MarginMembers & Pick<AppSettings, "fontSizePt" | "lineSpacing">;

/** The margins of the two named presets, in millimetres. */
export const presetMargins: Readonly<Record<"nd30_2020" | "legacy_template", Readonly<MarginMembers>>> = Object.freeze({
  nd30_2020: Object.freeze({ marginTopMm: 20, marginBottomMm: 20, marginLeftMm: 30, marginRightMm: 15 }),
  legacy_template: Object.freeze({ marginTopMm: 20, marginBottomMm: 15, marginLeftMm: 25, marginRightMm: 18 }),
});

/** The margins a preset stands for: its own for "legacy_template", the standard ones for any other value. */
export function presetMarginDefaults(preset: unknown): Readonly<MarginMembers> {
  return preset === "legacy_template" ? presetMargins.legacy_template : presetMargins.nd30_2020;
}

/** The bounds Word accepts: text sizes of 1 to 1638 pt, line spacing of 0.06 to 132 lines. */
const fontSizeRange = [1, 1638] as const;
const lineSpacingRange = [0.06, 132] as const;
/** An A4 page in millimetres, and the least text area the margins must leave on it. */
const pageMm = { width: 210, height: 297 };
const leastTextMm = 50;

const within = (value: unknown, [low, high]: readonly [number, number]): value is number =>
  typeof value === "number" && Number.isFinite(value) && value >= low && value <= high;

const positive = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value > 0;

/**
 * The size, line spacing and margins to lay pages out with: each stored value that is a usable measure as it stands,
 * any other the default (13.5 pt, 1.2 lines, the margins of the preset). Two opposite margins that leave less than
 * 50 mm of text between them both take the preset's.
 */
export function pageLayout(settings: Partial<AppSettings> | null | undefined): PageLayout {
  const s = settings ?? {};
  const margins = presetMarginDefaults(s.preset);
  const margin = (key: keyof MarginMembers): number => (positive(s[key]) ? s[key] : margins[key]);
  let [top, bottom, left, right] = [margin("marginTopMm"), margin("marginBottomMm"), margin("marginLeftMm"), margin("marginRightMm")];
  if (left + right > pageMm.width - leastTextMm) [left, right] = [margins.marginLeftMm, margins.marginRightMm];
  if (top + bottom > pageMm.height - leastTextMm) [top, bottom] = [margins.marginTopMm, margins.marginBottomMm];
  return {
    fontSizePt: within(s.fontSizePt, fontSizeRange) ? s.fontSizePt : defaultSettings.fontSizePt,
    lineSpacing: within(s.lineSpacing, lineSpacingRange) ? s.lineSpacing : defaultSettings.lineSpacing,
    marginTopMm: top,
    marginBottomMm: bottom,
    marginLeftMm: left,
    marginRightMm: right,
  };
}

const laidOut = new WeakMap<object, AppSettings>();

/**
 * The settings with their layout members as `pageLayout` gives them: the same object when they already are, else one
 * copy per settings object (so that what is built from the settings is recognised as built from the same).
 */
export function withPageLayout<S extends AppSettings>(settings: S): S {
  const known = laidOut.get(settings);
  if (known !== undefined) return known as S;
  const layout = pageLayout(settings);
  const same = (Object.keys(layout) as (keyof PageLayout)[]).every((key) => Object.is(settings[key], layout[key]));
  const result = same ? settings : { ...settings, ...layout };
  laidOut.set(settings, result);
  return result;
}
