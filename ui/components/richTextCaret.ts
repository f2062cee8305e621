// Keeps the caret of a rich-text area where it was when the area is filled again from a stored value (an empty
// line the stored text drops, a paste the stored text tidies): the caret is kept as a place in the text — which
// line, how far into it — and put back at that place in the new content, or at the nearest place that still exists.
import { parseRichLines } from "../calc";
import { editorHtmlToRichText } from "./richTextEditorContent";

/** Stands for the caret while the area's content is read as text; a private-use character no text holds. */
const caretMark = "\uE000";

/** The text of mini-markup as the area shows it: the lines' characters, joined by "\n". */
export function richTextPlain(markup: string): string {
  return parseRichLines(markup)
    .map((line) => line.map((segment) => segment.text).join(""))
    .join("\n");
}

/**
 * Where a caret at `offset` of `before` lies in `after`: the text the two share at the start and at the end stays
 * put, so a caret before the change keeps its offset, one after it moves with the text behind it, and one inside a
 * removed part goes to where that part was.
 */
export function carriedCaretOffset(before: string, after: string, offset: number): number {
  const most = Math.min(before.length, after.length);
  let head = 0;
  while (head < most && before[head] === after[head]) head++;
  let tail = 0;
  while (tail < most - head && before[before.length - 1 - tail] === after[after.length - 1 - tail]) tail++;
  if (offset <= head) return offset;
  if (offset >= before.length - tail) return offset - before.length + after.length;
  return Math.min(offset, after.length - tail);
}

/** The area's text and the caret's offset in it, when the area holds the caret; else null. */
export function readCaret(area: HTMLElement): { text: string; offset: number } | null {
  // The focus first: reading the selection makes the browser lay the page out, which an area without the caret
  // (every editor as it is first drawn) need not pay for.
  if (area.ownerDocument.activeElement !== area) return null;
  const selection = area.ownerDocument.getSelection();
  const node = selection?.focusNode;
  if (!selection || !node || !area.contains(node)) return null;
  // The same place in a copy of the area, marked there, read the way the area's content is handed out.
  const path: number[] = [];
  for (let n: Node = node; n !== area; n = n.parentNode as Node) path.unshift(indexIn(n));
  const copy = area.cloneNode(true) as HTMLElement;
  let target: Node = copy;
  for (const i of path) target = target.childNodes[i];
  const at = selection.focusOffset;
  if (target.nodeType === Node.TEXT_NODE) {
    const text = target as Text;
    text.data = text.data.slice(0, at) + caretMark + text.data.slice(at);
  } else {
    target.insertBefore(area.ownerDocument.createTextNode(caretMark), target.childNodes[at] ?? null);
  }
  const marked = richTextPlain(editorHtmlToRichText(copy.innerHTML));
  const offset = marked.indexOf(caretMark);
  if (offset < 0) return null;
  return { text: marked.slice(0, offset) + marked.slice(offset + caretMark.length), offset };
}

/** Puts a collapsed caret at `offset` of the area's text (a line break counts one); past the end, at the end. */
export function placeCaret(area: HTMLElement, offset: number): void {
  const doc = area.ownerDocument;
  const range = doc.createRange();
  let left = Math.max(0, offset);
  const walk = (parent: Node): boolean => {
    for (const child of Array.from(parent.childNodes)) {
      if (child.nodeType === Node.TEXT_NODE) {
        const length = (child as Text).data.length;
        if (left <= length) {
          range.setStart(child, left);
          return true;
        }
        left -= length;
      } else if (child.nodeName === "BR") {
        if (left === 0) {
          range.setStartBefore(child);
          return true;
        }
        left -= 1;
      } else if (walk(child)) {
        return true;
      }
    }
    return false;
  };
  if (walk(area)) {
    range.collapse(true);
  } else {
    range.selectNodeContents(area);
    range.collapse(false);
  }
  const selection = doc.getSelection();
  selection?.removeAllRanges();
  selection?.addRange(range);
}

function indexIn(node: Node): number {
  return Array.prototype.indexOf.call(node.parentNode?.childNodes ?? [], node) as number;
}
