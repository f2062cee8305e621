// Types of the font-metrics generator, for the test that holds the committed table to the installed face.
export const defaultFontDir: string;
export const ranges: readonly (readonly [number, number])[];
export function readAdvanceWidths(bytes: Uint8Array, codePoints: readonly number[]): { unitsPerEm: number; widths: number[] };
export function rangeWidths(file: string): { unitsPerEm: number; ranges: number[][] };
