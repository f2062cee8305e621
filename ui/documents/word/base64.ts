// Bytes to standard Base64: with the platform's own encoder of byte arrays where it has one, else through btoa a
// slice at a time (a whole file at once would need one argument per byte).

/** A multiple of 3, so that the slices' encodings join without padding in between. */
const sliceBytes = 3 * 8192;

const nativeToBase64 = (Uint8Array.prototype as { toBase64?: (this: Uint8Array) => string }).toBase64;

export function bytesToBase64(bytes: Uint8Array): string {
  if (nativeToBase64) return nativeToBase64.call(bytes);
  let out = "";
  for (let at = 0; at < bytes.length; at += sliceBytes) {
    const slice = bytes.subarray(at, at + sliceBytes);
    out += btoa(String.fromCharCode.apply(null, slice as unknown as number[]));
  }
  return out;
}
