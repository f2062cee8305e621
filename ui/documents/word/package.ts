// Packs a document tree into a Word file: the WordprocessingML parts (document, styles, settings, the page-number
// header), their content types and relationships and the embedded pictures, zipped.
import { pageLayout, type AppSettings } from "../../model";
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
import { ZipBuilder, type StreamedMember } from "./zip";

export const a4WidthTwips = 11905;
export const a4HeightTwips = 16837;

/**
 * Deflate level of the XML parts. The documents' XML repeats itself so much that the default level costs no more
 * time than the fastest one and gives half the size.
 */
const xmlLevel = 6;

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
  const layout = pageLayout(settings);
  return {
    width: a4WidthTwips,
    height: a4HeightTwips,
    top: mmToTwips(layout.marginTopMm),
    bottom: mmToTwips(layout.marginBottomMm),
    left: mmToTwips(layout.marginLeftMm),
    right: mmToTwips(layout.marginRightMm),
  };
}

const utf8 = new TextEncoder();
const head = utf8.encode(documentHead);

function concat(pieces: readonly Uint8Array[]): Uint8Array {
  const out = new Uint8Array(pieces.reduce((sum, p) => sum + p.length, 0));
  let at = 0;
  for (const p of pieces) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

/** Where the document's XML goes as it is written: kept to be zipped in one go, or compressed as it comes. */
interface DocumentSink {
  push(piece: Uint8Array, final: boolean): void;
}

/**
 * One Word file being written: one A4 portrait section with the margins of the settings and, when page numbers
 * are on, the page number centred at the top of every page but the first. Blocks may be added a document at a
 * time, so that a long set can give the page room to draw between them.
 *
 * By default the file is zipped in one go when it is finished, the cheapest way. A streaming writer compresses the
 * body while it is written instead, at some cost, so that finishing a large file holds the page only for the
 * small parts: the merged file of a whole set is written so.
 */
export class DocxWriter {
  private readonly media = new MediaStore(firstImageRel);
  private readonly numbered: boolean;
  private readonly body: BodyWriter;
  private readonly kept: Uint8Array[] = [head];
  private readonly zip = new ZipBuilder();
  private readonly streamed?: StreamedMember;
  private readonly sink: DocumentSink;
  private finished = false;

  constructor(
    private readonly settings: AppSettings,
    { streaming = false }: { streaming?: boolean } = {},
  ) {
    this.numbered = settings.showPageNumbers === true;
    let sink: DocumentSink = { push: (piece) => this.kept.push(piece) };
    if (streaming) {
      for (const [name, data] of this.leadingParts()) this.zip.deflated(name, data, xmlLevel);
      const document = this.zip.streamed("word/document.xml", xmlLevel);
      this.streamed = document;
      // The head goes out with the first piece: a body written in one piece is then compressed in one go.
      let first = true;
      sink = {
        push: (piece, final) => {
          document.push(first ? concat([head, piece]) : piece, final);
          first = false;
        },
      };
    }
    this.body = new BodyWriter(this.media, (piece) => sink.push(piece, false));
    this.sink = sink;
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
    this.sink.push(utf8.encode(documentTail(pageSetup(this.settings), this.numbered ? ids.header : undefined)), true);
    const zip = this.zip;
    if (!this.streamed) {
      for (const [name, data] of this.leadingParts()) zip.deflated(name, data, xmlLevel);
      zip.deflated("word/document.xml", concat(this.kept), xmlLevel);
    }
    for (const [name, data] of this.trailingParts()) zip.deflated(name, data, xmlLevel);
    // Pictures are compressed already: stored as they are.
    for (const file of this.media.files) zip.stored(`word/media/${file.name}`, file.data);
    return zip.finish();
  }

  /** The parts before the document: the content types first, as some readers want them. */
  private leadingParts(): [string, Uint8Array][] {
    return [
      ["[Content_Types].xml", utf8.encode(contentTypesXml(this.numbered))],
      ["_rels/.rels", utf8.encode(relationshipsXml([["rId1", relTypes.officeDocument, "word/document.xml"]]))],
    ];
  }

  /** The parts after the document, which name its pictures. */
  private trailingParts(): [string, Uint8Array][] {
    const rels: [string, string, string][] = [
      [ids.styles, relTypes.styles, "styles.xml"],
      [ids.settings, relTypes.settings, "settings.xml"],
    ];
    if (this.numbered) rels.push([ids.header, relTypes.header, "header1.xml"]);
    for (const file of this.media.files) rels.push([file.relId, relTypes.image, `media/${file.name}`]);
    const parts: [string, Uint8Array][] = [
      ["word/_rels/document.xml.rels", utf8.encode(relationshipsXml(rels))],
      ["word/styles.xml", utf8.encode(stylesXml(ptToHalfPoints(pageLayout(this.settings).fontSizePt)))],
      ["word/settings.xml", utf8.encode(settingsXml())],
    ];
    if (this.numbered) parts.push(["word/header1.xml", utf8.encode(pageNumberHeaderXml())]);
    return parts;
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
