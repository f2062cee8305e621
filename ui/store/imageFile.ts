// Choosing an image file for a signature or stamp: the host's file dialog on the desktop, the browser's file
// chooser elsewhere. Gives the image (the host's data URL, or the browser's file) with the name proposed for it;
// images over 25 MB are refused before anything decodes them.
import { defaultImageName } from "../calc";
import { readImageAsDataUrl, type Host } from "../host";

/** Largest image file accepted, in bytes. */
export const maxImageFileBytes = 25 * 1024 * 1024;
export const imageTooLarge = "Ảnh chữ ký quá lớn (trên 25 MB), không thể tải.";
export const imageDialogTitle = "Chọn ảnh chữ ký hoặc con dấu (PNG/JPG)";
const browserAccept = "image/png,image/jpeg,image/webp";

/** The number of bytes a data URL holds, reckoned from its length without decoding it. */
export function dataUrlByteLength(dataUrl: string): number {
  const comma = dataUrl.indexOf(",");
  const payload = dataUrl.length - comma - 1;
  return /;base64,$/i.test(dataUrl.slice(0, comma + 1)) ? Math.floor((payload * 3) / 4) : payload;
}

/** Refuses an image larger than 25 MB. */
export function checkImageSize(byteLength: number): void {
  if (byteLength > maxImageFileBytes) throw new Error(imageTooLarge);
}

export interface ChosenImage {
  /** The image as read: the host's data URL, or in the browser the chosen file itself (read only where needed). */
  source: string | Blob;
  /** The file name without its extension (from the host's dialog "Chữ ký mới" when nothing is left). */
  name: string;
}

/** A file read as a data URL. */
export function readFileAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error("Không đọc được tệp ảnh."));
    reader.readAsDataURL(file);
  });
}

/**
 * The browser's file chooser for one image; null when the user cancels. The chooser reports a cancel through its
 * "cancel" event; where that event is missing, the window getting the focus back without a file counts as one.
 */
export function browseImageFile(accept = browserAccept): Promise<File | null> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = accept;
    let settled = false;
    const settle = (file: File | null) => {
      if (settled) return;
      settled = true;
      window.removeEventListener("focus", onFocus);
      input.remove();
      resolve(file);
    };
    const onFocus = () => window.setTimeout(() => settle(input.files?.[0] ?? null), 1000);
    input.addEventListener("change", () => settle(input.files?.[0] ?? null));
    input.addEventListener("cancel", () => settle(null));
    window.addEventListener("focus", onFocus);
    input.style.display = "none";
    document.body.appendChild(input);
    input.click();
  });
}

/**
 * Asks for an image file and reads it. With the host: its file dialog with one filter named `filterName`, then
 * the host reads the file. Without it: the browser's chooser. Null when cancelled; fails with the reading's text.
 */
export async function chooseImageFile(host: Host, filterName: string): Promise<ChosenImage | null> {
  if (host.isDesktopHost()) {
    const path = await host.pickFile(imageDialogTitle, [{ name: filterName, extensions: ["png", "jpg", "jpeg", "webp"] }]);
    if (path === null) return null;
    const dataUrl = await readImageAsDataUrl(host, path);
    checkImageSize(dataUrlByteLength(dataUrl));
    return { source: dataUrl, name: defaultImageName(path) };
  }
  const file = await browseImageFile();
  if (!file) return null;
  checkImageSize(file.size);
  const dot = file.name.lastIndexOf(".");
  return { source: file, name: dot >= 0 ? file.name.slice(0, dot) : file.name };
}
