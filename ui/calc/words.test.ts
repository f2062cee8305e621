import { amountInWords, readThreeDigits } from "./words";

describe("amountInWords", () => {
  it.each([
    [0, "Không đồng y./."],
    [5, "Năm đồng y./."],
    [10, "Mười đồng y./."],
    [14, "Mười bốn đồng y./."],
    [15, "Mười lăm đồng y./."],
    [21, "Hai mươi mốt đồng y./."],
    [24, "Hai mươi tư đồng y./."],
    [55, "Năm mươi lăm đồng y./."],
    [101, "Một trăm linh một đồng y./."],
    [104, "Một trăm linh bốn đồng y./."],
    [105, "Một trăm linh năm đồng y./."],
    [110, "Một trăm mười đồng y./."],
    [115, "Một trăm mười lăm đồng y./."],
    [1_005, "Một nghìn không trăm linh năm đồng y./."],
    [1_021, "Một nghìn không trăm hai mươi mốt đồng y./."],
    [1_000_005, "Một triệu không trăm linh năm đồng y./."],
    [1_001_000, "Một triệu không trăm linh một nghìn đồng y./."],
    [1_050_000, "Một triệu không trăm năm mươi nghìn đồng y./."],
    [2_500_000, "Hai triệu năm trăm nghìn đồng y./."],
    [12_345_678, "Mười hai triệu ba trăm bốn mươi lăm nghìn sáu trăm bảy mươi tám đồng y./."],
    [105_000_000, "Một trăm linh năm triệu đồng y./."],
    [1_000_000_000, "Một tỷ đồng y./."],
    [1_000_000_000_000, "Một nghìn tỷ đồng y./."],
    [2_000_000_000_007, "Hai nghìn tỷ không trăm linh bảy đồng y./."],
    [1e15, "Một triệu tỷ đồng y./."],
    [
      2 ** 59,
      "Năm trăm bảy mươi sáu triệu tỷ bốn trăm sáu mươi nghìn tỷ bảy trăm năm mươi hai tỷ ba trăm linh ba triệu bốn trăm hai mươi ba nghìn bốn trăm tám mươi tám đồng y./.",
    ],
    [-1_000, "Âm một nghìn đồng y./."],
    [-21, "Âm hai mươi mốt đồng y./."],
    [1_234_567.5, "Một triệu hai trăm ba mươi tư nghìn năm trăm sáu mươi tám đồng y./."],
    [2.5, "Ba đồng y./."],
    [-2.5, "Âm hai đồng y./."],
    [-0.4, "Không đồng y./."],
    [1.005 * 500, "Năm trăm linh ba đồng y./."],
    [NaN, "Không đồng y./."],
    [Infinity, "Không đồng y./."],
  ])("%s", (amount, expected) => {
    expect(amountInWords(amount)).toBe(expected);
  });

  it("writes amounts beyond the scale words in figures", () => {
    expect(amountInWords(1e18)).toBe("1.000.000.000.000.000.000 đồng y./.");
    expect(amountInWords(-1e21, { suffix: "đồng y" })).toBe("-1.000.000.000.000.000.000.000 đồng y");
  });

  it("takes the suffix and capitalisation options", () => {
    expect(amountInWords(21, { suffix: "đồng y" })).toBe("Hai mươi mốt đồng y");
    expect(amountInWords(0, { suffix: "" })).toBe("Không");
    expect(amountInWords(7, { suffix: "  đồng   y " })).toBe("Bảy đồng y");
    expect(amountInWords(1_000, { capitalize: false })).toBe("một nghìn đồng y./.");
  });
});

describe("readThreeDigits", () => {
  it.each<[number, boolean, string]>([
    [0, false, ""],
    [5, true, "không trăm linh năm"],
    [50, true, "không trăm năm mươi"],
    [14, false, "mười bốn"],
    [41, false, "bốn mươi mốt"],
    [44, false, "bốn mươi tư"],
    [11, false, "mười một"],
    [200, false, "hai trăm"],
    [999, false, "chín trăm chín mươi chín"],
  ])("%s (full %s)", (value, full, expected) => {
    expect(readThreeDigits(value, full)).toBe(expected);
  });
});
