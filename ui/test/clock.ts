// A clock held still for the tests of a file, so that dates written into documents and file names are known.
import { afterAll, beforeAll, vi } from "vitest";

/** The day the document fixtures are made on: 5 March 2025, 09:00 local time. */
export const fixtureDay = new Date(2025, 2, 5, 9, 0);

/** Holds `Date` at `at` for every test of the file (timers keep running) and lets it go after them. */
export function clockHeldAt(at: Date = fixtureDay): void {
  beforeAll(() => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(at);
  });
  afterAll(() => vi.useRealTimers());
}
