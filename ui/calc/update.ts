// Texts and figures of the update flow: the reply of a check, the download progress, the notices.

import { readNumber, roundHalfUp } from "./number";

/** What a check for updates answers (the host's reply; the browser's carries only the first two members). */
export interface UpdateReply {
  available: boolean;
  currentVersion: string;
  version?: string | null;
}

/** One progress report of a download and installation. */
export interface UpdateProgressFigures {
  stage: "downloading" | "installing";
  downloadedBytes: number;
  totalBytes: number | null;
  percent: number | null;
}

/** A byte count in mebibytes with exactly two decimals (halves up) and " MB": 1,572,864 gives "1.50 MB". */
export function formatMegabytes(bytes: number): string {
  const hundredths = roundHalfUp((readNumber(bytes) * 100) / 1_048_576);
  const magnitude = Math.abs(hundredths);
  const text = `${Math.floor(magnitude / 100)}.${String(magnitude % 100).padStart(2, "0")}`;
  return `${hundredths < 0 ? "-" : ""}${text} MB`;
}

/** True when a check found a newer version: available, with a non-empty version. */
export function isUpdateFound(reply: UpdateReply | null | undefined): boolean {
  return reply?.available === true && typeof reply.version === "string" && reply.version !== "";
}

/** Notice of a check that found a newer version. */
export const updateFoundNotice = (version: string) => `Đã có phiên bản mới v${version} — bấm Cập nhật để cài ngay!`;
/** Notice of a check that found nothing newer. */
export const upToDateNotice = (currentVersion: string) => `Bạn đang sử dụng phiên bản mới nhất (v${currentVersion}).`;

/**
 * The update address an automatic check would use: the trimmed address, or null when the switch is off (only an
 * explicit false turns it off) or the address is blank.
 */
export function autoCheckAddress(settings: { autoCheckUpdates?: boolean; updateManifestUrl?: string }): string | null {
  if (settings.autoCheckUpdates === false) return null;
  const address = (settings.updateManifestUrl ?? "").trim();
  return address === "" ? null : address;
}

/**
 * What the update dialog shows of a running installation: the stage text, the percentage (0 without a figure), the
 * bar width (at least 4 %) and, while downloading with bytes received, the received and announced sizes.
 */
export function updateProgressView(progress: UpdateProgressFigures | null | undefined): {
  label: string;
  percent: number;
  barPercent: number;
  sizes: string | null;
} {
  const installing = progress?.stage === "installing";
  const percent = readNumber(progress?.percent);
  const received = readNumber(progress?.downloadedBytes);
  const total = readNumber(progress?.totalBytes);
  let sizes: string | null = null;
  if (!installing && received > 0) sizes = formatMegabytes(received) + (total !== 0 ? ` / ${formatMegabytes(total)}` : "");
  return {
    label: installing ? "Đang cài đặt & khởi động lại ứng dụng..." : "Đang tải gói cập nhật từ máy chủ...",
    percent,
    barPercent: Math.max(4, percent),
    sizes,
  };
}
