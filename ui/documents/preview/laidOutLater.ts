// Sheets off screen are built and laid out after the first frame. A document that comes onto the page out of view
// stands first as a blank sheet (the document is not even built), and the documents in view are built at once, so
// the first frame of a long set holds only what can be seen. Then, one per frame in the order they came, each
// waiting document is built. A sheet starts with its content skipped while it is off screen (content-visibility:
// auto in sheet.css, one A4 page standing in for its size); one sheet per frame, in the order they came, each is
// laid out for good (the attribute below), which gives the column its real height again (the page estimate reads it)
// and keeps later edits drawn as before. A sheet on screen is laid out at once in any case. A print builds whatever
// still waits before the page is printed. Until the last of them is done the sheets are still coming: what they
// show off screen, and the height of the column, are not yet final (sheetsPending, whenSheetsChange).

/** The attribute that turns the skipping off for a sheet. */
export const laidOutAttribute = "data-laid-out";

const waiting: Element[] = [];
const builds: (() => void)[] = [];
let scheduled = false;
const watchers = new Set<() => void>();
let pendingShown = false;

/** Whether a document waits to be built or a sheet to be laid out. */
export function sheetsPending(): boolean {
  return waiting.length > 0 || builds.length > 0;
}

/** Calls `watcher` whenever sheetsPending() changes; gives the means to stop. */
export function whenSheetsChange(watcher: () => void): () => void {
  watchers.add(watcher);
  return () => void watchers.delete(watcher);
}

function told(): void {
  if (sheetsPending() === pendingShown) return;
  pendingShown = !pendingShown;
  for (const watcher of [...watchers]) watcher();
}

/** The browser's task scheduler, where it has one. */
const scheduler = (globalThis as { scheduler?: { postTask?: (task: () => void, options: { priority: "background" }) => Promise<void> } })
  .scheduler;

/**
 * Runs the step once the next frame has been drawn, in a task after it: the step's work is drawn with the frame
 * after, and the frame that showed the set first carries none of it. Where the browser ranks tasks, the step waits
 * behind every other task (input, timers), as none of the sheets it makes is in view.
 */
const afterNextFrame: (step: () => void) => void =
  typeof requestAnimationFrame !== "function"
    ? (step) => setTimeout(step, 16)
    : scheduler?.postTask
      ? (step) => requestAnimationFrame(() => void scheduler.postTask?.(step, { priority: "background" }))
      : (step) => requestAnimationFrame(() => setTimeout(step, 0));

function step(): void {
  scheduled = false;
  // One document built and one sheet laid out a frame, never the whole set at once.
  builds.shift()?.();
  let sheet = waiting.shift();
  while (sheet && !sheet.isConnected) sheet = waiting.shift();
  if (sheet) sheet.setAttribute(laidOutAttribute, "");
  schedule();
  told();
}

function schedule(): void {
  if (scheduled || (waiting.length === 0 && builds.length === 0)) return;
  scheduled = true;
  afterNextFrame(step);
}

/** Queues a sheet that has just been put on the page; it is laid out in a later frame. */
export function layOutLater(sheet: Element): void {
  if (sheet.hasAttribute(laidOutAttribute) || waiting.includes(sheet)) return;
  waiting.push(sheet);
  schedule();
  told();
}

/** Forgets a sheet that left the page before its turn. */
export function forgetSheet(sheet: Element): void {
  const at = waiting.indexOf(sheet);
  if (at >= 0) waiting.splice(at, 1);
  told();
}

/** Queues the building of a document out of view for a later frame; gives the means to take it back. */
export function buildLater(build: () => void): () => void {
  builds.push(build);
  schedule();
  told();
  return () => {
    const at = builds.indexOf(build);
    if (at >= 0) builds.splice(at, 1);
    told();
  };
}

/** Builds every document still waiting, at once (before a print). */
export function buildWaiting(): void {
  while (builds.length > 0) builds.shift()?.();
  told();
}

if (typeof window !== "undefined") window.addEventListener("beforeprint", buildWaiting);

/**
 * Whether an element lies in view: inside the window and inside every scrolling box around it. An element without
 * a box (hidden, or a page that lays nothing out) counts as in view, as nothing would show it later.
 */
export function inView(element: Element): boolean {
  const box = element.getBoundingClientRect();
  if (box.width === 0 && box.height === 0) return true;
  let top = 0;
  let bottom = window.innerHeight;
  for (let around = element.parentElement; around && around !== document.body; around = around.parentElement) {
    if (getComputedStyle(around).overflowY === "visible") continue;
    const clip = around.getBoundingClientRect();
    top = Math.max(top, clip.top);
    bottom = Math.min(bottom, clip.bottom);
  }
  return box.top < bottom && box.bottom > top;
}
