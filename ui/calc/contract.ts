// Shared pieces of contract logic: the consistency check, the catalogue of document
// kinds, how the parties are named, and the standard sentences of the documents.

import { defaultArticle2LeadIn, defaultCopiesCount, defaultValidityDays, formatLongDate, formatShortDate, parseIsoDate, type CompetitiveQuote, type Contract } from "../model";
import { formatDecimal } from "./format";
import { contractTotals, quoteTotals } from "./items";
import { readNumber, roundHalfUp, snapDecimal } from "./number";
import { isBlank } from "./text";

// ---------------------------------------------------------------------------
// Validation

export type ValidationLevel = "error" | "warning";
/** The editor step where a finding is mended. */
export type ValidationStep = "general" | "parties" | "items" | "handover";

export interface ValidationIssue {
  id: string;
  level: ValidationLevel;
  message: string;
  stepHint: ValidationStep;
}

/** A stored date as a sortable number, or undefined when empty or unreadable. */
function dateKey(date: string | null | undefined): number | undefined {
  const parsed = parseIsoDate(date ?? "");
  return parsed ? parsed.year * 10_000 + parsed.month * 100 + parsed.day : undefined;
}

/** True when both dates are readable and the first is earlier than the second. */
function isEarlier(first: string | null | undefined, second: string | null | undefined): boolean {
  const a = dateKey(first);
  const b = dateKey(second);
  return a !== undefined && b !== undefined && a < b;
}

/** Where the check takes the figures from: the editor hands in the ones its preview keeps, so a key costs nothing more. */
export interface IssueFigures {
  contract: (contract: Contract) => { grandTotal: number };
  quote: (contract: Contract, quote: CompetitiveQuote) => { grandTotal: number };
}

const computedFigures: IssueFigures = { contract: contractTotals, quote: quoteTotals };

/**
 * The consistency check of a contract, in a fixed order; it only informs. Dates are
 * compared as calendar dates, so "2025-9-30" is earlier than "2025-10-01".
 */
export function validateContract(contract: Contract, figures: IssueFigures = computedFigures): ValidationIssue[] {
  const issues: ValidationIssue[] = [];
  const add = (id: string, level: ValidationLevel, message: string, stepHint: ValidationStep) =>
    issues.push({ id, level, message, stepHint });

  if (isBlank(contract.contractNumber)) add("missing-number", "error", "Chưa nhập Số hợp đồng.", "general");
  if (isBlank(contract.subjectName)) add("missing-subject", "error", "Chưa nhập Tên / Đối tượng hợp đồng.", "general");
  if (isBlank(contract.partyA?.name)) add("missing-partyA", "error", "Chưa chọn hoặc nhập thông tin Bên A.", "parties");
  if (isBlank(contract.partyB?.name))
    add("missing-partyB", "error", "Chưa chọn hoặc nhập thông tin Bên B (Nhà thầu).", "parties");

  const total = figures.contract(contract).grandTotal;
  if (total <= 0) add("zero-value", "warning", "Tổng giá trị hợp đồng đang bằng 0 đồng.", "items");

  if (isEarlier(contract.acceptanceDate, contract.contractDate))
    add("date-accept-before-sign", "warning", "Ngày nghiệm thu đang sớm hơn Ngày ký hợp đồng.", "general");
  if (isEarlier(contract.liquidationDate, contract.acceptanceDate))
    add("date-liq-before-accept", "warning", "Ngày thanh lý đang sớm hơn Ngày nghiệm thu.", "general");
  if (isEarlier(contract.contractDate, contract.mainQuoteDate))
    add("date-quote-after-sign", "warning", "Ngày báo giá chính đang muộn hơn Ngày ký hợp đồng.", "general");

  const splits = contract.accountSplits ?? [];
  if (contract.useSplitAccounts && splits.length > 0) {
    const sum = snapDecimal(splits.reduce((acc, split) => acc + readNumber(split?.amount), 0));
    if (sum !== total) {
      add(
        "split-mismatch",
        "error",
        `Tổng phân bổ theo tài khoản (${formatDecimal(sum)} đ) chưa khớp tổng giá trị hợp đồng (${formatDecimal(total)} đ).`,
        "items",
      );
    }
  }

  (contract.competitiveQuotes ?? []).forEach((quote, index) => {
    if (isBlank(quote.vendorName)) return;
    const quoteTotal = figures.quote(contract, quote).grandTotal;
    if (quoteTotal > 0 && total > 0 && quoteTotal <= total) {
      add(
        "comp-lower-" + quote.id,
        "warning",
        `Báo giá cạnh tranh ${index + 1} (${quote.vendorName}) đang thấp hơn hoặc bằng giá Bên B trúng thầu.`,
        "handover",
      );
    }
  });
  return issues;
}

