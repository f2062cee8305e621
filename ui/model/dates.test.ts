import { addDays, formatLongDate, formatPlaceDate, formatShortDate, parseIsoDate, todayIso } from "./dates";
import { newId } from "./ids";

describe("parseIsoDate", () => {
  it.each([
    ["2025-02-05", { year: 2025, month: 2, day: 5 }],
    ["2025-2-5", { year: 2025, month: 2, day: 5 }],
    ["  2025-11-05\n", { year: 2025, month: 11, day: 5 }],
    ["2025-02-31", { year: 2025, month: 2, day: 31 }],
    ["2025-12-1", { year: 2025, month: 12, day: 1 }],
  ])("reads %j", (text, expected) => {
    expect(parseIsoDate(text)).toEqual(expected);
  });

  it.each(["", "   ", "2025-13-01", "2025-00-10", "2025-01-00", "2025-01-32", "25-01-01", "2025-001-01", "2025/01/01", "2025-01-01T00:00", "x2025-01-01", "２０２５-01-01"])(
    "rejects %j",
    (text) => {
      expect(parseIsoDate(text)).toBeUndefined();
    },
  );
});

describe("date forms", () => {
  it.each([
    ["2025-2-5", "ngày 05 tháng 02 năm 2025", "05/02/2025"],
    ["2025-01-31", "ngày 31 tháng 01 năm 2025", "31/01/2025"],
    ["2025-03-09", "ngày 09 tháng 3 năm 2025", "09/03/2025"],
    ["2025-3-9", "ngày 09 tháng 3 năm 2025", "09/03/2025"],
    ["2025-11-05", "ngày 05 tháng 11 năm 2025", "05/11/2025"],
    ["2025-02-31", "ngày 31 tháng 02 năm 2025", "31/02/2025"],
    ["2025-13-01", "ngày ..... tháng ..... năm .....", ".../.../......"],
    ["", "ngày ..... tháng ..... năm .....", ".../.../......"],
  ])("%j → long %j, short %j", (date, long, short) => {
    expect(formatLongDate(date)).toBe(long);
    expect(formatShortDate(date)).toBe(short);
  });

  it.each([
    ["Hà Nội", "2025-2-5", "Hà Nội, ngày 05 tháng 02 năm 2025"],
    ["  Tân Lập \t", "2025-10-20", "Tân Lập, ngày 20 tháng 10 năm 2025"],
    ["", "2025-10-20", "........, ngày 20 tháng 10 năm 2025"],
    ["\u00a0 ", "2025-10-20", "........, ngày 20 tháng 10 năm 2025"],
    ["Huế", "bad", "Huế, ngày ..... tháng ..... năm ....."],
  ])("formatPlaceDate(%j, %j)", (place, date, expected) => {
    expect(formatPlaceDate(place, date)).toBe(expected);
  });
});

describe("addDays", () => {
  it.each([
    ["2025-12-25", 14, "2026-01-08"],
    ["2025-12-25", -30, "2025-11-25"],
    ["2024-02-28", 1, "2024-02-29"],
    ["2025-02-28", 1, "2025-03-01"],
    ["2025-03-01", -1, "2025-02-28"],
    ["2025-01-01", -1, "2024-12-31"],
    ["2025-1-5", 0, "2025-01-05"],
    ["2025-06-15", 365, "2026-06-15"],
  ])("%s %+d → %s", (date, days, expected) => {
    expect(addDays(date, days)).toBe(expected);
  });

  it("returns a text that is no date unchanged", () => {
    expect(addDays("sometime", 3)).toBe("sometime");
  });
});

describe("todayIso", () => {
  afterEach(() => vi.useRealTimers());

  it("is the local date, not the UTC date", () => {
    // 20:30 UTC on 8 March is already 9 March in Hồ Chí Minh City (UTC+7).
    vi.useFakeTimers({ now: new Date("2025-03-08T20:30:00.000Z") });
    expect(todayIso()).toBe("2025-03-09");
    vi.setSystemTime(new Date("2025-12-31T16:59:59.999Z"));
    expect(todayIso()).toBe("2025-12-31");
    vi.setSystemTime(new Date("2025-12-31T17:00:00.000Z"));
    expect(todayIso()).toBe("2026-01-01");
  });
});

describe("newId", () => {
  afterEach(() => vi.restoreAllMocks());

  it("joins the prefix, the time in base 36 and five random base-36 digits", () => {
    vi.spyOn(Date, "now").mockReturnValue(1735689600000);
    vi.spyOn(Math, "random").mockReturnValue(0.123456789);
    expect(newId("item")).toBe(`item_${(1735689600000).toString(36)}_${(0.123456789).toString(36).slice(2, 7)}`);
    expect(newId()).toMatch(/^id_[0-9a-z]+_[0-9a-z]{5}$/);
  });

  it("keeps a shorter random part when the fraction has few digits", () => {
    vi.spyOn(Math, "random").mockReturnValueOnce(0.5).mockReturnValueOnce(0);
    expect(newId("x")).toMatch(/^x_[0-9a-z]+_i$/);
    expect(newId("x")).toMatch(/^x_[0-9a-z]+_$/);
  });

  it("differs between calls", () => {
    const ids = new Set(Array.from({ length: 200 }, () => newId("t")));
    expect(ids.size).toBe(200);
  });
});
