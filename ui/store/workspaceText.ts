// The stored text of a workspace, `JSON.stringify(workspace, null, 2)` to the byte, made without blocking the page.
//
// Records are never changed in place, so the text of each entry of the workspace's lists (a contract, a profile, a
// signature) is made once per record object and kept for later saves; a save after typing into one contract makes
// one new entry text and joins the others. The work is a series of steps, and the driver below lets the page draw
// between slices of them unless the text is needed at once (the window is closing).

import { pageTurn } from "../host/pageTurn";

export { pageTurn };

export type WorkspaceTextCache = WeakMap<object, string>;

const memberIndent = "\n  ";
const entryIndent = "\n    ";

const hasToJson = (value: unknown): boolean =>
  typeof value === "object" && value !== null && typeof (value as { toJSON?: unknown }).toJSON === "function";

/**
 * The text of `value` as JSON.stringify writes it under `key` in an object at the top level of the indented text,
 * the indentation of its inner lines included; undefined when the member is left out.
 */
function memberText(key: string, value: unknown): string | undefined {
  const wrapped = JSON.stringify({ [key]: value }, null, 2);
  if (wrapped === "{}") return undefined;
  return wrapped.slice(memberIndent.length + 1 + JSON.stringify(key).length + 2, -2);
}

/** Around a record written as the one entry of a list member: what comes before it and after it. */
const entryOpening = `{${memberIndent}"e": [${entryIndent}`.length;
const entryClosing = `${memberIndent}]\n}`.length;

/** The text of one list entry, indented for its place in the workspace text. */
function entryText(index: number, value: unknown, cache: WorkspaceTextCache): string {
  const record = typeof value === "object" && value !== null && !hasToJson(value);
  if (record) {
    const known = cache.get(value);
    if (known !== undefined) return known;
    // Written in its place inside a list member, the record comes out indented as it stands in the workspace's
    // text; the part cut out of the whole is not copied. Indenting its own text afterwards would make a second
    // text of the same size, and a first save of a large workspace then makes twice the garbage and takes longer.
    const text = JSON.stringify({ e: [value] }, null, 2).slice(entryOpening, -entryClosing);
    cache.set(value, text);
    return text;
  }
  // Values that are not plain records, as JSON.stringify writes them in a list (a left-out value becomes null).
  const text = memberText(String(index), value);
  return text === undefined ? "null" : text.replace(/\n/g, memberIndent);
}

/**
 * The steps that make the text in parts of at most `partChars` UTF-16 units (an entry longer than that is a part
 * of its own); each `yield` is a point where the page may draw. The generator's result is the list of parts, which
 * joined are the text. Entry texts already in the cache cost nothing, so the steps are counted in new entry texts.
 * Each part is put together piece by piece: the engine links the pieces instead of copying them, and copies a part
 * only when it is sent. Reading the middle of one text of tens of megabytes would copy all of it in one go.
 */
export function* workspaceTextPartSteps(workspace: unknown, cache: WorkspaceTextCache, partChars: number): Generator<void, string[]> {
  if (typeof workspace !== "object" || workspace === null || Array.isArray(workspace) || hasToJson(workspace)) {
    return [JSON.stringify(workspace, null, 2)];
  }
  const parts: string[] = [];
  let part = "";
  const add = (piece: string) => {
    if (part !== "" && part.length + piece.length > partChars) {
      parts.push(part);
      part = "";
    }
    part += piece;
  };
  let started = false;
  for (const [key, value] of Object.entries(workspace)) {
    const name = (started ? "," : "{") + memberIndent + JSON.stringify(key) + ": ";
    if (!Array.isArray(value) || hasToJson(value)) {
      const member = memberText(key, value);
      if (member !== undefined) add(name + member);
      started ||= member !== undefined;
      continue;
    }
    started = true;
    if (value.length === 0) {
      add(name + "[]");
      continue;
    }
    add(name + "[");
    for (let i = 0; i < value.length; i++) {
      const entry: unknown = value[i];
      const known = typeof entry === "object" && entry !== null && cache.has(entry);
      add((i === 0 ? entryIndent : "," + entryIndent) + entryText(i, entry, cache));
      if (!known) yield;
    }
    add(memberIndent + "]");
  }
  if (!started) return ["{}"];
  add("\n}");
  parts.push(part);
  return parts;
}

/** The steps that make the whole text as one string (see `workspaceTextPartSteps`). */
export function* workspaceTextSteps(workspace: unknown, cache: WorkspaceTextCache): Generator<void, string> {
  const [text] = yield* workspaceTextPartSteps(workspace, cache, Infinity);
  return text;
}

export interface SliceOptions {
  /** Milliseconds of work before the page gets a turn. */
  budgetMs: number;
  /** True when the result is needed at once: the remaining steps run without pauses. */
  urgent: () => boolean;
  /** Resolves when the page has had its turn. */
  pause: () => Promise<void>;
  now?: () => number;
}

/** Runs the steps, pausing after each slice of `budgetMs`; a plain value when no pause was needed. */
export function runInSlices<R>(steps: Generator<void, R>, { budgetMs, urgent, pause, now = () => performance.now() }: SliceOptions): R | Promise<R> {
  const slice = (): R | Promise<R> => {
    const start = now();
    for (;;) {
      const step = steps.next();
      if (step.done) return step.value;
      if (!urgent() && now() - start >= budgetMs) return pause().then(slice);
    }
  };
  return slice();
}

/** How long making the text may hold the page before it lets the page draw and take input. */
export const saveSliceMs = 8;

/**
 * The stored text of `workspace` in parts of at most `partChars` UTF-16 units (one part when not given; see
 * `workspaceTextPartSteps`), made in slices of `saveSliceMs` with a page turn between them (at once, without pauses,
 * while `urgent()` is true). `cache` keeps the entry texts for later calls.
 */
export function makeWorkspaceText(
  workspace: unknown,
  cache: WorkspaceTextCache = new WeakMap(),
  urgent: () => boolean = () => false,
  partChars = Infinity,
): string[] | Promise<string[]> {
  return runInSlices(workspaceTextPartSteps(workspace, cache, partChars), { budgetMs: saveSliceMs, urgent, pause: pageTurn });
}
