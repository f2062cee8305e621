// The rich-text mini-markup: plain text with "\n" line ends and the six tags
// <b> </b> <i> </i> <u> </u>. Everything else is literal text.
//
// The stored markup may hold any other "<" or ">" literally (the sanitiser decodes
// entities last), so markup text is never put into a page as HTML: it is parsed into
// segments and rendered from them (richTextToSafeHtml, the React renderers).

export interface RichSegment {
  text: string;
  bold: boolean;
  italics: boolean;
  underline: boolean;
}

/** Elements removed together with their content. */
const CONTENT_ELEMENTS = /<(script|style|head|meta|link|title|xml|iframe|object|embed)(?=[\s/>])[^>]*>[\s\S]*?<\/\1\s*>/gi;
const SPAN_WITH_STYLE = /<span\b[^>]*?\sstyle="([^"]*)"[^>]*>([\s\S]*?)<\/span>/gi;
const BOLD_STYLE = /font-weight\s*:\s*(?:bold|bolder|600|700|800|900)\b/i;
const ITALIC_STYLE = /font-style\s*:\s*italic/i;
const UNDERLINE_STYLE = /text-decoration[a-z-]*\s*:[^;]*underline/i;
const KEPT_TAG = /^<\/?[biu]>$/i;
const ENTITIES: Record<string, string> = {
  "&nbsp;": " ",
  "&amp;": "&",
  "&lt;": "<",
  "&gt;": ">",
  "&quot;": '"',
  "&#39;": "'",
};

function wrapStyledSpan(_match: string, style: string, content: string): string {
  let text = content;
  if (BOLD_STYLE.test(style)) text = `<b>${text}</b>`;
  if (ITALIC_STYLE.test(style)) text = `<i>${text}</i>`;
  if (UNDERLINE_STYLE.test(style)) text = `<u>${text}</u>`;
  return text;
}

/**
 * Any HTML (from the editing field or a paste) or markup → mini-markup. A text with
 * neither "<" nor ">" comes back unchanged.
 */
export function sanitizeRichText(html: string | null | undefined): string {
  if (typeof html !== "string" || html === "") return "";
  if (!html.includes("<") && !html.includes(">")) return html;
  return html
    .replace(/\r\n/g, "\n")
    .replace(/<!--[\s\S]*?-->/g, "")
    .replace(/<!\[if[\s\S]*?<!\[endif\]>/gi, "")
    .replace(/<!DOCTYPE[^>]*>/gi, "")
    .replace(CONTENT_ELEMENTS, "")
    .replace(/<\/?(?:meta|link)(?=[\s/>])[^>]*>/gi, "")
    .replace(/<\/?[A-Za-z0-9]+:[A-Za-z0-9]+[^>]*>/g, "")
    .replace(/<div[^>]*>/gi, "\n")
    .replace(/<\/div>/gi, "")
    .replace(/<p[^>]*>/gi, "\n")
    .replace(/<\/p>/gi, "")
    .replace(/<li[^>]*>/gi, "\n- ")
    .replace(/<\/li>/gi, "")
    .replace(/<br\s*\/?>/gi, "\n")
    .replace(/<strong(?:\s[^>]*)?>/gi, "<b>")
    .replace(/<\/strong>/gi, "</b>")
    .replace(/<em(?:\s[^>]*)?>/gi, "<i>")
    .replace(/<\/em>/gi, "</i>")
    .replace(/<([biu])\s[^>]*>/gi, "<$1>")
    .replace(SPAN_WITH_STYLE, wrapStyledSpan)
    .replace(/<\/?[A-Za-z!][^>]*>/g, (tag) => (KEPT_TAG.test(tag) ? tag : ""))
    .replace(/&(?:nbsp|amp|lt|gt|quot|#39);/gi, (entity) => ENTITIES[entity.toLowerCase()])
    .replace(/^\n+/, "")
    .replace(/\n{3,}/g, "\n\n");
}

const TOKEN = /\n|<\/?[biu]>/gi;

/**
 * Markup (or any HTML, sanitised first) → lines of formatted segments. Formatting
 * carries over line ends; a closing tag never takes a counter below 0. A trailing
 * empty line is dropped, every other empty line kept (an empty paragraph).
 */
export function parseRichLines(markup: string | null | undefined): RichSegment[][] {
  const text = sanitizeRichText(markup);
  if (text === "") return [];
  const lines: RichSegment[][] = [[]];
  const depth = { b: 0, i: 0, u: 0 };
  const push = (piece: string) => {
    if (piece === "") return;
    lines[lines.length - 1].push({ text: piece, bold: depth.b > 0, italics: depth.i > 0, underline: depth.u > 0 });
  };
  let last = 0;
  for (const match of text.matchAll(TOKEN)) {
    push(text.slice(last, match.index));
    last = match.index + match[0].length;
    const token = match[0].toLowerCase();
    if (token === "\n") {
      lines.push([]);
    } else {
      const key = token.charAt(token.length - 2) as keyof typeof depth;
      depth[key] = token.charAt(1) === "/" ? Math.max(0, depth[key] - 1) : depth[key] + 1;
    }
  }
  push(text.slice(last));
  if (lines[lines.length - 1].length === 0) lines.pop();
  return lines;
}

function escapeHtml(text: string): string {
  return text
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;")
    .replace(/'/g, "&#39;");
}

/**
 * Markup → HTML for an editing surface, built only from parsed segments: all text is
 * escaped and the only elements are <b>, <i>, <u> (bold outermost) and <br> between lines.
 */
export function richTextToSafeHtml(markup: string | null | undefined): string {
  return parseRichLines(markup)
    .map((line) =>
      line
        .map((segment) => {
          let html = escapeHtml(segment.text);
          if (segment.underline) html = `<u>${html}</u>`;
          if (segment.italics) html = `<i>${html}</i>`;
          if (segment.bold) html = `<b>${html}</b>`;
          return html;
        })
        .join(""),
    )
    .join("<br>");
}
