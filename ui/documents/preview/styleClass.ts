// The styles that the cells of a long table repeat thousands of times, as classes: a class is made once per distinct
// style, as a rule that wins as the style written on the element would (every declaration important, and no other
// important declaration reaches the sheet's contents), so the cell looks the same and the browser parses the style
// once instead of once per cell. Without a document (markup made on its own) the style stays on the element.
import type { CSSProperties } from "react";

/** Properties whose numbers carry no unit; every other property of a classed style must be a string. */
const unitless = new Set(["fontWeight", "lineHeight", "zIndex", "opacity"]);

const classes = new Map<string, string | null>();
let sheet: CSSStyleSheet | null | undefined;

const hyphenate = (name: string) => name.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`);

/** The declarations of a style as text, or null when a value is one a class cannot carry as it is. */
function declarations(style: CSSProperties): string | null {
  const parts: string[] = [];
  for (const [name, value] of Object.entries(style)) {
    if (value === undefined || value === null) continue;
    if (typeof value === "number" ? !unitless.has(name) : typeof value !== "string") return null;
    const text = String(value);
    if (/[;{}!\\]/.test(text)) return null;
    parts.push(`${hyphenate(name)}: ${text} !important`);
  }
  return parts.join("; ");
}

function styleSheet(): CSSStyleSheet | null {
  if (sheet !== undefined) return sheet;
  sheet = null;
  if (typeof document === "undefined" || !document.head) return null;
  const element = document.createElement("style");
  element.dataset.sheetClasses = "";
  document.head.append(element);
  sheet = element.sheet;
  return sheet;
}

/** The class that stands for the style, or null when the style must stay on the element. */
export function styleClass(style: CSSProperties): string | null {
  const text = declarations(style);
  if (text === null) return null;
  const known = classes.get(text);
  if (known !== undefined) return known;
  const target = styleSheet();
  let name: string | null = null;
  if (target) {
    const candidate = `doc-s${classes.size + 1}`;
    try {
      target.insertRule(`.a4-doc-sheet .${candidate} { ${text} }`, target.cssRules.length);
      name = candidate;
    } catch {
      name = null;
    }
  }
  classes.set(text, name);
  return name;
}