// ---------------------------------------------------------------------------
// Document kinds

export type DocKind =
  | "contract"
  | "acceptance"
  | "liquidation"
  | "handover"
  | "quote_main"
  | "quotes_competitive"
  | "payment_advance"
  | "payment_proposal"
  | "annex_script";

export interface DocumentKind {
  kind: DocKind;
  /** Label of the preview's kind tabs and the print dialog's check boxes. */
  shortLabel: string;
  /** Label of the export dialog's check boxes and the print dialog's choice. */
  fullLabel: string;
}

/** The nine document kinds in the order of a document set. */
export const documentKinds: readonly DocumentKind[] = Object.freeze(
  (
    [
      { kind: "contract", shortLabel: "1. Hợp đồng", fullLabel: "Hợp đồng" },
      { kind: "acceptance", shortLabel: "2. Nghiệm thu", fullLabel: "Biên bản nghiệm thu" },
      { kind: "liquidation", shortLabel: "3. Thanh lý", fullLabel: "Biên bản thanh lý" },
      { kind: "handover", shortLabel: "4. Bàn giao", fullLabel: "Biên bản bàn giao" },
      { kind: "quote_main", shortLabel: "5. Báo giá chính", fullLabel: "Bảng báo giá chính (Bên B)" },
      { kind: "quotes_competitive", shortLabel: "6. BG cạnh tranh", fullLabel: "Báo giá cạnh tranh" },
      { kind: "payment_advance", shortLabel: "7. ĐNTT tạm ứng", fullLabel: "Giấy đề nghị thanh toán tạm ứng" },
      { kind: "payment_proposal", shortLabel: "8. Phiếu trình", fullLabel: "Phiếu trình Lãnh đạo" },
      { kind: "annex_script", shortLabel: "Phụ lục KB", fullLabel: "Phụ lục Kịch bản" },
    ] as const
  ).map((entry) => Object.freeze({ ...entry })),
);

/** The document kinds a screen lists for a contract: the script annex only when the contract uses one. */
export function documentKindsFor(contract: Pick<Contract, "useScriptAnnex">): DocumentKind[] {
  return documentKinds.filter((entry) => entry.kind !== "annex_script" || contract.useScriptAnnex === true);
}

// ---------------------------------------------------------------------------
// Party labels and sentences

function trimmed(text: string | null | undefined): string {
  return typeof text === "string" ? text.trim() : "";
}

/** Party A in running text: its short name, else its name, else "Bên A". */
export function partyALabel(contract: Contract): string {
  return trimmed(contract.partyA?.shortName) || trimmed(contract.partyA?.name) || "Bên A";
}

/** Party B in running text: its name, else "Bên B". */
export function partyBLabel(contract: Contract): string {
  return trimmed(contract.partyB?.name) || "Bên B";
}

/** The lead-in sentence of Article 2 with "{subject}" replaced by the subject (closing punctuation dropped). */
export function article2LeadInText(contract: Contract): string {
  const template = trimmed(contract.article2LeadIn) || defaultArticle2LeadIn;
  const subject = trimmed(contract.subjectName).replace(/[.,;]+$/, "") || "...";
  return template.split("{subject}").join(subject);
}

const NEEDS_LINE = "khả năng và nhu cầu";

function mentionsNeeds(line: string): boolean {
  return line.toLowerCase().includes(NEEDS_LINE);
}

