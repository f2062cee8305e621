// Small text helpers of the contract texts.

/** True for a missing text or one that is empty after trimming. */
export function isBlank(text: string | null | undefined): boolean {
  return typeof text !== "string" || text.trim() === "";
}

/** The text trimmed, its first character upper-cased; a missing or blank text gives "". */
export function capitalizeFirst(text: string | null | undefined): string {
  if (typeof text !== "string") return "";
  const trimmed = text.trim();
  return trimmed ? trimmed.charAt(0).toUpperCase() + trimmed.slice(1) : "";
}
