// The checkerboard behind transparent signature images: 7-pixel squares of two light greys (two dark ones in the
// dark theme).
import type { ReactNode } from "react";

export const checkerboardClass =
  "[background-image:repeating-conic-gradient(#e5e7eb_0_25%,#f8fafc_0_50%)] [background-size:14px_14px] dark:[background-image:repeating-conic-gradient(#1d2129_0_25%,#13161b_0_50%)]";

export function Checkerboard({ className, children }: { className?: string; children?: ReactNode }) {
  return <div className={`${checkerboardClass} ${className ?? ""}`}>{children}</div>;
}
