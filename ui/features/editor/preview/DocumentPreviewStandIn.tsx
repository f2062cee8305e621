// A plain stand-in for the document preview while the real sheets are not available: the same inputs, each record
// of the kind on one A4 sheet, its paragraphs and tables drawn simply from the document tree. Swap it for the
// documents layer's DocumentPreview (same props) in PreviewPane.tsx.
import { memo, useMemo, type CSSProperties } from "react";
import type { DocKind } from "../../../calc";
import { createDocContext, documentRecords, type Block, type Paragraph } from "../../../documents";
import type { AppSettings, Contract, SignatureImage } from "../../../model";

export interface DocumentPreviewProps {
  contract: Contract;
  settings: AppSettings;
  signatures: readonly SignatureImage[];
  kind: DocKind;
}

const twipsToPt = (twips: number | undefined): string => `${(twips ?? 0) / 20}pt`;

/** Same plain tree, compared member by member (image bytes by their data URL, which they came from). */
function sameTree(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a)) {
    if (!Array.isArray(b) || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (!sameTree(a[i], b[i])) return false;
    return true;
  }
  const x = a as Record<string, unknown>;
  const y = b as Record<string, unknown>;
  let count = 0;
  for (const key in x) {
    count++;
    if (key !== "data" && !sameTree(x[key], y[key])) return false;
  }
  for (const _ in y) count--;
  return count === 0;
}

function ParagraphView({ p }: { p: Paragraph }) {
  const style: CSSProperties = {
    textAlign: p.align === "justified" ? "justify" : p.align,
    margin: `${twipsToPt(p.spacing.before)} 0 ${twipsToPt(p.spacing.after)} 0`,
    textIndent: p.indent?.firstLine ? twipsToPt(p.indent.firstLine) : undefined,
    paddingLeft: p.indent?.left ? twipsToPt(p.indent.left) : undefined,
    paddingRight: p.indent?.right ? twipsToPt(p.indent.right) : undefined,
    minHeight: "1em",
  };
  return (
    <p style={style}>
      {p.runs.map((run, i) =>
        run.kind === "text" ? (
          <span
            key={i}
            style={{
              fontSize: `${run.size / 2}pt`,
              fontWeight: run.bold ? 700 : undefined,
              fontStyle: run.italics ? "italic" : undefined,
              textDecoration: run.underline ? "underline" : undefined,
              whiteSpace: "pre-wrap",
            }}
          >
            {run.text}
          </span>
        ) : run.dataUrl.startsWith("data:image/") ? (
          <img key={i} src={run.dataUrl} width={run.width} height={run.height} alt="" style={{ display: "inline-block" }} />
        ) : null,
      )}
    </p>
  );
}

/** One block; redrawn only when it differs from the one drawn, so a keystroke redraws only the blocks it changed. */
const BlockView = memo(function BlockView({ block }: { block: Block }) {
  if (block.kind === "paragraph") return <ParagraphView p={block} />;
  if (block.kind === "pageBreak") return null;
  return (
    <table className="doc-table" style={{ width: "100%", borderCollapse: "collapse", margin: "6pt 0" }}>
      <tbody>
        {block.rows.map((row, r) => (
          <tr key={r}>
            {row.cells.map((cell, c) => (
              <td
                key={c}
                colSpan={cell.columnSpan}
                style={{
                  border: block.borders === "grid" && !cell.noBorders ? "1px solid #000" : undefined,
                  padding: "4pt 5pt",
                  verticalAlign: cell.verticalAlign === "center" ? "middle" : "top",
                }}
              >
                {cell.paragraphs.map((p, i) => (
                  <ParagraphView key={i} p={p} />
                ))}
              </td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
},
(a, b) => sameTree(a.block, b.block));

function Sheet({ blocks, settings }: { blocks: readonly Block[]; settings: AppSettings }) {
    return (
      <div
        className="a4-doc-sheet"
        style={{
          width: "210mm",
          minHeight: "297mm",
          boxSizing: "border-box",
          padding: `${settings.marginTopMm}mm ${settings.marginRightMm}mm ${settings.marginBottomMm}mm ${settings.marginLeftMm}mm`,
          background: "#fff",
          color: "#000",
          fontFamily: '"Times New Roman", Times, serif',
          fontSize: `${settings.fontSizePt}pt`,
          lineHeight: settings.lineSpacing,
          boxShadow: "0 1px 6px rgb(0 0 0 / 0.18)",
        }}
      >
        {blocks.map((block, i) => (
          <BlockView key={i} block={block} />
        ))}
      </div>
    );
}

export const DocumentPreview = memo(function DocumentPreview({ contract, settings, signatures, kind }: DocumentPreviewProps) {
  const records = useMemo(
    () => documentRecords(createDocContext({ contract, settings, signatures, target: "preview" }), kind),
    [contract, settings, signatures, kind],
  );
  return (
    <div className="flex flex-col gap-8">
      {records.map((blocks, i) => (
        <Sheet key={i} blocks={blocks} settings={settings} />
      ))}
    </div>
  );
});
