import { autoCheckAddress, formatMegabytes, isUpdateFound, updateProgressView } from "./update";

describe("formatMegabytes", () => {
  it.each([
    [0, "0.00 MB"],
    [1, "0.00 MB"],
    [5_242, "0.00 MB"],
    [5_243, "0.01 MB"],
    [131_072, "0.13 MB"],
    [1_048_576, "1.00 MB"],
    [1_572_864, "1.50 MB"],
    [12_939_428, "12.34 MB"],
    [30_807_163, "29.38 MB"],
    [1_073_741_824, "1024.00 MB"],
    [10_485_759, "10.00 MB"],
    [NaN, "0.00 MB"],
  ])("%d bytes → %s", (bytes, expected) => {
    expect(formatMegabytes(bytes)).toBe(expected);
  });
});

describe("isUpdateFound", () => {
  it.each([
    [{ available: true, currentVersion: "1.3.0", version: "1.4.0" }, true],
    [{ available: true, currentVersion: "1.3.0", version: "" }, false],
    [{ available: true, currentVersion: "1.3.0", version: null }, false],
    [{ available: true, currentVersion: "1.3.0" }, false],
    [{ available: false, currentVersion: "1.3.0", version: "1.4.0" }, false],
    [null, false],
  ])("%j → %s", (reply, expected) => {
    expect(isUpdateFound(reply)).toBe(expected);
  });
});

describe("autoCheckAddress", () => {
  it.each([
    [{ autoCheckUpdates: true, updateManifestUrl: "  https://x.example/latest.json " }, "https://x.example/latest.json"],
    [{ updateManifestUrl: "https://x.example" }, "https://x.example"],
    [{ autoCheckUpdates: false, updateManifestUrl: "https://x.example" }, null],
    [{ autoCheckUpdates: true, updateManifestUrl: " \t " }, null],
    [{ autoCheckUpdates: true }, null],
  ])("%j → %j", (settings, expected) => {
    expect(autoCheckAddress(settings)).toBe(expected);
  });
});

describe("updateProgressView", () => {
  const downloading = "Đang tải gói cập nhật từ máy chủ...";
  it.each([
    ["before the first report", null, { label: downloading, percent: 0, barPercent: 4, sizes: null }],
    [
      "downloading with a known size",
      { stage: "downloading", downloadedBytes: 12_939_428, totalBytes: 30_807_163, percent: 42 },
      { label: downloading, percent: 42, barPercent: 42, sizes: "12.34 MB / 29.38 MB" },
    ],
    [
      "no announced size",
      { stage: "downloading", downloadedBytes: 5_242_880, totalBytes: null, percent: null },
      { label: downloading, percent: 0, barPercent: 4, sizes: "5.00 MB" },
    ],
    [
      "an announced size of 0",
      { stage: "downloading", downloadedBytes: 5_242_880, totalBytes: 0, percent: null },
      { label: downloading, percent: 0, barPercent: 4, sizes: "5.00 MB" },
    ],
    [
      "a small share keeps the bar at 4 %",
      { stage: "downloading", downloadedBytes: 1_048_576, totalBytes: 52_428_800, percent: 2 },
      { label: downloading, percent: 2, barPercent: 4, sizes: "1.00 MB / 50.00 MB" },
    ],
    [
      "nothing received yet",
      { stage: "downloading", downloadedBytes: 0, totalBytes: 100, percent: 0 },
      { label: downloading, percent: 0, barPercent: 4, sizes: null },
    ],
    [
      "installing",
      { stage: "installing", downloadedBytes: 0, totalBytes: null, percent: 100 },
      { label: "Đang cài đặt & khởi động lại ứng dụng...", percent: 100, barPercent: 100, sizes: null },
    ],
  ] as const)("%s", (_title, progress, expected) => {
    expect(updateProgressView(progress)).toEqual(expected);
  });
});
