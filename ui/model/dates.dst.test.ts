// Dates across a daylight-saving change: the zone is switched to Europe/Berlin for this file.
import { addDays, todayIso } from "./dates";

beforeAll(() => vi.stubEnv("TZ", "Europe/Berlin"));
afterAll(() => vi.unstubAllEnvs());
afterEach(() => vi.useRealTimers());

describe("dates in a zone with daylight saving", () => {
  it("runs in Berlin time (the clocks went back on 26 October 2025)", () => {
    expect(new Date(2025, 9, 25, 12).getTimezoneOffset()).toBe(-120);
    expect(new Date(2025, 9, 27, 12).getTimezoneOffset()).toBe(-60);
  });

  it.each([
    ["2025-10-26", 1, "2025-10-27"],
    ["2025-10-25", 2, "2025-10-27"],
    ["2025-10-27", -1, "2025-10-26"],
    ["2025-03-30", 1, "2025-03-31"],
    ["2025-03-31", -1, "2025-03-30"],
    ["2025-10-20", 14, "2025-11-03"],
  ])("addDays(%s, %d) is %s", (date, days, expected) => {
    expect(addDays(date, days)).toBe(expected);
  });

  it("gives today's local date shortly after midnight on the change day", () => {
    // 00:30 CEST on 26 October is 22:30 UTC on 25 October.
    vi.useFakeTimers({ now: new Date("2025-10-25T22:30:00.000Z") });
    expect(todayIso()).toBe("2025-10-26");
    vi.setSystemTime(new Date("2025-10-26T23:30:00.000Z"));
    expect(todayIso()).toBe("2025-10-27");
  });
});
