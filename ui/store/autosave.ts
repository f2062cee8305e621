// Writes a value some time after its last change. Writes never overlap: while one is in flight only the newest
// value waits, so the stored text always ends as the latest one, whatever order the writer finishes in. Making the
// text may take several turns of the page; it belongs to the write in flight, so a later value never overtakes it.
import type { SavingState } from "./state";

export interface AutosaveOptions<T, Text = string> {
  write: (text: Text) => Promise<void>;
  /** The text of a value; `urgent()` turns true when the text is needed at once (see `flush`). */
  serialize: (value: T, urgent: () => boolean) => Text | Promise<Text>;
  /** The new state; with "error" also the reason of the failure and what was thrown. */
  setState: (state: SavingState, error?: string, cause?: unknown) => void;
  delayMs?: number;
}

export interface Autosave<T> {
  /** A new value: the state becomes "saving" and the value is written `delayMs` after its last change. */
  changed(value: T): void;
  /** Writes a waiting change at once, without pauses; resolves when nothing is left to write. */
  flush(): Promise<void>;
  /** Drops a waiting change (the store went away). */
  cancel(): void;
}

export function createAutosave<T, Text = string>({
  write,
  serialize,
  setState,
  delayMs = 350,
}: AutosaveOptions<T, Text>): Autosave<T> {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let latest: T | undefined;
  let next: { value: T } | null = null;
  let running: Promise<void> | null = null;
  // True while drain() runs; a drain that ended before its first pause (its text failed at once) leaves no run.
  let draining = false;
  // Why the last value could not be made into text or written, and what was thrown; null when it was written.
  let failure: string | null = null;
  let cause: unknown = null;
  let urgent = false;
  const isUrgent = () => urgent;
  const reason = (error: unknown): string => (error instanceof Error ? error.message : String(error));

  async function drain(): Promise<void> {
    draining = true;
    while (next !== null) {
      const { value } = next;
      next = null;
      try {
        // A text made at once is written in the same turn (the page may be going away).
        const made = serialize(value, isUrgent);
        await write(made instanceof Promise ? await made : made);
        failure = null;
        cause = null;
      } catch (error) {
        // Nothing is written for this value; the next change tries again.
        console.error("Autosave failed:", error);
        failure = reason(error);
        cause = error;
      }
    }
    draining = false;
    running = null;
    urgent = false;
    if (timer === null) {
      if (failure === null) setState("saved");
      else setState("error", failure, cause);
    }
  }

  function writeLatest(): Promise<void> {
    timer = null;
    next = { value: latest as T };
    latest = undefined;
    if (running !== null) return running;
    const run = drain();
    if (draining) running = run;
    return run;
  }

  return {
    changed(value) {
      setState("saving");
      latest = value;
      if (timer !== null) clearTimeout(timer);
      timer = setTimeout(writeLatest, delayMs);
    },
    flush() {
      if (timer === null && running === null) return Promise.resolve();
      urgent = true;
      if (timer !== null) {
        clearTimeout(timer);
        return writeLatest();
      }
      return running ?? Promise.resolve();
    },
    cancel() {
      if (timer !== null) clearTimeout(timer);
      timer = null;
    },
  };
}
