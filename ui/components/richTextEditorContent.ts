// What goes into a rich-text editing area and what comes out of it. Nothing here touches a page: the area's
// content is built only from parsed, escaped segments, so a stored, pasted or restored text is never live markup.
import { richTextToSafeHtml, sanitizeRichText } from "../calc";

/**
 * Mini-markup (or any HTML) → the editing area's content: escaped text in <b>, <i>, <u>, lines joined with <br>.
 * A text that ends with a line end keeps its last (empty) line on screen.
 */
export function richTextToEditorHtml(markup: string | null | undefined): string {
  const html = richTextToSafeHtml(markup);
  return sanitizeRichText(markup).endsWith("\n") ? `${html}<br>` : html;
}

/** A pasted plain text → editing content: the text stays text; runs of three or more line ends become two. */
export function plainTextToEditorHtml(text: string): string {
  const lines = text
    .replace(/\r\n?/g, "\n")
    .replace(/\n{3,}/g, "\n\n")
    .split("\n");
  return lines.map(escapeText).join("<br>");
}

/** The paste's content: the clipboard's HTML when it has any, else its plain text. */
export function pastedEditorHtml(html: string, text: string): string {
  return html.trim() !== "" ? richTextToEditorHtml(html) : plainTextToEditorHtml(text);
}

/**
 * The editing area's HTML → mini-markup. The area is always formatted content: its entities are decoded also when
 * it holds no tag (an empty span makes the sanitiser treat it so and leaves nothing behind).
 */
export function editorHtmlToRichText(html: string): string {
  return sanitizeRichText(`<span></span>${html}`);
}

function escapeText(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}
