// What the export and print dialogs compute from their state, and the print dialog's host work (printer list,
// printing, opening in the office program). No React here: the dialogs are thin over these.
import { documentKinds, documentKindsFor, type DocKind } from "../../calc";
import { exportMergedDocx } from "../../documents";
import {
  errorText,
  listWindowsPrinters,
  openDocxInWord,
  printDocxWithWord,
  type Host,
  type WindowsPrinterInfo,
} from "../../host";
import type { AppSettings, Contract, SignatureImage } from "../../model";
import type { ExportNoticeTone } from "./runExport";

/** The kinds a contract offers, in set order: the script annex only when the contract uses it. */
export function offeredKinds(contract: Pick<Contract, "useScriptAnnex">): DocKind[] {
  return documentKindsFor(contract).map((entry) => entry.kind);
}

/** The five core documents of a set. */
export const coreKinds: readonly DocKind[] = ["contract", "acceptance", "liquidation", "handover", "quote_main"];

/** The chosen kinds among the offered ones, in set order. */
export function chosenInOrder(offered: readonly DocKind[], chosen: readonly DocKind[]): DocKind[] {
  return offered.filter((kind) => chosen.includes(kind));
}

export function toggleKind(chosen: readonly DocKind[], kind: DocKind): DocKind[] {
  return chosen.includes(kind) ? chosen.filter((k) => k !== kind) : [...chosen, kind];
}

/** "1. Chọn văn bản cần xuất (5/8)": the chosen kinds that are offered, of the offered ones. */
export function exportKindsHeading(offered: readonly DocKind[], chosen: readonly DocKind[]): string {
  return `1. Chọn văn bản cần xuất (${chosenInOrder(offered, chosen).length}/${offered.length})`;
}

export function fullLabelOf(kind: string): string | null {
  return documentKinds.find((entry) => entry.kind === kind)?.fullLabel ?? null;
}

export function shortLabelOf(kind: DocKind): string {
  return documentKinds.find((entry) => entry.kind === kind)?.shortLabel ?? kind;
}

/**
 * The kind the preview shows, as the print dialog's "current" scope reads it: a name outside the kinds table
 * counts as the contract, which is also what the scope card names then.
 */
export function currentKind(activeDoc: string): DocKind {
  return fullLabelOf(activeDoc) === null ? "contract" : (activeDoc as DocKind);
}

export type PrintScope = "current" | "bundle";

/** The kinds to print: the viewed one, or the chosen offered kinds in set order. */
export function kindsToPrint(
  scope: PrintScope,
  activeDoc: string,
  offered: readonly DocKind[],
  chosen: readonly DocKind[],
): DocKind[] {
  return scope === "current" ? [currentKind(activeDoc)] : chosenInOrder(offered, chosen);
}

/**
 * The number of copies from the field's text: its whole part, at least 1; an entry that is not a number is 1.
 * No upper cap here (the host has its own).
 */
export function readCopies(text: string): number {
  const value = text.trim() === "" ? NaN : Number(text);
  if (!Number.isFinite(value)) return 1;
  return Math.max(1, Math.trunc(value));
}

/** The printer chosen when the list arrives: the default one, else the first, else none (""). */
export function initialPrinter(printers: readonly WindowsPrinterInfo[]): string {
  return (printers.find((p) => p.isDefault) ?? printers[0])?.name ?? "";
}

/** "Canon LBP (Mặc định) — Sẵn sàng" */
export function printerOptionLabel(printer: WindowsPrinterInfo): string {
  return `${printer.name}${printer.isDefault ? " (Mặc định)" : ""} — ${printer.status}`;
}

export const printTexts = {
  noKindPrint: "Vui lòng chọn ít nhất 1 văn bản để in.",
  noKindOpen: "Vui lòng chọn ít nhất 1 văn bản.",
  openedInWord: "Đã mở văn bản trong Microsoft Word.",
  loadingPrinters: "Đang tìm danh sách máy in Windows...",
  noPrinters:
    "Chưa tìm thấy máy in cục bộ. Bạn có thể bấm “Mở trong Word để in” hoặc dùng hộp thoại In hệ thống bên dưới.",
} as const;

export interface Notifier {
  notify(message: string, tone: ExportNoticeTone): void;
}

/**
 * Loads the printer list. Gives the list and the printer to select; a failure is a warning notification and
 * gives nothing (the shown list stays as it was).
 */
export async function loadPrinters(
  host: Host,
  view: Notifier,
): Promise<{ printers: WindowsPrinterInfo[]; selected: string } | null> {
  try {
    const printers = await listWindowsPrinters(host);
    return { printers, selected: initialPrinter(printers) };
  } catch (error) {
    view.notify(errorText(error), "warning");
    return null;
  }
}

export interface PrintJob {
  contract: Contract;
  settings: AppSettings;
  signatures: readonly SignatureImage[];
  kinds: readonly DocKind[];
  includeSignatures: boolean;
}

export type PrintAction = "print" | "word";

export interface PrintView extends Notifier {
  setAction(action: PrintAction | null): void;
  setResult(message: string | null): void;
  /** Closes the dialog and prints the page's preview sheets through the browser's (or web view's) print. */
  browserPrint(): void;
}

async function mergedFile(job: PrintJob) {
  return exportMergedDocx(job.contract, job.settings, job.signatures, job.kinds, {
    includeSignatures: job.includeSignatures,
  });
}

/**
 * "In ngay ra máy in": one merged Word file of the kinds to the chosen printer (none: the default one) through
 * the host; without the host, or without the office program, the page's own print. Never rejects.
 */
export async function runPrint(
  job: PrintJob & { printerName: string; copies: number; wordAvailable: boolean },
  view: PrintView,
  host: Host,
): Promise<void> {
  if (job.kinds.length === 0) {
    view.notify(printTexts.noKindPrint, "warning");
    return;
  }
  if (!host.isDesktopHost() || !job.wordAvailable) {
    view.browserPrint();
    return;
  }
  view.setAction("print");
  view.setResult(null);
  try {
    const file = await mergedFile(job);
    const reply = await printDocxWithWord(host, {
      base64Data: file.base64Data,
      fileName: file.fileName,
      printerName: job.printerName === "" ? null : job.printerName,
      copies: job.copies,
    });
    view.setResult(reply);
    view.notify(reply, "success");
  } catch (error) {
    view.notify(errorText(error), "error");
  } finally {
    view.setAction(null);
  }
}

/** "Mở bằng Word": the merged Word file of the kinds opened with the program that opens Word files. Never rejects. */
export async function runOpenInWord(job: PrintJob, view: PrintView, host: Host): Promise<void> {
  if (job.kinds.length === 0) {
    view.notify(printTexts.noKindOpen, "warning");
    return;
  }
  view.setAction("word");
  try {
    const file = await mergedFile(job);
    await openDocxInWord(host, file.base64Data, file.fileName);
    view.notify(printTexts.openedInWord, "success");
  } catch (error) {
    view.notify(errorText(error), "error");
  } finally {
    view.setAction(null);
  }
}
