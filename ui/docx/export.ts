// Turns document kinds into files: the block list of each kind, one merged Word file of many kinds, one file per
// kind (and per competitive quotation) for a split set, and the ASCII names of those files.
import { Packer } from "docx";
import { contractTotals, quoteTotals, type DocKind } from "../calc";
import type { AppSettings, CompetitiveQuote, Contract, SignatureImage } from "../model";
import type { BundleFileInput } from "../model";
import type { ExportOptions } from "./blocks";
import { buildContractDoc } from "./contract";
import { createDocxDocument, type Block } from "./document";
import { createDocKit, pageBreak, type DocKit } from "./kit";
import {
  buildPaymentAdvanceDoc,
  buildPaymentProposalDoc,
  buildQuoteDoc,
  buildScriptAnnexDoc,
  vendorFromPartyB,
  vendorFromQuote,
} from "./papers";
import { buildAcceptanceDoc, buildHandoverDoc, buildLiquidationDoc } from "./records";

/** The file prefix of each kind in a split set (kinds 7 and 8 are named differently from their preview tabs). */
export const splitFilePrefix: Readonly<Record<DocKind, string>> = Object.freeze({
  contract: "01_Hop_dong",
  acceptance: "02_Bien_ban_nghiem_thu",
  liquidation: "03_Bien_ban_thanh_ly",
  handover: "04_Bien_ban_ban_giao",
  quote_main: "05_Bang_bao_gia_chinh",
  quotes_competitive: "06_Bao_gia_canh_tranh",
  payment_advance: "07_Giay_de_nghi_thanh_toan_tam_ung",
  payment_proposal: "08_Phieu_trinh_yeu_cau_thanh_toan",
  annex_script: "09_Phu_luc_kich_ban",
});

const maxStemLength = 48;

/**
 * The ASCII stem of a file name: Vietnamese letters lose their marks ("đ" becomes "d"), every run of other
 * characters becomes one "_", no "_" at either end, at most 48 characters, "Quenlar" when nothing is left.
 */
export function toSafeFileStem(text: string): string {
  const stem = text
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .replace(/đ/g, "d")
    .replace(/Đ/g, "D")
    .replace(/[^A-Za-z0-9_-]+/gu, "_")
    .replace(/_+/g, "_")
    .replace(/^_/, "")
    .replace(/_$/, "")
    .slice(0, maxStemLength);
  return stem === "" ? "Quenlar" : stem;
}

/** The stem of the split files: the contract number, or "HD" without one. */
export function splitFileStem(contract: Pick<Contract, "contractNumber">): string {
  return toSafeFileStem(contract.contractNumber || "HD");
}

/** "BoHoSo_" and the stem of the contract number (of the subject name without one). */
export function mergedFileName(contract: Pick<Contract, "contractNumber" | "subjectName">): string {
  return `BoHoSo_${toSafeFileStem(contract.contractNumber || contract.subjectName || "")}.docx`;
}

/**
 * The folder of a split set: "HoSo_" and the contract number ("Moi" without one), each run of characters that
 * a file name cannot hold made one "_", trimmed. Vietnamese letters stay; the host sanitises it once more.
 */
