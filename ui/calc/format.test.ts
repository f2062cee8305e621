import { formatDecimal, formatMoney, formatQuantity } from "./format";
import { readNumber, roundHalfUp } from "./number";

describe("roundHalfUp", () => {
  it.each([
    [2.5, 3],
    [-2.5, -2],
    [0.49, 0],
    [499_999.5, 500_000],
    [1.005 * 500, 503],
    [1.15 * 100, 115],
    [(12_345 * 10) / 100, 1_235],
    [(12_345_679 * 8) / 100, 987_654],
    [-0.4, 0],
    [-0, 0],
    [9_007_199_254_740_991, 9_007_199_254_740_991],
    [NaN, 0],
    [Infinity, 0],
  ])("%s → %s", (value, expected) => {
    expect(Object.is(roundHalfUp(value), expected)).toBe(true);
  });
});

describe("readNumber", () => {
  it.each<[unknown, number]>([
    [12.5, 12.5],
    ["  42 ", 42],
    ["", 0],
    ["abc", 0],
    [null, 0],
    [undefined, 0],
    [NaN, 0],
    [-Infinity, 0],
    [true, 0],
    [{}, 0],
  ])("%j → %s", (value, expected) => {
    expect(readNumber(value)).toBe(expected);
  });
});

describe("formatMoney", () => {
  it.each([
    [0, "0"],
    [999, "999"],
    [1234, "1.234"],
    [1234567, "1.234.567"],
    [-1500, "-1.500"],
    [1234.5, "1.235"],
    [-0.4, "0"],
    [-0, "0"],
    [1.005 * 500, "503"],
    [NaN, "0"],
    [Infinity, "0"],
    [1e21, "1.000.000.000.000.000.000.000"],
  ])("%s → %s", (value, expected) => {
    expect(formatMoney(value)).toBe(expected);
  });

  it("does not depend on the machine's locale", () => {
    const original = Number.prototype.toLocaleString;
    Number.prototype.toLocaleString = function () {
      return "locale was used";
    };
    try {
      expect(formatMoney(1234567)).toBe("1.234.567");
    } finally {
      Number.prototype.toLocaleString = original;
    }
  });
});

describe("formatQuantity", () => {
  it.each([
    [1, "01"],
    [9, "09"],
    [10, "10"],
    [0, "0"],
    [2000, "2.000"],
    [1_500_000, "1.500.000"],
    [-3, "-3"],
    [-0, "0"],
    [NaN, "0"],
    [Infinity, "0"],
    // A fraction prints as typed, with a decimal comma.
    [38.4, "38,4"],
    [2.5, "2,5"],
    [1.5, "1,5"],
    [0.125, "0,125"],
    [0.0001, "0,0001"],
    [1500.5, "1.500,5"],
    [12_345.6789, "12.345,6789"],
    [-2.5, "-2,5"],
    // The binary noise of sums does not print.
    [0.1 + 0.2, "0,3"],
    [38.4 + 2.5 + 0.1, "41"],
    [1.1 * 3, "3,3"],
    // Beyond ten-thousandths a fraction is rounded half up; one that rounds whole prints as a whole.
    [0.12345, "0,1235"],
    [0.00004, "0"],
    [8.99996, "09"],
    [-0.00004, "0"],
    // Far beyond any count, the value prints whole.
    [123_456_789_012.5, "123.456.789.013"],
  ])("%s → %s", (value, expected) => {
    expect(formatQuantity(value)).toBe(expected);
  });
});

describe("formatDecimal", () => {
  it.each([
    [24_999_999, "24.999.999"],
    [1234.5, "1.234,5"],
    [1234.56789, "1.234,568"],
    [0.1 + 0.2, "0,3"],
    [-1500.25, "-1.500,25"],
    [-0.0001, "0"],
    [NaN, "0"],
  ])("%s → %s", (value, expected) => {
    expect(formatDecimal(value)).toBe(expected);
  });
});
