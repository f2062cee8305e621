// A contract whose texts and images try every corner of the Word writer: characters XML must escape, white space
// that must survive, characters outside the basic plane, decomposed letters, control characters, nested markup,
// and pictures of every type the writer embeds (the same picture several times, one under a lying label).
import type { Contract, SignatureImage } from "../../model";
import { dataUrl, fullContract, signaturePng, stampPng } from "./fixtures";

/** A JPEG as far as the writer reads one: its start, a frame header of the given size and its end. */
export function jpegHeader(width: number, height: number): Uint8Array {
  return new Uint8Array([
    0xff, 0xd8,
    0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,
    0xff, 0xc0, 0x00, 0x11, 0x08, height >> 8, height & 0xff, width >> 8, width & 0xff, 0x03,
    0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01,
    0xff, 0xd9,
  ]);
}

/** A one-pixel GIF. */
export const gifPixel = new Uint8Array([
  0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00,
  0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02,
  0x02, 0x44, 0x01, 0x00, 0x3b,
]);

/** A 2 × 1 BMP of 24-bit pixels. */
export const bmpPixels = (() => {
  const bytes = new Uint8Array(62);
  const view = new DataView(bytes.buffer);
  bytes.set([0x42, 0x4d]);
  view.setUint32(2, bytes.length, true);
  view.setUint32(10, 54, true);
  view.setUint32(14, 40, true);
  view.setInt32(18, 2, true);
  view.setInt32(22, 1, true);
  view.setUint16(26, 1, true);
  view.setUint16(28, 24, true);
  view.setUint32(34, 8, true);
  bytes.set([0, 0, 255, 255, 0, 0], 54);
  return bytes;
})();

function image(id: string, url: string, widthMm: number): SignatureImage {
  return { id, name: id, roleHint: "partyA", dataUrl: url, widthMm, createdAt: "2025-03-01T00:00:00.000Z" };
}

/** Signatures of every type: a GIF, a BMP, a JPEG, a PNG labelled as WebP, the same PNG twice, and a broken one. */
export const richSignatures: SignatureImage[] = [
  image("sig_a", dataUrl(gifPixel, "gif"), 30),
  image("stamp_a", dataUrl(bmpPixels, "bmp"), 34),
  image("sig_b", dataUrl(jpegHeader(640, 200), "jpeg"), 36),
  image("stamp_b", dataUrl(stampPng, "webp"), 34),
  image("sig_staff", dataUrl(signaturePng), 36),
  image("sig_head", dataUrl(signaturePng), 20),
  image("sig_broken", "data:image/png;base64,@@not base64@@", 36),
];

const awkward = `Gói "A&B" <in ấn> 'đặc biệt' 1 < 2 > 0 && x`;

/** The full contract with awkward texts everywhere a user can type, at the given number of item rows. */
export function richContract(itemRows = 12): Contract {
  const base = fullContract(itemRows);
  return {
    ...base,
    contractNumber: "  07/2025/HĐ&KT <mới> ",
    subjectName: awkward,
    partyA: {
      ...base.partyA,
      name: "  Ủy ban\tnhân dân   xã Tân Lập  ",
      address: "Số 1 — đường 😀 Hoa Sữa\u0007, \uFFFE phường Thie\u0302\u0301t",
      representativeName: "Nguyễn Văn <b>Một</b>",
      signatureId: "sig_a",
      stampId: "stamp_a",
      handoverReceiverSignatureId: "sig_staff",
      departmentHeadSignatureId: "sig_broken",
    },
    partyB: { ...base.partyB, name: awkward, signatureId: "sig_b", stampId: "stamp_b" },
    designImageDataUrl: dataUrl(jpegHeader(1200, 800), "jpg"),
    designImageCaption: "Ảnh & <phối cảnh>:",
    items: base.items.map((item, i) =>
      i % 4 === 1
        ? {
            ...item,
            title: i % 8 === 1 ? `  ${awkward}  ` : "",
            specs:
              "- <b>đậm <i>nghiêng <u>gạch</u></i></b> thường\n" +
              "   \n" +
              "<u>chỉ gạch</u>&amp;&lt;không phải thẻ&gt;\n" +
              "- tab\tở giữa, 𝔘𝔫𝔦𝔠𝔬𝔡𝔢 ngoài mặt phẳng cơ bản",
            note: "Ghi chú \"trích dẫn\" & 'nháy'",
          }
        : item,
    ),
    clauses: {
      ...base.clauses,
      extraArticles: [
        ...(base.clauses.extraArticles ?? []),
        { id: "art_rich", title: awkward, bodyHtml: "<b>Một</b> <i>hai</i> <u>ba</u>\n\n  thụt lề  \n<b><i><u>cả ba</u></i></b>" },
      ],
    },
  };
}
