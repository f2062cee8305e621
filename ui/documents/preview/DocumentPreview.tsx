// The document previews: each document kind of a contract on one or more A4 sheets, made from the same builders
// as the Word file through the preview target.
import { useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { flushSync } from "react-dom";
import { documentKinds, type DocKind, type ItemTotals } from "../../calc";
import { defaultSettings, pageLayout, type AppSettings, type Contract, type Phase, type SignatureImage } from "../../model";
import { buildClauseParagraphs, buildItemsTable, buildPartiesParagraphs, buildPhaseParagraphs, buildTwoPartySignatureTable } from "../blocks";
import { createDocContext, type DocContext } from "../context";
import { documentRecords } from "../export";
import { createDocKit } from "../kit";
import { buildQuoteDoc, type VendorInfo } from "../papers";
import { buildHandoverDoc } from "../records";
import type { Block } from "../tree";
import { buildLater, forgetSheet, inView, layOutLater } from "./laidOutLater";
import { renderSheetBlocks } from "./render";
import "./sheet.css";


const sheetKinds = new Set<string>(documentKinds.map((k) => k.kind));

/** The kind a sheet shows: any kind outside the nine shows as the script annex. */
export function previewKind(kind: string): DocKind {
  return sheetKinds.has(kind) ? (kind as DocKind) : "annex_script";
}

/** The print's page: A4 portrait with the settings' margins, so every printed page keeps them. */
export function pageRuleCss(settings: AppSettings): string {
  const l = pageLayout(settings);
  const m = [l.marginTopMm, l.marginRightMm, l.marginBottomMm, l.marginLeftMm];
  return `@page { size: A4 portrait; margin: ${m.map((v) => `${v}mm`).join(" ")}; }`;
}

/** The @page rule of the current settings; the last one in the document wins. */
export function PageRule({ settings }: { settings: AppSettings }) {
  return <style>{pageRuleCss(settings)}</style>;
}

export interface SheetProps {
  settings: AppSettings;
  kind: DocKind;
  children?: ReactNode;
}

/** One A4 sheet: 210 mm wide, the settings' margins inside it, their font size and line height. */
export function Sheet({ settings, kind, children }: SheetProps) {
  // The same size, spacing and margins as the Word file, defaults included.
  const layout = pageLayout(settings);
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const sheet = ref.current;
    if (!sheet) return;
    layOutLater(sheet);
    return () => forgetSheet(sheet);
  }, []);
  return (
    <div
      ref={ref}
      className="a4-doc-sheet"
      data-doc-kind={kind}
      style={{
        padding: `${layout.marginTopMm}mm ${layout.marginRightMm}mm ${layout.marginBottomMm}mm ${layout.marginLeftMm}mm`,
        fontSize: `${layout.fontSizePt}pt`,
        lineHeight: layout.lineSpacing,
      }}
    >
      {children}
    </div>
  );
}

function previewContext(contract: Contract, settings: AppSettings, signatures: readonly SignatureImage[]): DocContext {
  return createDocContext({ contract, settings, signatures, target: "preview" });
}

function SheetStack({ settings, kind, records, ctx }: { settings: AppSettings; kind: DocKind; records: Block[][]; ctx: DocContext }) {
  return (
    <div className="doc-sheet-stack">
      <PageRule settings={settings} />
      {records.map((blocks, i) => (
        <Sheet key={i} settings={settings} kind={kind}>
          {renderSheetBlocks(blocks, ctx.kit.baseSize)}
        </Sheet>
      ))}
    </div>
  );
}

export interface DocumentPreviewProps {
  contract: Contract;
  settings: AppSettings;
  signatures: readonly SignatureImage[];
  /** A document kind; any other value shows the script annex. */
  kind: DocKind | string;
}

/**
 * One document kind as sheets: one sheet for most kinds, one per phase of a phased handover, one per competitive
 * quotation (none without any). Images follow the contract's `showSignatures`. A document that comes onto the page
 * out of view stands as a blank sheet until its turn in a later frame; one in view is built before the frame.
 */
export function DocumentPreview(props: DocumentPreviewProps) {
  // Markup made without a document (no layout, no effects) is built at once.
  const [built, setBuilt] = useState(() => typeof document === "undefined");
  const blank = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (built) return;
    const sheet = blank.current;
    // Built before the browser draws the frame: the update of a layout effect is drawn with it.
    if (!sheet || inView(sheet)) setBuilt(true);
    else return buildLater(() => flushSync(() => setBuilt(true)));
  }, [built]);
  if (built) return <BuiltPreview {...props} />;
  return (
    <div className="doc-sheet-stack">
      <div ref={blank} className="doc-sheet-waiting" data-doc-kind={previewKind(props.kind)} />
    </div>
  );
}

