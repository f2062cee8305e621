// Amounts and quantities in figures. Digit grouping is done here, never by the
// machine's locale, so every computer writes "1.234.567".

import { roundHalfUp } from "./number";

/** The digits of a whole number's magnitude in groups of three, leftmost (highest) group first. */
export function thousandGroups(whole: number): string[] {
  const digits = BigInt(Math.abs(whole)).toString();
  const groups: string[] = [];
  for (let end = digits.length; end > 0; end -= 3) groups.unshift(digits.slice(Math.max(0, end - 3), end));
  return groups;
}

/** Whole-number digits grouped by three with "." from the right; a leading "-" when negative. */
export function groupDigits(whole: number): string {
  return (whole < 0 ? "-" : "") + thousandGroups(whole).join(".");
}

/** An amount in figures, rounded to whole đồng, without unit; a non-finite value is "0". */
export function formatMoney(value: number): string {
  return groupDigits(roundHalfUp(value));
}

/** A quantity: whole 1 to 9 with a leading zero ("01"–"09"), otherwise as formatMoney. */
export function formatQuantity(value: number): string {
  if (Number.isInteger(value) && value >= 1 && value <= 9) return "0" + value;
  return formatMoney(value);
}

/**
 * A number in the Vietnamese number format: "." between thousands and, for a
 * fraction, "," before at most three decimals (rounded half up, trailing zeros dropped).
 * From 10^12 on the value is written whole.
 */
export function formatDecimal(value: number): string {
  if (!Number.isFinite(value) || Math.abs(value) >= 1e12) return formatMoney(value);
  const thousandths = roundHalfUp(value * 1000);
  const negative = thousandths < 0;
  const abs = Math.abs(thousandths);
  const whole = Math.floor(abs / 1000);
  const fraction = String(abs - whole * 1000).padStart(3, "0").replace(/0+$/, "");
  const text = groupDigits(whole) + (fraction ? "," + fraction : "");
  return negative && text !== "0" ? "-" + text : text;
}
