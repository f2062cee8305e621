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
