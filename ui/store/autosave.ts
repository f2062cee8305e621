// Writes a value some time after its last change. Writes never overlap: while one is in flight only the newest
// text waits, so the stored text always ends as the latest one, whatever order the writer finishes in.
import type { SavingState } from "./state";

export interface AutosaveOptions<T> {
  write: (text: string) => Promise<void>;
  serialize: (value: T) => string;
  /** The new state; with "error" also the reason of the failure. */
  setState: (state: SavingState, error?: string) => void;
  delayMs?: number;
}

export interface Autosave<T> {
  /** A new value: the state becomes "saving" and the value is written `delayMs` after its last change. */
  changed(value: T): void;
  /** Writes a waiting change at once; resolves when nothing is left to write. */
  flush(): Promise<void>;
  /** Drops a waiting change (the store went away). */
  cancel(): void;
}

export function createAutosave<T>({ write, serialize, setState, delayMs = 350 }: AutosaveOptions<T>): Autosave<T> {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let latest: T | undefined;
  let next: string | null = null;
  let running: Promise<void> | null = null;
  // Why the last write failed, and why the newest value could not be turned into text; null when it did not.
  let writeError: string | null = null;
  let serializeError: string | null = null;

  const reason = (error: unknown): string => (error instanceof Error ? error.message : String(error));

  function settle(): void {
    const error = serializeError ?? writeError;
    if (error === null) setState("saved");
    else setState("error", error);
  }

  async function drain(): Promise<void> {
    while (next !== null) {
      const text = next;
      next = null;
      try {
        await write(text);
        writeError = null;
      } catch (error) {
        console.error("Autosave failed:", error);
        writeError = reason(error);
      }
    }
    running = null;
    if (timer === null) settle();
  }

  function enqueue(text: string): Promise<void> {
    next = text;
    if (running === null) running = drain();
    return running;
  }

  function writeLatest(): Promise<void> {
    timer = null;
    const value = latest as T;
    latest = undefined;
    let text: string;
    try {
      text = serialize(value);
      serializeError = null;
    } catch (error) {
      // Nothing is written for this value; the next change tries again.
      console.error("Autosave failed:", error);
      serializeError = reason(error);
      if (running === null) settle();
      return running ?? Promise.resolve();
    }
    return enqueue(text);
  }

  return {
    changed(value) {
      setState("saving");
      latest = value;
      if (timer !== null) clearTimeout(timer);
      timer = setTimeout(writeLatest, delayMs);
    },
    flush() {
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
