// A long list of sets draws only the rows near the visible part of the page, with empty space of the same height
// for the others: a workspace of a thousand sets then shows and scrolls as quickly as one of a dozen. The first
// frame of the list draws only the rows in view; those just beyond follow right after it.
import { useCallback, useEffect, useLayoutEffect, useState, type RefObject } from "react";
import { afterNextFrame } from "../../components/afterFrame";

/** Lists up to this many rows are drawn whole. */
export const wholeListRows = 80;
/** Rows drawn beyond each edge of the visible part, in pixels. */
export const overscanPx = 900;
/** The drawn range moves in steps of this many rows, so small scrolls draw nothing new. */
const step = 20;

export interface RowWindow {
  start: number;
  end: number;
}

/**
 * The rows to draw: `top` is where the list's body starts, measured from the top of the visible part of the
 * scrolling page (negative once it has scrolled past), `viewport` the visible height, `rowHeight` the height of one
 * row. With `inViewOnly` (the list's first frame), only the rows in view, without overscan or steps.
 */
export function rowWindow(count: number, top: number, viewport: number, rowHeight: number, inViewOnly = false): RowWindow {
  if (count <= wholeListRows) return { start: 0, end: count };
  const height = Math.max(rowHeight, 1);
  const margin = inViewOnly ? 0 : overscanPx;
  const first = Math.floor((-top - margin) / height);
  const last = Math.ceil((-top + viewport + margin) / height);
  const unit = inViewOnly ? 1 : step;
  const start = Math.min(Math.max(0, Math.floor(first / unit) * unit), count);
  const end = Math.max(Math.min(count, Math.ceil(last / unit) * unit), start);
  return { start, end };
}

/** The nearest element around `element` that scrolls its content vertically. */
function scrollingParent(element: HTMLElement): HTMLElement {
  for (let el = element.parentElement; el; el = el.parentElement) {
    if (el.scrollHeight > el.clientHeight && /(auto|scroll)/.test(getComputedStyle(el).overflowY)) return el;
  }
  return document.scrollingElement instanceof HTMLElement ? document.scrollingElement : document.documentElement;
}

/**
 * The window of `count` rows of the list body `body` inside the element that scrolls it; the height of a row is
 * read from the drawn rows (those marked with `data-row`).
 */
export function useRowWindow(count: number, body: RefObject<HTMLElement | null>) {
  const [rowHeight, setRowHeight] = useState(64);
  const [firstFrame, setFirstFrame] = useState(true);
  const [range, setRange] = useState<RowWindow>(() => rowWindow(count, 0, window.innerHeight || 1200, 64, true));

  // The rows beyond the visible part are drawn in the task after the first frame.
  useEffect(() => (firstFrame ? afterNextFrame(() => setFirstFrame(false)) : undefined), [firstFrame]);

  const update = useCallback(() => {
    const list = body.current;
    if (!list) return;
    const view = scrollingParent(list);
    const rows = list.querySelectorAll<HTMLElement>("[data-row]");
    let height = rowHeight;
    if (rows.length > 0) {
      const measured = (rows[rows.length - 1].getBoundingClientRect().bottom - rows[0].getBoundingClientRect().top) / rows.length;
      if (Math.abs(measured - rowHeight) > 0.5) {
        height = measured;
        setRowHeight(measured);
      }
    }
    const top = list.getBoundingClientRect().top - view.getBoundingClientRect().top;
    const next = rowWindow(count, top, view.clientHeight, height, firstFrame);
    setRange((now) => (now.start === next.start && now.end === next.end ? now : next));
  }, [body, count, rowHeight, firstFrame]);

  useLayoutEffect(() => {
    update();
    if (!body.current) return;
    const view = scrollingParent(body.current);
    view.addEventListener("scroll", update, { passive: true });
    window.addEventListener("resize", update);
    return () => {
      view.removeEventListener("scroll", update);
      window.removeEventListener("resize", update);
    };
  }, [update, body]);

  const start = Math.min(range.start, count);
  const end = Math.min(Math.max(range.end, start), count);
  return { start, end, before: start * rowHeight, after: (count - end) * rowHeight };
}
