// A text area that grows with its text instead of scrolling inside: a hidden copy of the text, laid out with the
// same font, padding and border in the same grid cell, gives the cell its height (styles.css, "grow-text").
import type { ReactNode } from "react";

/** Wraps one text area; `text` is what it shows (its value, or its example text while the value is empty). */
export function Growing({ text, className, children }: { text: string; className?: string; children: ReactNode }) {
  return (
    <div className={`grow-text ${className ?? ""}`} data-text={text}>
      {children}
    </div>
  );
}
