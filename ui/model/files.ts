// Generated files as they travel to the host or to the browser's downloads.

/** One generated file: its name and its bytes in standard Base64. */
export interface BundleFileInput {
  fileName: string;
  base64Data: string;
}
