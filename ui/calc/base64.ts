// Base64 and data URLs as the page reads them (file downloads, images embedded in documents).

/**
 * Decodes standard Base64 leniently: ASCII white space is skipped and missing "=" padding accepted. Of a text
 * with a "," (a data URL) everything after the first "," is decoded, so a further "," fails like any other
 * character outside the alphabet.
 */
export function base64ToBytes(text: string): Uint8Array<ArrayBuffer> {
  const comma = text.indexOf(",");
  const payload = comma >= 0 ? text.slice(comma + 1) : text;
  let binary: string;
  try {
    binary = atob(payload);
  } catch {
    throw new Error("Dữ liệu Base64 không hợp lệ.");
  }
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
