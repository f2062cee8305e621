// The checkerboard behind transparent signature images: 7-pixel squares of two light greys (two dark ones in the
// dark theme).
import type { CSSProperties, ReactNode } from "react";

export const checkerboardClass =
  "[background-image:repeating-conic-gradient(#e5e7eb_0_25%,#f8fafc_0_50%)] [background-size:14px_14px] dark:[background-image:repeating-conic-gradient(#1d2129_0_25%,#13161b_0_50%)]";

/** The two light squares, lighter first. */
export const lightSquares = ["#f8fafc", "#e5e7eb"] as const;

/** The light checkerboard in both themes, for a surface whose ink must read as it will print (the drawing pad). */
export const lightCheckerboardStyle: CSSProperties = {
  backgroundImage: `repeating-conic-gradient(${lightSquares[1]} 0 25%, ${lightSquares[0]} 0 50%)`,
  backgroundSize: "14px 14px",
};

export function Checkerboard({ className, children }: { className?: string; children?: ReactNode }) {
  return <div className={`${checkerboardClass} ${className ?? ""}`}>{children}</div>;
}
