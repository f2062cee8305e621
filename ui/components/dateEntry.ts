// A calendar date typed as the page shows it, day/month/year, and the year-month-day text that is stored.
import { formatShortDate, parseIsoDate } from "../model";

const pad2 = (n: number): string => String(n).padStart(2, "0");

/** How the field shows a stored date: "05/03/2025"; empty for none, and an unreadable text as it stands. */
export function dateEntryText(stored: string | null | undefined): string {
  const text = stored ?? "";
  return parseIsoDate(text) ? formatShortDate(text) : text;
}

/** A stored date in the form a native date control takes ("2025-03-05"), or "" when it cannot be read. */
export function pickerValue(stored: string | null | undefined): string {
  const parsed = parseIsoDate(stored ?? "");
  return parsed && isCalendarDate(parsed.year, parsed.month, parsed.day) ? isoOf(parsed.year, parsed.month, parsed.day) : "";
}

function isoOf(year: number, month: number, day: number): string {
  return `${year}-${pad2(month)}-${pad2(day)}`;
}

function isCalendarDate(year: number, month: number, day: number): boolean {
  if (year < 1000 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  // Day 0 of the next month is the last day of this one; UTC has no daylight saving to shift it.
  return day <= new Date(Date.UTC(year, month, 0)).getUTCDate();
}

/**
 * What a typed entry stores: "" for a blank entry, the year-month-day text of a whole calendar date, and null for
 * anything else (an entry still being typed, or no such day). Day, month and a four-digit year, separated by "/",
 * "." or "-" ("5/3/2025", "05.03.2025"), or eight digits in a row ("05032025"); a pasted "2025-03-05" is read too.
 */
export function readDateEntry(text: string): string | null {
  const entry = text.trim();
  if (entry === "") return "";
  const dayFirst = /^(\d{1,2})\s*[/.-]\s*(\d{1,2})\s*[/.-]\s*(\d{4})$/.exec(entry) ?? /^(\d{2})(\d{2})(\d{4})$/.exec(entry);
  const yearFirst = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(entry);
  if (!dayFirst && !yearFirst) return null;
  const [year, month, day] = dayFirst ? [dayFirst[3], dayFirst[2], dayFirst[1]].map(Number) : [yearFirst![1], yearFirst![2], yearFirst![3]].map(Number);
  return isCalendarDate(year, month, day) ? isoOf(year, month, day) : null;
}
