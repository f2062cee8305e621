// Packs a document tree into a Word file: the WordprocessingML parts (document, styles, settings, the page-number
// header), their content types and relationships and the embedded pictures, zipped with fflate.
import { Zip, ZipDeflate, ZipPassThrough } from "fflate";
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
 * time, so that a long set can give the page room to draw between them: the body is compressed as it is written,
 * and finishing only adds the small parts.
 */
export class DocxWriter {
  private readonly output: Uint8Array[] = [];
  private readonly zip = new Zip((error, piece) => {
    if (error) throw error;
    this.output.push(piece);
  });
  private readonly media = new MediaStore(firstImageRel);
  private readonly numbered: boolean;
  private readonly document: ZipDeflate;
  private readonly body: BodyWriter;
  private finished = false;

  constructor(private readonly settings: AppSettings) {
    this.numbered = settings.showPageNumbers === true;
    this.addXml("[Content_Types].xml", contentTypesXml(this.numbered));
    this.addXml("_rels/.rels", relationshipsXml([["rId1", relTypes.officeDocument, "word/document.xml"]]));
    this.document = this.member(new ZipDeflate("word/document.xml", { level: xmlLevel }));
    this.document.push(utf8.encode(documentHead));
    this.body = new BodyWriter(this.media, (piece) => this.document.push(piece));
  }

  add(blocks: readonly Block[]): this {
    if (this.finished) throw new Error("the Word file is finished");
    this.body.add(blocks);
    return this;
  }

  /** The file's bytes. */
  finish(): Uint8Array {
    if (this.finished) throw new Error("the Word file is finished");
    this.finished = true;
    this.body.flush();
    this.document.push(utf8.encode(documentTail(pageSetup(this.settings), this.numbered ? ids.header : undefined)), true);

    const rels: [string, string, string][] = [
      [ids.styles, relTypes.styles, "styles.xml"],
      [ids.settings, relTypes.settings, "settings.xml"],
    ];
    if (this.numbered) rels.push([ids.header, relTypes.header, "header1.xml"]);
    for (const file of this.media.files) rels.push([file.relId, relTypes.image, `media/${file.name}`]);
    this.addXml("word/_rels/document.xml.rels", relationshipsXml(rels));
    this.addXml("word/styles.xml", stylesXml(ptToHalfPoints(this.settings.fontSizePt)));
    this.addXml("word/settings.xml", settingsXml());
    if (this.numbered) this.addXml("word/header1.xml", pageNumberHeaderXml());
    // Pictures are compressed already: stored as they are.
    for (const file of this.media.files) this.member(new ZipPassThrough(`word/media/${file.name}`)).push(file.data, true);
    this.zip.end();
    return concat(this.output);
  }

  private member<T extends ZipDeflate | ZipPassThrough>(file: T): T {
    file.mtime = fixedTime;
    this.zip.add(file);
    return file;
  }

  private addXml(name: string, xml: string): void {
    this.member(new ZipDeflate(name, { level: xmlLevel })).push(utf8.encode(xml), true);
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