export function bundleFolderName(contract: Pick<Contract, "contractNumber">): string {
  return `HoSo_${contract.contractNumber || "Moi"}`.replace(/[<>:"/\\|?*]+/g, "_").trim();
}

/** The blocks of one competitive quotation, with its own vendor and prices. */
function competitiveQuoteBlocks(
  contract: Contract,
  signatures: readonly SignatureImage[],
  kit: DocKit,
  options: ExportOptions,
  quote: CompetitiveQuote,
): Block[] {
  return buildQuoteDoc(contract, signatures, kit, options, vendorFromQuote(quote), quoteTotals(contract, quote));
}

/** Block lists joined by page breaks; an empty list adds no break, so no blank page starts, ends or splits a file. */
function joinWithPageBreaks(lists: readonly Block[][]): Block[] {
  const out: Block[] = [];
  for (const blocks of lists) {
    if (blocks.length === 0) continue;
    if (out.length > 0) out.push(pageBreak());
    out.push(...blocks);
  }
  return out;
}

function kindBlocks(
  contract: Contract,
  signatures: readonly SignatureImage[],
  kit: DocKit,
  kind: DocKind,
  options: ExportOptions,
): Block[] {
  switch (kind) {
    case "contract":
      return buildContractDoc(contract, signatures, kit, options);
    case "acceptance":
      return buildAcceptanceDoc(contract, signatures, kit, options);
    case "liquidation":
      return buildLiquidationDoc(contract, signatures, kit, options);
    case "handover": {
      const phases = contract.useMultiPhase ? (contract.phases ?? []) : [];
      if (phases.length === 0) return buildHandoverDoc(contract, signatures, kit, options);
      return joinWithPageBreaks(phases.map((phase, i) => buildHandoverDoc(contract, signatures, kit, options, phase, i)));
    }
    case "quote_main":
      return buildQuoteDoc(contract, signatures, kit, options, vendorFromPartyB(contract), contractTotals(contract), true);
    case "quotes_competitive":
      return joinWithPageBreaks(
        (contract.competitiveQuotes ?? []).map((quote) => competitiveQuoteBlocks(contract, signatures, kit, options, quote)),
      );
    case "payment_advance":
      return buildPaymentAdvanceDoc(contract, signatures, kit, options);
    case "payment_proposal":
      return buildPaymentProposalDoc(contract, signatures, kit, options);
    case "annex_script":
      return buildScriptAnnexDoc(contract, kit);
  }
}

/** The block list of one document kind, built with a fresh kit from the settings. */
export function buildDocChildren(
  contract: Contract,
  settings: AppSettings,
  signatures: readonly SignatureImage[],
  kind: DocKind,
  options: ExportOptions,
): Block[] {
  return kindBlocks(contract, signatures, createDocKit(settings), kind, options);
}

/** Whether a kind yields any page for the contract: only the competitive quotations can yield none. */
export function kindHasContent(contract: Pick<Contract, "competitiveQuotes">, kind: DocKind): boolean {
  return kind !== "quotes_competitive" || (contract.competitiveQuotes ?? []).length > 0;
}

async function pack(blocks: readonly Block[], settings: AppSettings): Promise<string> {
  return Packer.toBase64String(createDocxDocument(blocks, settings));
}

/**
 * One Word file of the given kinds in the order given, separated by page breaks, in one section: page numbers
 * (when on) count through the whole file.
 */
export async function exportMergedDocx(
  contract: Contract,
  settings: AppSettings,
  signatures: readonly SignatureImage[],
  kinds: readonly DocKind[],
  options: ExportOptions,
): Promise<BundleFileInput> {
  const kit = createDocKit(settings);
  const blocks = joinWithPageBreaks(kinds.map((kind) => kindBlocks(contract, signatures, kit, kind, options)));
  return { fileName: mergedFileName(contract), base64Data: await pack(blocks, settings) };
}

/**
 * One Word file per kind, and one per competitive quotation, in the order given; each file numbers its own
 * pages. No competitive quotation gives no file.
 */
export async function exportSplitDocx(
  contract: Contract,
  settings: AppSettings,
  signatures: readonly SignatureImage[],
  kinds: readonly DocKind[],
  options: ExportOptions,
): Promise<BundleFileInput[]> {
  const kit = createDocKit(settings);
  const stem = splitFileStem(contract);
  const files: BundleFileInput[] = [];
  for (const kind of kinds) {
    if (kind === "quotes_competitive") {
      const quotes = contract.competitiveQuotes ?? [];
      for (let i = 0; i < quotes.length; i++) {
        files.push({
          fileName: `${splitFilePrefix.quotes_competitive}_${i + 1}_${stem}.docx`,
          base64Data: await pack(competitiveQuoteBlocks(contract, signatures, kit, options, quotes[i]), settings),
        });
      }
    } else {
      files.push({
        fileName: `${splitFilePrefix[kind]}_${stem}.docx`,
        base64Data: await pack(kindBlocks(contract, signatures, kit, kind, options), settings),
      });
    }
  }
  return files;
}
