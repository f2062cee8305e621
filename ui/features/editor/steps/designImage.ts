// Choosing the design image: the native file dialog and the host's image reader on the desktop, a file chosen in
// the page in a plain browser. Either way the image is taken as read, as a data URL.
import { errorText, readImageAsDataUrl, type Host } from "../../../host";

export const designImageDialogTitle = "Chọn ảnh thiết kế đính kèm trong Điều 2";
export const designImageFilters = [{ name: "Hình ảnh", extensions: ["png", "jpg", "jpeg", "webp"] }];
/** What the page's own file chooser accepts in a plain browser. */
export const designImageAccept = "image/png,image/jpeg,image/webp";

/** The chosen image, the error text of a failed read, or null when nothing was chosen. */
export type DesignImageChoice = { dataUrl: string } | { error: string } | null;

export async function chooseDesignImageOnDesktop(host: Host): Promise<DesignImageChoice> {
  try {
    const path = await host.pickFile(designImageDialogTitle, designImageFilters);
    if (path === null) return null;
    return { dataUrl: await readImageAsDataUrl(host, path) };
  } catch (error) {
    return { error: errorText(error) };
  }
}

/** A file chosen in the page, read as a data URL (as the signature images are read). */
export { readFileAsDataUrl } from "../../../store/imageFile";
