// Pure changes of a list of rows found by id, for the row buttons of every list: each gives a new list and
// leaves the old one as it was.

/** The row with `id` changed by `patch`; other rows are kept as they are. */
export function patchRow<T extends { id: string }>(rows: readonly T[], id: string, patch: Partial<T>): T[] {
  return rows.map((row) => (row.id === id ? { ...row, ...patch } : row));
}

/** Without the row with `id`. */
export function removeRow<T extends { id: string }>(rows: readonly T[], id: string): T[] {
  return rows.filter((row) => row.id !== id);
}

/** The row with `id` swapped with its neighbour above (-1) or below (+1); a move past either end does nothing. */
export function moveRow<T extends { id: string }>(rows: readonly T[], id: string, direction: -1 | 1): T[] {
  const from = rows.findIndex((row) => row.id === id);
  const to = from + direction;
  if (from < 0 || to < 0 || to >= rows.length) return [...rows];
  const next = [...rows];
  [next[from], next[to]] = [next[to], next[from]];
  return next;
}

/** The row at `index` replaced by `change` of it; other rows are kept as they are, and so is a list without it. */
export function updateRowAt<T>(rows: readonly T[], index: number, change: (row: T) => T): T[] {
  return rows.map((row, i) => (i === index ? change(row) : row));
}

/** Without the row at `index`. */
export function removeRowAt<T>(rows: readonly T[], index: number): T[] {
  return rows.filter((_, i) => i !== index);
}
