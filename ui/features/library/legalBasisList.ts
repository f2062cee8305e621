// Changes of the legal-basis library as the library page makes them: each gives a new list, the old one stays.
import { newId, type LegalBasisEntry } from "../../model";

/** The list with the entry of the same id replaced. */
export function replaceEntry(list: readonly LegalBasisEntry[], entry: LegalBasisEntry): LegalBasisEntry[] {
  return list.map((e) => (e.id === entry.id ? entry : e));
}

export function removeEntry(list: readonly LegalBasisEntry[], id: string): LegalBasisEntry[] {
  return list.filter((e) => e.id !== id);
}

/**
 * The entry moved one place up (-1) or down (+1): taken out and put in at its position plus the step. Gives the
 * same list when the entry is unknown or the target lies outside the list.
 */
export function moveEntry(list: LegalBasisEntry[], id: string, step: -1 | 1): LegalBasisEntry[] {
  const from = list.findIndex((e) => e.id === id);
  const to = from + step;
  if (from < 0 || to < 0 || to >= list.length) return list;
  const moved = [...list];
  const [entry] = moved.splice(from, 1);
  moved.splice(to, 0, entry);
  return moved;
}

/** A custom entry from the add block's inputs, or null when the full text is blank. */
export function customEntry(label: string, text: string): LegalBasisEntry | null {
  const fullText = text.trim();
  if (fullText === "") return null;
  return { id: newId("lb"), label: label.trim() || "Căn cứ tùy chỉnh", text: fullText, enabledByDefault: true, category: "custom" };
}
