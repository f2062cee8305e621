// Amounts of đồng read out in Vietnamese words.

import { groupDigits, thousandGroups } from "./format";
import { roundHalfUp } from "./number";
import { capitalizeFirst } from "./text";

export const vietDigitWords: readonly string[] = [
  "không",
  "một",
  "hai",
  "ba",
  "bốn",
  "năm",
  "sáu",
  "bảy",
  "tám",
  "chín",
];

/** One scale word per group of three digits counted from the right (group 0 has none). */
export const vietScaleWords: readonly string[] = ["", "nghìn", "triệu", "tỷ", "nghìn tỷ", "triệu tỷ"];

export interface AmountInWordsOptions {
  /** Text after the words; default "đồng y./.". */
  suffix?: string;
  /** Upper-case the first character; default true. */
  capitalize?: boolean;
}

const DEFAULT_SUFFIX = "đồng y./.";

/**
 * The words of one group of three digits (0–999). `full` is false for the leftmost
 * group of an amount and true for every other group, whose hundreds are always read.
 */
export function readThreeDigits(value: number, full: boolean): string {
  const v = Math.min(999, Math.max(0, Math.trunc(Number.isFinite(value) ? value : 0)));
  const h = Math.floor(v / 100);
  const t = Math.floor(v / 10) % 10;
  const u = v % 10;
  const words: string[] = [];
  if (h > 0 || full) words.push(vietDigitWords[h], "trăm");
  if (t === 0) {
    if (u > 0 && (h > 0 || full)) words.push("linh", vietDigitWords[u]);
    else if (u > 0) words.push(vietDigitWords[u]);
  } else if (t === 1) {
    words.push("mười");
    if (u === 5) words.push("lăm");
    else if (u > 0) words.push(vietDigitWords[u]);
  } else {
    words.push(vietDigitWords[t], "mươi");
    if (u === 1) words.push("mốt");
    else if (u === 5) words.push("lăm");
    else if (u === 4) words.push("tư");
    else if (u > 0) words.push(vietDigitWords[u]);
  }
  return words.join(" ");
}

function collapseSpaces(text: string): string {
  return text.replace(/\s+/g, " ");
}

function finish(text: string, capitalize: boolean): string {
  return capitalize ? capitalizeFirst(text) : text.trim();
}

/**
 * An amount in words followed by the suffix, e.g. 21 → "Hai mươi mốt đồng y./.".
 * The amount is rounded to whole đồng first; a non-finite amount reads as 0. Amounts
 * from 10^18 on have no scale word left and are written in figures before the suffix.
 */
export function amountInWords(amount: number, options: AmountInWordsOptions = {}): string {
  const suffix = options.suffix ?? DEFAULT_SUFFIX;
  const capitalize = options.capitalize ?? true;
  const value = roundHalfUp(amount);
  if (value === 0) return finish("không " + suffix, capitalize);
  if (Math.abs(value) >= 1e18) return finish(collapseSpaces(groupDigits(value) + " " + suffix), capitalize);

  const groups = thousandGroups(value).map(Number);
  const parts: string[] = [];
  groups.forEach((group, position) => {
    if (group === 0) return;
    const scale = vietScaleWords[groups.length - 1 - position];
    const words = readThreeDigits(group, position > 0);
    parts.push(scale ? words + " " + scale : words);
  });
  return finish(collapseSpaces((value < 0 ? "âm " : "") + parts.join(" ") + " " + suffix), capitalize);
}