function BuiltPreview({ contract, settings, signatures, kind }: DocumentPreviewProps) {
  const sheetKind = previewKind(kind);
  const { ctx, records } = useMemo(() => {
    const ctx = previewContext(contract, settings, signatures);
    return { ctx, records: documentRecords(ctx, sheetKind) };
  }, [contract, settings, signatures, sheetKind]);
  return <SheetStack settings={settings} kind={sheetKind} records={records} ctx={ctx} />;
}

export interface HandoverPreviewProps {
  contract: Contract;
  settings: AppSettings;
  signatures: readonly SignatureImage[];
  phase?: Phase;
  phaseIndex?: number;
}

/** One handover sheet: of the whole contract, or of one phase. */
export function HandoverPreview({ contract, settings, signatures, phase, phaseIndex }: HandoverPreviewProps) {
  const ctx = previewContext(contract, settings, signatures);
  return <SheetStack settings={settings} kind="handover" records={[buildHandoverDoc(ctx, phase, phaseIndex)]} ctx={ctx} />;
}

export interface QuotePreviewProps {
  contract: Contract;
  settings: AppSettings;
  signatures: readonly SignatureImage[];
  vendor: VendorInfo;
  totals: ItemTotals;
  forceNoteColumn?: boolean;
}

/** One quotation sheet of the given vendor and totals. */
export function QuotePreview({ contract, settings, signatures, vendor, totals, forceNoteColumn = false }: QuotePreviewProps) {
  const ctx = previewContext(contract, settings, signatures);
  const kind: DocKind = forceNoteColumn ? "quote_main" : "quotes_competitive";
  return <SheetStack settings={settings} kind={kind} records={[buildQuoteDoc(ctx, vendor, totals, forceNoteColumn)]} ctx={ctx} />;
}

// The shared blocks on their own, for a sheet that a caller lays out itself. Their sizes are relative to the
// sheet's font size, so the settings matter only for widths made from the margins.

function kitOf(settings: AppSettings | undefined) {
  return createDocKit(settings ?? defaultSettings, "preview");
}

export function QuocHieuBlock({ settings }: { settings?: AppSettings }) {
  const kit = kitOf(settings);
  return <>{renderSheetBlocks(kit.quocHieu(), kit.baseSize)}</>;
}

export function PartiesBlock({ contract, settings }: { contract: Contract; settings?: AppSettings }) {
  const kit = kitOf(settings);
  return <>{renderSheetBlocks(buildPartiesParagraphs(contract, kit), kit.baseSize)}</>;
}

export function ItemsTablePreview({
  contract,
  totals,
  forceNoteColumn = false,
  unitCaption = "Đơn vị: Đồng",
  settings,
}: {
  contract: Contract;
  totals: ItemTotals;
  forceNoteColumn?: boolean;
  unitCaption?: string;
  settings?: AppSettings;
}) {
  const kit = kitOf(settings);
  return <>{renderSheetBlocks(buildItemsTable(contract, totals, kit, forceNoteColumn, unitCaption), kit.baseSize)}</>;
}

export function RichLinesBlock({ lines, settings }: { lines: readonly string[]; settings?: AppSettings }) {
  const kit = kitOf(settings);
  return <>{renderSheetBlocks(buildClauseParagraphs(lines, kit), kit.baseSize)}</>;
}

export function PhaseScheduleBlock({ contract, settings }: { contract: Contract; settings?: AppSettings }) {
  const kit = kitOf(settings);
  return <>{renderSheetBlocks(buildPhaseParagraphs(contract, kit), kit.baseSize)}</>;
}

export function TwoPartySignatureGrid({
  contract,
  signatures,
  leftTitle,
  rightTitle,
  settings,
}: {
  contract: Contract;
  signatures: readonly SignatureImage[];
  leftTitle?: string;
  rightTitle?: string;
  settings?: AppSettings;
}) {
  const kit = kitOf(settings);
  const table = buildTwoPartySignatureTable(contract, signatures, kit, contract.showSignatures === true, leftTitle, rightTitle);
  return <>{renderSheetBlocks([table], kit.baseSize)}</>;
}
