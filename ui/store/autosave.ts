// Writes a value some time after its last change. Writes never overlap: while one is in flight only the newest
// text waits, so the stored text always ends as the latest one, whatever order the writer finishes in.
import type { SavingState } from "./state";

export interface AutosaveOptions<T> {
  write: (text: string) => Promise<void>;
  serialize: (value: T) => string;
  setState: (state: SavingState) => void;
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
  let lastFailed = false;

  async function drain(): Promise<void> {
    while (next !== null) {
      const text = next;
      next = null;
      try {
        await write(text);
        lastFailed = false;
      } catch (error) {
        console.error("Autosave failed:", error);
        lastFailed = true;
      }
    }
    running = null;
    if (timer === null) setState(lastFailed ? "error" : "saved");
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
    return enqueue(serialize(value));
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
