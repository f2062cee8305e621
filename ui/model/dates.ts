// Calendar dates of the documents: "YYYY-MM-DD" texts in local time.
// Arithmetic is done on calendar fields (never by adding milliseconds to a local
// midnight), so a daylight-saving change cannot shift a date.

import type { IsoDate, ParsedDate } from "./types";

const pad2 = (n: number): string => String(n).padStart(2, "0");
const pad4 = (n: number): string => String(n).padStart(4, "0");

function isoFromParts(year: number, month: number, day: number): IsoDate {
  return `${pad4(year)}-${pad2(month)}-${pad2(day)}`;
}

/** Today's local date. */
export function todayIso(): IsoDate {
  const now = new Date();
  return isoFromParts(now.getFullYear(), now.getMonth() + 1, now.getDate());
}

/** The current local year. */
export function currentYear(): number {
  return new Date().getFullYear();
}

/** The present moment as a stored timestamp (ISO 8601 UTC with milliseconds). */
export function nowTimestamp(): string {
  return new Date().toISOString();
}

/**
 * Reads "YYYY-M-D" (month and day with one or two digits) after trimming. A month
 * outside 1..12 or a day outside 1..31 gives undefined; the month's length plays no part.
 */
export function parseIsoDate(text: string): ParsedDate | undefined {
  if (typeof text !== "string") return undefined;
  const m = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(text.trim());
  if (!m) return undefined;
  const year = Number(m[1]);
  const month = Number(m[2]);
  const day = Number(m[3]);
  if (month < 1 || month > 12 || day < 1 || day > 31) return undefined;
  return { year, month, day };
}

/**
 * The calendar date `days` later (earlier when negative); months and years roll over.
 * A text that is not a date is returned unchanged.
 */
export function addDays(date: IsoDate, days: number): IsoDate {
  const p = parseIsoDate(date);
  if (!p) return date;
  // UTC has no daylight saving: the calendar fields come out exact.
  const d = new Date(0);
  d.setUTCFullYear(p.year, p.month - 1, p.day + Math.trunc(days));
  return isoFromParts(d.getUTCFullYear(), d.getUTCMonth() + 1, d.getUTCDate());
}

/** "ngày 05 tháng 02 năm 2025"; the month has two digits only for January and February. */
export function formatLongDate(date: IsoDate): string {
  const p = parseIsoDate(date);
  if (!p) return "ngày ..... tháng ..... năm .....";
  const month = p.month <= 2 ? pad2(p.month) : String(p.month);
  return `ngày ${pad2(p.day)} tháng ${month} năm ${p.year}`;
}

/** "Place, ngày … tháng … năm …"; a blank place prints eight dots. */
export function formatPlaceDate(place: string, date: IsoDate): string {
  const trimmed = typeof place === "string" ? place.trim() : "";
  return `${trimmed === "" ? "........" : trimmed}, ${formatLongDate(date)}`;
}

/** "09/03/2025"; an unreadable date prints ".../.../......". */
export function formatShortDate(date: IsoDate): string {
  const p = parseIsoDate(date);
  if (!p) return ".../.../......";
  return `${pad2(p.day)}/${pad2(p.month)}/${p.year}`;
}
