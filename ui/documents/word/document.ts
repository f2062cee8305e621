// Wraps a block list into a Word document: one A4 portrait section with the margins of the settings and, when
// page numbers are on, the page number centred at the top of every page but the first; and packs it.
import { AlignmentType, Document, Header, Packer, PageNumber, Paragraph, TextRun } from "docx";
import { withPageLayout, type AppSettings } from "../../model";
import { docFont, mmToTwips, ptToHalfPoints } from "../kit";
import type { Block } from "../tree";
import { renderBlocks } from "./render";

export const a4WidthTwips = 11905;
export const a4HeightTwips = 16837;

export function createDocxDocument(blocks: readonly Block[], stored: AppSettings): Document {
  const settings = withPageLayout(stored);
  const numbered = settings.showPageNumbers === true;
  return new Document({
    // Runs without a size of their own (the page number field) still print in the document's font and size.
    styles: { default: { document: { run: { font: docFont, size: ptToHalfPoints(settings.fontSizePt) } } } },
    sections: [
      {
        properties: {
          page: {
            size: { width: a4WidthTwips, height: a4HeightTwips },
            margin: {
              top: mmToTwips(settings.marginTopMm),
              bottom: mmToTwips(settings.marginBottomMm),
              left: mmToTwips(settings.marginLeftMm),
              right: mmToTwips(settings.marginRightMm),
            },
          },
          titlePage: numbered || undefined,
        },
        headers: numbered
          ? {
              default: new Header({
                children: [
                  new Paragraph({
                    alignment: AlignmentType.CENTER,
                    children: [new TextRun({ children: [PageNumber.CURRENT], font: docFont, size: 24 })],
                  }),
                ],
              }),
            }
          : undefined,
        children: renderBlocks(blocks),
      },
    ],
  });
}

/** The Word file of a block list as standard Base64, as the host receives it. */
export async function packDocx(blocks: readonly Block[], settings: AppSettings): Promise<string> {
  return Packer.toBase64String(createDocxDocument(blocks, settings));
}
