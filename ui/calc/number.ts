// Number reading and rounding shared by every calculation and format.

/**
 * A record field read as a number: a finite number as it is, a text that reads as a
 * finite number as that number; anything else (missing, null, empty, not a number,
 * infinite) counts as 0.
 */
export function readNumber(value: unknown): number {
  if (typeof value === "number") return Number.isFinite(value) ? value : 0;
  if (typeof value === "string") {
    const text = value.trim();
    if (text === "") return 0;
    const n = Number(text);
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}

/**
 * Removes the binary noise that decimal arithmetic leaves in a double
 * (1.005 × 500 = 502.49999999999994) by going through 15 significant digits.
 * Only done while the text keeps at least two decimals, so the integer part is
 * never touched and a true fraction such as .45 can never turn into .5.
 */
export function snapDecimal(value: number): number {
  if (!Number.isFinite(value) || Number.isInteger(value) || Math.abs(value) >= 1e13) return value;
  return Number(value.toPrecision(15));
}

/**
 * The one rounding of the system: to the nearest whole number, halves towards
 * positive infinity (2.5 → 3, −2.5 → −2), decimal-correct, never −0.
 * A value that is not a finite number gives 0.
 */
export function roundHalfUp(value: number): number {
  if (!Number.isFinite(value)) return 0;
  const snapped = snapDecimal(value);
  const rounded = Number.isInteger(snapped) ? snapped : Math.floor(snapped + 0.5);
  return rounded === 0 ? 0 : rounded;
}
