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

/** The most decimals a quantity prints: ten-thousandths, a square metre to the square centimetre. */
export const quantityDecimals = 4;

/**
 * A quantity as typed: "." between thousands and, for a fraction, "," before its decimals ("38,4", "1.500,5"),
 * at most four of them (rounded half up), so the binary noise of a sum (0.1 + 0.2) never prints. A quantity that
 * prints as a whole 1 to 9 gets a leading zero ("01"–"09"); a value that is not a finite number is "0".
 */
export function formatQuantity(value: number): string {
  const text = formatDecimal(value, quantityDecimals);
  return /^[1-9]$/.test(text) ? "0" + text : text;
}

/**
 * A number in the Vietnamese number format: "." between thousands and, for a fraction, "," before at most
 * `decimals` decimals (rounded half up, trailing zeros dropped). A value of 10^15 or more in units of the last
 * decimal is written whole.
 */
export function formatDecimal(value: number, decimals = 3): string {
  const unit = 10 ** decimals;
  if (!Number.isFinite(value) || Math.abs(value) * unit >= 1e15) return formatMoney(value);
  const scaled = roundHalfUp(value * unit);
  const negative = scaled < 0;
  const abs = Math.abs(scaled);
  const whole = Math.floor(abs / unit);
  const fraction = String(abs - whole * unit).padStart(decimals, "0").replace(/0+$/, "");
  const text = groupDigits(whole) + (fraction ? "," + fraction : "");
  return negative && text !== "0" ? "-" + text : text;
}
