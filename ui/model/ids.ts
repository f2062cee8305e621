// Record identifiers: prefix, "_", creation time in base 36, "_", five random base-36 digits.

export function newId(prefix = "id"): string {
  // The random part is the first five digits after "0."; it is shorter in the rare case
  // that the fraction has fewer digits (0 gives none).
  const random = Math.random().toString(36).slice(2, 7);
  return `${prefix}_${Date.now().toString(36)}_${random}`;
}
