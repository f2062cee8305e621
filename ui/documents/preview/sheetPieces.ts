// The pieces of a sheet as the screen lays it out, for the page guides: each paragraph with its lines, each table
// row, each block that never splits, in the sheet's own pixels (the pane's zoom undone), with the marks the renderer
// gives to what keeps with the next piece and to page breaks.
import type { PageFrame, SheetPiece } from "./pageGuides";
import type { PageLayout } from "../../model";

/** Class of the guides drawn across a sheet; they are no piece of it. */
export const guideClass = "doc-page-guide";

const pxPerMm = 96 / 25.4;

/** The text area of the printed pages of a sheet laid out with these margins, in the sheet's pixels. */
export function sheetFrame(layout: PageLayout): PageFrame {
  return { firstTop: layout.marginTopMm * pxPerMm, height: (297 - layout.marginTopMm - layout.marginBottomMm) * pxPerMm };
}

interface Box {
  top: number;
  bottom: number;
}

/** The pieces of a laid-out sheet, top to bottom; none while the screen skips its layout (off screen). */
export function sheetPieces(sheet: HTMLElement): SheetPiece[] {
  const sheetBox = sheet.getBoundingClientRect();
  // A paragraph no higher than a line and a half of the sheet's own type is one line (its style is not read).
  const sheetStyle = getComputedStyle(sheet);
  const oneLine = (Number.parseFloat(sheetStyle.lineHeight) || Number.parseFloat(sheetStyle.fontSize) * 1.2 || 0) * 1.5;
  const scale = sheet.offsetHeight > 0 ? sheetBox.height / sheet.offsetHeight : 0;
  if (!(scale > 0)) return [];
  const boxOf = (el: Element): Box => {
    const r = el.getBoundingClientRect();
    return { top: (r.top - sheetBox.top) / scale, bottom: (r.bottom - sheetBox.top) / scale };
  };
  const out: SheetPiece[] = [];
  let breakPending = false;
  const push = (box: Box, o: { lines?: number; keepNext?: boolean } = {}) => {
    if (box.bottom <= box.top) return;
    out.push({ ...box, ...o, ...(breakPending ? { breakBefore: true } : {}) });
    breakPending = false;
  };
  const rowsOf = (table: Element, whole: Element) => {
    const rows = [...table.querySelectorAll(":scope > tbody > tr, :scope > thead > tr")];
    const boxes = rows.map(boxOf);
    // A part of a long table that the screen has not laid out stands as one piece.
    if (boxes.some((b) => b.bottom <= b.top)) return push(boxOf(whole));
    rows.forEach((row, i) => push(boxes[i], { keepNext: row.hasAttribute("data-keep") }));
  };
  for (const el of sheet.children) {
    if (el.classList.contains(guideClass)) continue;
    if (el.classList.contains("doc-page-break")) {
      breakPending = out.length > 0;
      continue;
    }
    if (el.tagName === "TABLE") {
      rowsOf(el, el);
    } else if (el.classList.contains("doc-table-run")) {
      for (const part of el.children) {
        const table = part.firstElementChild;
        if (table) rowsOf(table, part);
      }
    } else if (el.tagName === "P") {
      const box = boxOf(el);
      let lines = 1;
      // A paragraph of pictures never parts.
      if (box.bottom - box.top > oneLine && !el.querySelector("img")) {
        const lineHeight = Number.parseFloat(getComputedStyle(el).lineHeight) || 0;
        if (lineHeight > 0) lines = Math.max(1, Math.round((box.bottom - box.top) / lineHeight));
      }
      push(box, { lines, keepNext: el.hasAttribute("data-keep") });
    } else {
      push(boxOf(el));
    }
  }
  return out;
}
