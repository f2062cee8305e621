// The checkerboard behind transparent signature and stamp images: 7-pixel squares of two light greys in both themes,
// so the ink (navy, black, red) reads as it will print, as on white paper; text on it is dark in both themes too.
import type { CSSProperties, ReactNode } from "react";

/** The two light squares, lighter first. */
export const lightSquares = ["#f8fafc", "#e5e7eb"] as const;

/** The light checkerboard, for a surface that is not a Checkerboard box (the drawing pad's canvas). */
export const lightCheckerboardStyle: CSSProperties = {
  backgroundImage: `repeating-conic-gradient(${lightSquares[1]} 0 25%, ${lightSquares[0]} 0 50%)`,
  backgroundSize: "14px 14px",
};

export function Checkerboard({ className, children }: { className?: string; children?: ReactNode }) {
  return (
    <div style={lightCheckerboardStyle} className={`text-slate-600 ${className ?? ""}`}>
      {children}
    </div>
  );
}
