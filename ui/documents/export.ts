// Turns document kinds into files: the block list of each kind, one merged Word file of many kinds, one file per
// kind (and per competitive quotation) for a split set, and the ASCII names of those files.
import type { DocKind } from "../calc";
import type { AppSettings, BundleFileInput, CompetitiveQuote, Contract, SignatureImage } from "../model";
import { buildContractDoc } from "./contract";
import { createDocContext, type DocContext, type ExportOptions } from "./context";
import {
  buildPaymentAdvanceDoc,
  buildPaymentProposalDoc,
  buildQuoteDoc,
  buildScriptAnnexDoc,
  vendorFromPartyB,
  vendorFromQuote,
} from "./papers";
import { buildAcceptanceDoc, buildHandoverDoc, buildLiquidationDoc } from "./records";
import { contractTotalsOf, quoteTotalsOf } from "./memo";
import { framePace, type Pace } from "./pacing";
import { withEmbeddablePictures } from "./pictures";
import { joinWithPageBreaks, pageBreakBlock, type Block } from "./tree";
import { bytesToBase64, docxBase64, DocxWriter } from "./word";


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
function competitiveQuoteBlocks(ctx: DocContext, quote: CompetitiveQuote): Block[] {
  return buildQuoteDoc(ctx, vendorFromQuote(quote), quoteTotalsOf(ctx.contract, quote));
}

/**
 * The records of one document kind, each starting a page of its own: one for most kinds, one per phase of a
 * phased handover, one per competitive quotation (none without any). The preview shows each on a sheet.
 */
export function documentRecords(ctx: DocContext, kind: DocKind): Block[][] {
  const { contract } = ctx;
  switch (kind) {
    case "contract":
      return [buildContractDoc(ctx)];
    case "acceptance":
      return [buildAcceptanceDoc(ctx)];
    case "liquidation":
      return [buildLiquidationDoc(ctx)];
    case "handover": {
      const phases = contract.useMultiPhase ? (contract.phases ?? []) : [];
      if (phases.length === 0) return [buildHandoverDoc(ctx)];
      return phases.map((phase, i) => buildHandoverDoc(ctx, phase, i));
    }
    case "quote_main":
      return [buildQuoteDoc(ctx, vendorFromPartyB(contract), contractTotalsOf(contract), true)];
    case "quotes_competitive":
      return (contract.competitiveQuotes ?? []).map((quote) => competitiveQuoteBlocks(ctx, quote));
    case "payment_advance":
      return [buildPaymentAdvanceDoc(ctx)];
    case "payment_proposal":
      return [buildPaymentProposalDoc(ctx)];
    case "annex_script":
      return [buildScriptAnnexDoc(ctx)];
  }
}

/** The block list of one kind: its records joined by page breaks. */
export function buildDocument(ctx: DocContext, kind: DocKind): Block[] {
  return joinWithPageBreaks(documentRecords(ctx, kind));
}

/** The block list of one document kind for the Word file, built with a fresh kit from the settings. */
export function buildDocChildren(
  contract: Contract,
  settings: AppSettings,
  signatures: readonly SignatureImage[],
  kind: DocKind,
  options: ExportOptions,
): Block[] {
  return buildDocument(createDocContext({ contract, settings, signatures, target: "word", options }), kind);
}

/** Whether a kind yields any page for the contract: only the competitive quotations can yield none. */
export function kindHasContent(contract: Pick<Contract, "competitiveQuotes">, kind: DocKind): boolean {
  return kind !== "quotes_competitive" || (contract.competitiveQuotes ?? []).length > 0;
}

/**
 * One Word file of the given kinds in the order given, each document and record starting a new page, in one
 * section: page numbers (when on) count through the whole file. The page may draw between the kinds.
 */
export async function exportMergedDocx(
  contract: Contract,
  settings: AppSettings,
  signatures: readonly SignatureImage[],
  kinds: readonly DocKind[],
  options: ExportOptions,
  pace: Pace = framePace(),
): Promise<BundleFileInput> {
  ({ contract, signatures } = await withEmbeddablePictures(contract, signatures));
  const ctx = createDocContext({ contract, settings, signatures, target: "word", options });
  // Compressed as it is written, so that finishing a large file does not hold the page for long.
  const writer = new DocxWriter(settings, { streaming: true });
  for (const kind of kinds) {
    // Each document starts a new page; the writer starts none before the first block of the file.
    writer.add([pageBreakBlock, ...buildDocument(ctx, kind)]);
    await pace();
  }
  return { fileName: mergedFileName(contract), base64Data: bytesToBase64(writer.finish()) };
}

/**
 * One Word file per kind, and one per competitive quotation, in the order given; each file numbers its own
 * pages. No competitive quotation gives no file. The page may draw between the files.
 */
export async function exportSplitDocx(
  contract: Contract,
  settings: AppSettings,
  signatures: readonly SignatureImage[],
  kinds: readonly DocKind[],
  options: ExportOptions,
  pace: Pace = framePace(),
): Promise<BundleFileInput[]> {
  ({ contract, signatures } = await withEmbeddablePictures(contract, signatures));
  const ctx = createDocContext({ contract, settings, signatures, target: "word", options });
  const stem = splitFileStem(contract);
  const files: BundleFileInput[] = [];
  for (const kind of kinds) {
    if (kind === "quotes_competitive") {
      const quotes = contract.competitiveQuotes ?? [];
      for (let i = 0; i < quotes.length; i++) {
        files.push({
          fileName: `${splitFilePrefix.quotes_competitive}_${i + 1}_${stem}.docx`,
          base64Data: docxBase64(competitiveQuoteBlocks(ctx, quotes[i]), settings),
        });
        await pace();
      }
    } else {
      files.push({
        fileName: `${splitFilePrefix[kind]}_${stem}.docx`,
        base64Data: docxBase64(buildDocument(ctx, kind), settings),
      });
      await pace();
    }
  }
  return files;
}
