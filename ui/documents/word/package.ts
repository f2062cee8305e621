// Packs a document tree into a Word file: the WordprocessingML parts (document, styles, settings, the page-number
// header), their content types and relationships and the embedded pictures, zipped with fflate.
import { zipSync, type Zippable } from "fflate";
import type { AppSettings } from "../../model";
import { mmToTwips, ptToHalfPoints } from "../kit";
import type { Block } from "../tree";
import { bytesToBase64 } from "./base64";
import {
  BodyWriter,
  documentHead,
  documentTail,
  MediaStore,
  pageNumberHeaderXml,
  relNs,
  settingsXml,
  stylesXml,
  xmlText,
  type PageSetup,
} from "./wordml";

export const a4WidthTwips = 11905;
export const a4HeightTwips = 16837;

/**
 * Deflate level of the XML parts. The documents' XML repeats itself so much that the default level costs no more
 * time than the fastest one and gives half the size.
 */
const xmlLevel = 6;
/** Every member carries this date, so that the same documents give the same bytes. */
const fixedTime = new Date(2000, 0, 1);

const relTypes = {
  officeDocument: `${relNs}/officeDocument`,
  styles: `${relNs}/styles`,
  settings: `${relNs}/settings`,
  header: `${relNs}/header`,
  image: `${relNs}/image`,
};
const ids = { styles: "rId1", settings: "rId2", header: "rId3" } as const;
/** Pictures take the relationship ids after the fixed parts'. */
const firstImageRel = 4;

const mainType = "application/vnd.openxmlformats-officedocument.wordprocessingml";
const imageTypes: Record<string, string> = {
  png: "image/png",
  jpeg: "image/jpeg",
  jpg: "image/jpeg",
  bmp: "image/bmp",
  gif: "image/gif",
};

const xmlDeclaration = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n';

function relationshipsXml(rels: readonly [id: string, type: string, target: string][]): string {
  let xml = xmlDeclaration + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">';
  for (const [id, type, target] of rels) xml += `<Relationship Id="${id}" Type="${type}" Target="${xmlText(target)}"/>`;
  return xml + "</Relationships>";
}

function contentTypesXml(withHeader: boolean): string {
  let xml = xmlDeclaration + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">';
  for (const [ext, type] of Object.entries(imageTypes)) xml += `<Default Extension="${ext}" ContentType="${type}"/>`;
  xml +=
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
    '<Default Extension="xml" ContentType="application/xml"/>';
  const override = (part: string, type: string) => `<Override PartName="${part}" ContentType="${mainType}.${type}+xml"/>`;
  xml +=
    override("/word/document.xml", "document.main") +
    override("/word/styles.xml", "styles") +
    override("/word/settings.xml", "settings") +
    (withHeader ? override("/word/header1.xml", "header") : "");
  return xml + "</Types>";
}

export function pageSetup(settings: AppSettings): PageSetup {
  return {
    width: a4WidthTwips,
    height: a4HeightTwips,
    top: mmToTwips(settings.marginTopMm),
    bottom: mmToTwips(settings.marginBottomMm),
    left: mmToTwips(settings.marginLeftMm),
    right: mmToTwips(settings.marginRightMm),
  };
}

const utf8 = new TextEncoder();

function concat(pieces: readonly Uint8Array[]): Uint8Array {
  const out = new Uint8Array(pieces.reduce((sum, p) => sum + p.length, 0));
  let at = 0;
  for (const p of pieces) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

/**
 * One Word file being written: one A4 portrait section with the margins of the settings and, when page numbers
 * are on, the page number centred at the top of every page but the first. Blocks may be added a document at a
 * time, so that a long set can give the page room to draw between them.
 */
export class DocxWriter {
  private readonly media = new MediaStore(firstImageRel);
  private readonly body = new BodyWriter(this.media);

  constructor(private readonly settings: AppSettings) {}

  add(blocks: readonly Block[]): this {
    this.body.add(blocks);
    return this;
  }

  /** The file's bytes. */
  finish(): Uint8Array {
    const numbered = this.settings.showPageNumbers === true;
    const rels: [string, string, string][] = [
      [ids.styles, relTypes.styles, "styles.xml"],
      [ids.settings, relTypes.settings, "settings.xml"],
    ];
    if (numbered) rels.push([ids.header, relTypes.header, "header1.xml"]);
    for (const file of this.media.files) rels.push([file.relId, relTypes.image, `media/${file.name}`]);

    const xml = (text: string): Zippable[string] => [utf8.encode(text), { level: xmlLevel }];
    const files: Zippable = {
      "[Content_Types].xml": xml(contentTypesXml(numbered)),
      "_rels/.rels": xml(relationshipsXml([["rId1", relTypes.officeDocument, "word/document.xml"]])),
      "word/document.xml": [
        concat([utf8.encode(documentHead), ...this.body.bytes(), utf8.encode(documentTail(pageSetup(this.settings), numbered ? ids.header : undefined))]),
        { level: xmlLevel },
      ],
      "word/_rels/document.xml.rels": xml(relationshipsXml(rels)),
      "word/styles.xml": xml(stylesXml(ptToHalfPoints(this.settings.fontSizePt))),
      "word/settings.xml": xml(settingsXml()),
    };
    if (numbered) files["word/header1.xml"] = xml(pageNumberHeaderXml());
    // Pictures are compressed already: stored as they are.
    for (const file of this.media.files) files[`word/media/${file.name}`] = [file.data, { level: 0 }];
    return zipSync(files, { mtime: fixedTime });
  }
}

/** A Word document of one section holding the blocks; more may be added before it is finished. */
export function createDocxDocument(blocks: readonly Block[], settings: AppSettings): DocxWriter {
  return new DocxWriter(settings).add(blocks);
}

/** The Word file of a block list. */
export function writeDocx(blocks: readonly Block[], settings: AppSettings): Uint8Array {
  return createDocxDocument(blocks, settings).finish();
}

/** The Word file of a block list as standard Base64, as the host receives it. */
export function docxBase64(blocks: readonly Block[], settings: AppSettings): string {
  return bytesToBase64(writeDocx(blocks, settings));
}
