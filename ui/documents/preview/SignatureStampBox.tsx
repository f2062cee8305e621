// The image box of one signature cell: the signing space, or the stamp and the signature drawn over each other.
import type { CSSProperties } from "react";
import { signatureWidthMm } from "../../calc";
import { pictureOf, type SignatureImage } from "../../model";

export interface SignatureStampBoxProps {
  show: boolean;
  signature?: SignatureImage;
  stamp?: SignatureImage;
}

/** Only an image stored as a data URL of an image is drawn; anything else counts as no image. */
function drawable(image: SignatureImage | undefined): SignatureImage | undefined {
  return pictureOf(image) === undefined ? undefined : image;
}

const widthOf = (image: SignatureImage): number => signatureWidthMm(image.widthMm);

/**
 * Not shown, or no image: an empty box 24 mm high. Otherwise a box 26 mm high (2 mm above and below) with the
 * stamp (at most 26 mm high, 88 % opaque) and the signature (at most 24 mm high) on top of it, both at their
 * stored widths and centred; with both, the stamp moves left so that 78 % of it lies left of the centre line.
 * A stamp held to 26 mm is drawn narrower than its stored width, inside an element of that width: the element
 * starts 78 % of the stored width left of the centre line and the picture sits at 78 % of the room left in it,
 * so 78 % of the drawn width lies left of the line, whatever the picture's shape.
 */
export function SignatureStampBox({ show, signature, stamp }: SignatureStampBoxProps) {
  const sig = show ? drawable(signature) : undefined;
  const st = show ? drawable(stamp) : undefined;
  if (!sig && !st) return <div className="doc-sig-box" />;
  const image = (img: SignatureImage, maxHeightMm: number, style: CSSProperties) => (
    <img
      src={img.dataUrl}
      alt={img.name ?? ""}
      style={{ width: `${widthOf(img)}mm`, height: "auto", maxHeight: `${maxHeightMm}mm`, objectFit: "contain", ...style }}
    />
  );
  return (
    <div className="doc-sig-box has-images">
      {st &&
        image(st, 26, {
          left: sig ? `calc(50% - ${0.78 * widthOf(st)}mm)` : `calc(50% - ${widthOf(st) / 2}mm)`,
          ...(sig ? { objectPosition: "78% 50%" } : {}),
          transform: "translateY(-50%)",
          opacity: 0.88,
        })}
      {sig && image(sig, 24, { left: "50%", transform: "translate(-50%, -50%)", zIndex: 1 })}
    </div>
  );
}