/** The "Căn cứ" lines of the contract: the enabled bases with the negotiation and award lines inserted. */
export function legalBasisLines(contract: Contract): string[] {
  const base = (contract.legalBases ?? [])
    .filter((entry) => entry.enabled && !isBlank(entry.text))
    .map((entry) => entry.text.trim());
  const generated: string[] = [];
  if (contract.useNegotiationBasis) {
    generated.push(
      "Căn cứ Biên bản thương thảo hợp đồng ngày " +
        formatShortDate(contract.negotiationMinutesDate) +
        " giữa " +
        partyBLabel(contract) +
        " và " +
        partyALabel(contract) +
        ";",
    );
  }
  if (contract.useAwardDecisionBasis) {
    const packageName = trimmed(contract.awardDecisionPackageName) || trimmed(contract.subjectName) || "...";
    generated.push(
      "Căn cứ Quyết định số " +
        (trimmed(contract.awardDecisionNumber) || "...") +
        " " +
        formatLongDate(contract.awardDecisionDate) +
        " của Giám đốc " +
        partyALabel(contract) +
        " về việc phê duyệt kết quả lựa chọn nhà thầu Gói thầu: " +
        packageName +
        ";",
    );
  }
  if (generated.length === 0) return base;
  const at = base.findIndex(mentionsNeeds);
  return at < 0 ? [...base, ...generated] : [...base.slice(0, at), ...generated, ...base.slice(at)];
}

/** The "Căn cứ" lines of the liquidation record. */
export function liquidationBasisLines(contract: Contract): string[] {
  const acceptanceNumber = trimmed(contract.acceptanceNumber);
  return [
    ...legalBasisLines(contract).filter((line) => !mentionsNeeds(line)),
    "Căn cứ Hợp đồng số " +
      (contract.contractNumber || "...") +
      " " +
      formatLongDate(contract.contractDate) +
      " giữa " +
      partyALabel(contract) +
      " và " +
      partyBLabel(contract) +
      ";",
    "Căn cứ tình hình thực tế thực hiện hợp đồng và Biên bản nghiệm thu" +
      (acceptanceNumber ? " số " + acceptanceNumber : "") +
      " " +
      formatLongDate(contract.acceptanceDate) +
      " giữa hai bên;",
  ];
}

const twoDigits = (n: number): string => (n < 10 ? "0" + n : String(n));

/** The number of copies a contract is made in: whole, from 2 to 99. */
export const copiesRange: readonly [number, number] = [2, 99];
/** The days a quotation stays valid: whole, from 1 to 365. */
export const validityDaysRange: readonly [number, number] = [1, 365];

/**
 * A count as the field shows it and the paper prints it: 0 or no number gives the default; any other number is
 * rounded to a whole one (halves up) and brought into the range.
 */
function wholeWithin(value: unknown, [low, high]: readonly [number, number], fallback: number): number {
  const n = readNumber(value);
  return n === 0 ? fallback : Math.min(high, Math.max(low, roundHalfUp(n)));
}

/** The number of copies of the contract, from a stored or typed value. */
export function copiesCountOf(value: unknown): number {
  return wholeWithin(value, copiesRange, defaultCopiesCount);
}

/** The validity of a quotation in days, from a stored or typed value. */
export function validityDaysOf(value: unknown): number {
  return wholeWithin(value, validityDaysRange, defaultValidityDays);
}

/** "Hợp đồng được lập thành 02 bộ, Bên A giữ 01 bộ, Bên B giữ 01 bộ, …" for a number of copies. */
export function copiesSentence(copies: number | null | undefined): string {
  const total = copiesCountOf(copies);
  const partyA = Math.max(1, Math.floor(total / 2));
  const partyB = total - partyA;
  return (
    "Hợp đồng được lập thành " +
    twoDigits(total) +
    " bộ, Bên A giữ " +
    twoDigits(partyA) +
    " bộ, Bên B giữ " +
    twoDigits(partyB) +
    " bộ, các bộ hợp đồng có giá trị pháp lý như nhau./."
  );
}

/** The first element with the given id; nothing for an empty id or when none has it. */
export function findById<T extends { id: string }>(
  list: readonly T[] | null | undefined,
  id: string | null | undefined,
): T | undefined {
  if (!id) return undefined;
  return (list ?? []).find((entry) => entry?.id === id);
}
