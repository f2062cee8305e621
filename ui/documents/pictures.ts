// Pictures that the Word file cannot embed as they are (a WebP, or any other picture the page can draw) are turned
// into PNG before a Word file is built, so that the file shows what the sheet shows. A picture the page cannot
// draw either stays as it is, and the Word file goes on without it.
import { base64ToBytes } from "../calc/base64";
import type { Contract, SignatureImage } from "../model";
import { embeddableType, imageTypeOf } from "./images";
import { bytesToBase64 } from "./word/base64";

/** Turns a picture's data URL into a PNG data URL; null when it cannot. */
export type PngConverter = (dataUrl: string) => Promise<string | null>;

/** Enough Base64 for the signature of every type. */
const headChars = 64;

/** Whether the data URL holds a picture that the Word file cannot embed as it is. */
function needsPng(dataUrl: string | null | undefined): dataUrl is string {
  if (typeof dataUrl !== "string" || !dataUrl.startsWith("data:image/")) return false;
  const comma = dataUrl.indexOf(",");
  if (comma < 0) return false;
  try {
    const head = base64ToBytes(dataUrl.slice(comma + 1, comma + 1 + headChars).replace(/=+$/, ""));
    return head.length > 0 && !embeddableType(imageTypeOf(head));
  } catch {
    return false;
  }
}

/** The picture drawn by the page onto a surface of its own size and written as PNG; null where the page cannot. */
export const pngDataUrlOf: PngConverter = async (dataUrl) => {
  try {
    const type = /^data:([^;,]*)/.exec(dataUrl)?.[1] ?? "";
    const bitmap = await createImageBitmap(new Blob([base64ToBytes(dataUrl)], { type }));
    try {
      const { width, height } = bitmap;
      let blob: Blob | null;
      if (typeof OffscreenCanvas !== "undefined") {
        const canvas = new OffscreenCanvas(width, height);
        const ctx = canvas.getContext("2d");
        if (!ctx) return null;
        ctx.drawImage(bitmap, 0, 0);
        blob = await canvas.convertToBlob({ type: "image/png" });
      } else {
        const canvas = document.createElement("canvas");
        canvas.width = width;
        canvas.height = height;
        const ctx = canvas.getContext("2d");
        if (!ctx) return null;
        ctx.drawImage(bitmap, 0, 0);
        blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
      }
      if (!blob) return null;
      return `data:image/png;base64,${bytesToBase64(new Uint8Array(await blob.arrayBuffer()))}`;
    } finally {
      bitmap.close();
    }
  } catch {
    return null;
  }
};

/**
 * The contract and the signature images with every picture the Word file cannot embed turned into a PNG where the
 * page can draw it; everything else as it was (the same records when nothing changes).
 */
export async function withEmbeddablePictures(
  contract: Contract,
  signatures: readonly SignatureImage[],
  toPng: PngConverter = pngDataUrlOf,
): Promise<{ contract: Contract; signatures: readonly SignatureImage[] }> {
  let outContract = contract;
  if (needsPng(contract.designImageDataUrl)) {
    const png = await toPng(contract.designImageDataUrl);
    if (png) outContract = { ...contract, designImageDataUrl: png };
  }
  let outSignatures = signatures;
  if (signatures.some((s) => needsPng(s.dataUrl))) {
    outSignatures = await Promise.all(
      signatures.map(async (s) => {
        if (!needsPng(s.dataUrl)) return s;
        const png = await toPng(s.dataUrl);
        return png ? { ...s, dataUrl: png } : s;
      }),
    );
  }
  return { contract: outContract, signatures: outSignatures };
}
