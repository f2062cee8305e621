// The preview pane's computations: zoom steps, the signature switch's face, the page estimate, the issue links and
// the tab strip's arrows.
import type { ValidationIssue } from "../../../calc";

export const defaultZoom = 0.76;
export const minZoom = 0.5;
export const maxZoom = 1.25;
const zoomStep = 0.1;

const twoDecimals = (value: number): number => Math.round(value * 100) / 100;

export function zoomOut(zoom: number): number {
  return Math.max(minZoom, twoDecimals(zoom - zoomStep));
}

export function zoomIn(zoom: number): number {
  return Math.min(maxZoom, twoDecimals(zoom + zoomStep));
}

export function zoomPercent(zoom: number): string {
  return Math.round(zoom * 100) + "%";
}

/** 210 mm at 96 pixels per inch. */
export const sheetWidthPx = (210 / 25.4) * 96;

/**
 * The zoom that fits the sheet into the desk: the usual zoom when a sheet at that zoom fits `deskWidth` (the width
 * the desk offers inside its side space), else the largest zoom in hundredths at which it does, not below the least
 * zoom. A desk not measured yet (0) takes the usual zoom.
 */
export function fitZoom(deskWidth: number): number {
  if (!(deskWidth > 0)) return defaultZoom;
  const fits = Math.floor((deskWidth / sheetWidthPx) * 100 + 1e-9) / 100;
  return Math.max(minZoom, Math.min(defaultZoom, fits));
}

export type SignatureTone = "neutral" | "amber" | "green";

/** The switch's text and colour: off; on with no image assigned; on with n images assigned. */
export function signatureSwitchFace(showSignatures: boolean, assigned: number): { label: string; tone: SignatureTone } {
  if (!showSignatures) return { label: "Chữ ký: Tắt", tone: "neutral" };
  if (assigned === 0) return { label: "Chữ ký: Chưa gắn", tone: "amber" };
  return { label: `Chữ ký: Bật (${assigned})`, tone: "green" };
}

/** The height of an A4 page in screen pixels: 297 mm at 96 pixels per inch. */
export const a4PageHeightPx = 1122.5;

/**
 * How many A4 heights the sheet column spans, at least one. The measured height comes in whole pixels, so a sheet of
 * exactly one page (1122.52 px, 1123 once rounded) must not read as two: up to one pixel over a page counts as within it.
 */
export function pageEstimate(columnHeight: number): number {
  return Math.max(1, Math.ceil((columnHeight - 1) / a4PageHeightPx));
}

/** The issues shown as links (the first three) and how many more there are. */
export function issueLinks(issues: readonly ValidationIssue[]): { shown: ValidationIssue[]; more: number } {
  return { shown: issues.slice(0, 3), more: Math.max(0, issues.length - 3) };
}

/** How far an arrow scrolls the tab strip. */
export const tabScrollStep = 220;

/** Which arrows of the tab strip are enabled: more than 4 pixels hidden on that side. */
export function tabArrows(strip: { scrollLeft: number; clientWidth: number; scrollWidth: number }): { left: boolean; right: boolean } {
  return {
    left: strip.scrollLeft > 4,
    right: strip.scrollWidth - strip.clientWidth - strip.scrollLeft > 4,
  };
}

/** A wheel turned over the strip scrolls it sideways by its vertical amount when that is the larger movement. */
export function sidewaysWheel(deltaX: number, deltaY: number): number | null {
  return Math.abs(deltaY) > Math.abs(deltaX) ? deltaY : null;
}
