// Offering bytes to the user as a download, the plain browser's stand-in for writing files.

/** The name of a browser download taken from a path: the text after the last "/" or "\". */
export function lastPathSegment(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

export type Download = (data: Blob | Uint8Array<ArrayBuffer>, fileName: string) => void;

/**
 * Offers bytes to the user as a download: a temporary address for the bytes and a temporary link, activated
 * once and removed at once; the address is released 1,500 ms later.
 */
export function downloadBlob(data: Blob | Uint8Array<ArrayBuffer>, fileName: string, type?: string): void {
  const blob = data instanceof Blob ? data : new Blob([data], type ? { type } : {});
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  link.style.display = "none";
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1500);
}
