import { checkImageSize, dataUrlByteLength, imageTooLarge, maxImageFileBytes } from "../store/imageFile";
import { imageDecodeFailed, imageKeptAfterFailure, imageSurfaceFailed, SignatureImageError } from "./signatureImage";

describe("the size of an image before decoding", () => {
  test.each([
    ["Base64 without padding", "data:image/png;base64,AAAA", 3],
    ["Base64 of 12 bytes", `data:image/png;base64,${btoa("x".repeat(12))}`, 12],
    ["percent-encoded text counts its characters", "data:image/svg+xml,abcd", 4],
  ])("%s", (_, url, bytes) => {
    expect(dataUrlByteLength(url)).toBe(bytes);
  });

  test("25 MB passes, one byte more is refused with the size message", () => {
    expect(() => checkImageSize(maxImageFileBytes)).not.toThrow();
    expect(() => checkImageSize(maxImageFileBytes + 1)).toThrow(imageTooLarge);
  });
});

describe("what is kept when the clean-up fails", () => {
  const decode = new SignatureImageError("decode", imageDecodeFailed);
  const surface = new SignatureImageError("surface", imageSurfaceFailed);
  test.each<[string, unknown, string, boolean]>([
    ["a decoded PNG whose surface failed is kept", surface, "data:image/png;base64,AAAA", true],
    ["likewise JPEG", surface, "data:image/jpeg;base64,AAAA", true],
    ["likewise WebP", surface, "data:image/webp;base64,AAAA", true],
    ["likewise GIF", surface, "data:image/gif;base64,AAAA", true],
    ["an SVG is never kept", surface, "data:image/svg+xml;base64,AAAA", false],
    ["a file of another type is never kept", surface, "data:application/octet-stream;base64,AAAA", false],
    ["an image that could not be decoded is never kept", decode, "data:image/png;base64,AAAA", false],
    ["nor after an oversize refusal", new Error(imageTooLarge), "data:image/png;base64,AAAA", false],
  ])("%s", (_, error, source, kept) => {
    expect(imageKeptAfterFailure(error, source)).toBe(kept ? source : null);
  });
});
