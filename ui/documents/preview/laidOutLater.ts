// Sheets off screen are laid out after the first frame. A sheet starts with its content skipped while it is off
// screen (content-visibility: auto in sheet.css, one A4 page standing in for its size), so a set of many long sheets
// shows its first sheets at once; then, one sheet per frame in the order they came, each is laid out for good (the
// attribute below), which gives the column its real height again (the page estimate reads it) and keeps later
// edits drawn as before. A sheet on screen is laid out at once in any case.

/** The attribute that turns the skipping off for a sheet. */
export const laidOutAttribute = "data-laid-out";

const waiting: Element[] = [];
let scheduled = false;

const nextFrame: (step: () => void) => void =
  typeof requestAnimationFrame === "function" ? (step) => requestAnimationFrame(step) : (step) => setTimeout(step, 16);

function layOutNext(): void {
  scheduled = false;
  // One sheet a frame: each frame lays out one sheet more, never the whole set at once.
  let sheet = waiting.shift();
  while (sheet && !sheet.isConnected) sheet = waiting.shift();
  if (sheet) sheet.setAttribute(laidOutAttribute, "");
  schedule();
}

function schedule(): void {
  if (scheduled || waiting.length === 0) return;
  scheduled = true;
  nextFrame(layOutNext);
}

/** Queues a sheet that has just been put on the page; it is laid out in a later frame. */
export function layOutLater(sheet: Element): void {
  if (sheet.hasAttribute(laidOutAttribute) || waiting.includes(sheet)) return;
  waiting.push(sheet);
  schedule();
}

/** Forgets a sheet that left the page before its turn. */
export function forgetSheet(sheet: Element): void {
  const at = waiting.indexOf(sheet);
  if (at >= 0) waiting.splice(at, 1);
}
