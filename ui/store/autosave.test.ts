import { createAutosave } from "./autosave";
import type { SavingState } from "./state";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

/** An autosave whose texts are made only when the test lets them, as a save sliced over turns of the page is. */
function slowTexts() {
  const writes: string[] = [];
  const states: SavingState[] = [];
  const making: { value: string; urgent: () => boolean; done: (text: string) => void }[] = [];
  const autosave = createAutosave<string>({
    write: async (text) => {
      writes.push(text);
    },
    serialize: (value, urgent) =>
      urgent() ? `text ${value}` : new Promise<string>((done) => making.push({ value, urgent, done })),
    setState: (state) => states.push(state),
    delayMs: 350,
  });
  const finish = () => {
    const job = making.shift()!;
    job.done(`text ${job.value}`);
  };
  return { autosave, writes, states, making, finish };
}

describe("autosave with texts that take several turns of the page", () => {
  it("never lets a later change overtake a save whose text is still being made", async () => {
    const { autosave, writes, states, making, finish } = slowTexts();
    autosave.changed("A");
    await vi.advanceTimersByTimeAsync(350);
    expect(making.map((m) => m.value)).toEqual(["A"]);
    autosave.changed("B");
    await vi.advanceTimersByTimeAsync(350);
    autosave.changed("C");
    await vi.advanceTimersByTimeAsync(350);
    // B and C wait behind A; only the newest of them is made and written.
    expect(making.map((m) => m.value)).toEqual(["A"]);
    expect(writes).toEqual([]);
    finish();
    await vi.advanceTimersByTimeAsync(0);
    expect(writes).toEqual(["text A"]);
    expect(making.map((m) => m.value)).toEqual(["C"]);
    expect(states.at(-1)).toBe("saving");
    finish();
    await vi.advanceTimersByTimeAsync(0);
    expect(writes).toEqual(["text A", "text C"]);
    expect(states.at(-1)).toBe("saved");
  });

  it("flush hurries a text being made, then writes the waiting change after it, and resolves when both are written", async () => {
    const { autosave, writes, making, finish } = slowTexts();
    autosave.changed("A");
    await vi.advanceTimersByTimeAsync(350);
    autosave.changed("B");
    let flushed = false;
    const flush = autosave.flush().then(() => (flushed = true));
    expect(making[0].urgent()).toBe(true);
    finish();
    await flush;
    expect(flushed).toBe(true);
    expect(writes).toEqual(["text A", "text B"]);
    // Nothing waits any more, and the next change is made in slices again.
    await vi.advanceTimersByTimeAsync(1000);
    expect(writes).toHaveLength(2);
    autosave.changed("C");
    await vi.advanceTimersByTimeAsync(350);
    expect(making.map((m) => [m.value, m.urgent()])).toEqual([["C", false]]);
  });
});
