// The Word writer against the reference: every fixture set is exported by the writer (through the real exporters)
// and rendered from the same blocks through the docx package (render.ts and document.ts), and every part of both
// packages is compared after canonicalisation (canonical-xml.ts): attributes in name order, names by namespace and
// not by prefix, white space between elements dropped, relationship ids replaced by what they point at (a picture
// by its bytes), relationships and content types as sets.
// Every difference must be one of those listed below, each with its reason; any other fails.
import { createHash } from "node:crypto";
import { Packer } from "docx";
import { documentKinds, type DocKind } from "../../calc";
import { defaultSettings, type AppSettings, type Contract, type SignatureImage } from "../../model";
import { createDocContext } from "../context";
import { buildDocument, exportMergedDocx, exportSplitDocx } from "../export";
import { catalogueTypes, documentSet, emptyContract, factoryContract, fixtureSignatures, fullContract } from "../../test/documents/fixtures";
import { richContract, richSignatures } from "../../test/documents/richFixture";
import { parseXml, unzip } from "../../test/documents/test-harness";
import { canonicalLines, readXml, type XmlElement } from "./canonical-xml";
import { joinWithPageBreaks, type Block } from "../tree";
import { createDocxDocument } from "./document";
import { clockHeldAt } from "../../test/clock";

const relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const mcNs = "http://schemas.openxmlformats.org/markup-compatibility/2006";
const W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

/** Parts the reference writes and the writer leaves out, and why. */
const partsLeftOut: Record<string, string> = {
  "docProps/core.xml": "optional metadata; the reference stamps it with the build time and an unnamed author",
  "docProps/app.xml": "optional and empty in the reference",
  "docProps/custom.xml": "optional and empty in the reference",
  "word/numbering.xml": "the documents have no lists; nothing refers to the reference's one bullet list",
  "word/footnotes.xml": "the documents have no footnotes; the reference writes only the separators",
  "word/endnotes.xml": "the documents have no endnotes; the reference writes only the separators",
  "word/theme/theme1.xml": "every run and the document defaults name their font, so no theme font ever applies",
  "word/fontTable.xml": "optional: fonts are found by the name every run gives",
  "word/_rels/footnotes.xml.rels": "relationships of a part not written (and empty)",
  "word/_rels/endnotes.xml.rels": "relationships of a part not written (and empty)",
  "word/_rels/fontTable.xml.rels": "relationships of a part not written (and empty)",
  "word/_rels/header1.xml.rels": "the header refers to nothing, so it needs no relationships part",
};

/** Styles the writer keeps: the defaults. */
const keptStyles = new Set(["Normal", "TableNormal"]);

/** Content types of files the writer never makes. */
const defaultsLeftOut: Record<string, string> = {
  svg: "no SVG pictures are embedded",
  odttf: "no fonts are embedded",
};

/** Changes made to the reference's XML parts before they are compared, and why. */
const referenceAdjustments: { reason: string; apply(root: XmlElement): void }[] = [
  {
    reason: "mc:Ignorable names namespace prefixes only the reference declares; the writer uses none of them",
    apply: (root) => root.attrs.delete(`{${mcNs}}Ignorable`),
  },
  {
    reason: "no paragraph, run or table names a style (checked below), so only the default styles ever apply",
    apply: (root) => {
      if (root.local !== "styles") return;
      root.children = root.children.filter(
        (c) => typeof c === "string" || c.local !== "style" || keptStyles.has(c.attrs.get(`{${W}}styleId`) ?? ""),
      );
    },
  },
];

clockHeldAt();

type Parts = Map<string, Uint8Array>;

const decoder = new TextDecoder("utf-8", { fatal: true });
const digest = (bytes: Uint8Array) => createHash("sha256").update(bytes).digest("hex").slice(0, 16);

/** The part a relationships part belongs to: "word/_rels/document.xml.rels" → "word/document.xml". */
function relsOf(part: string): string {
  const slash = part.lastIndexOf("/");
  return `${part.slice(0, slash).replace(/\/?_rels$/, "")}/${part.slice(slash + 1)}`.replace(/^\//, "").replace(/\.rels$/, "");
}

function resolveTarget(source: string, target: string): string {
  const base = source.includes("/") ? source.slice(0, source.lastIndexOf("/") + 1) : "";
  return target.startsWith("/") ? target.slice(1) : base + target;
}

interface Relationship {
  type: string;
  target: string;
}

/** The relationships of every part, by id, with their targets as part names. */
function relationships(parts: Parts): Map<string, Map<string, Relationship>> {
  const out = new Map<string, Map<string, Relationship>>();
  for (const [name, bytes] of parts) {
    if (!name.endsWith(".rels")) continue;
    const source = relsOf(name);
    const byId = new Map<string, Relationship>();
    for (const rel of [...parseXml(decoder.decode(bytes)).documentElement.children]) {
      byId.set(rel.getAttribute("Id")!, {
        type: rel.getAttribute("Type")!.split("/").pop()!,
        target: resolveTarget(source, rel.getAttribute("Target")!),
      });
    }
    out.set(source, byId);
  }
  return out;
}

/** What a relationship points at, independent of names: a picture by its bytes, any other part by its kind. */
function pointee(parts: Parts, rel: Relationship): string {
  if (rel.type === "image") return `image ${digest(parts.get(rel.target) ?? new Uint8Array())}`;
  return `${rel.type} ${rel.target.replace(/\d+(?=\.xml$)/, "N")}`;
}

interface Package {
  parts: Parts;
  rels: Map<string, Map<string, Relationship>>;
}

function open(bytes: Uint8Array): Package {
  const parts = unzip(bytes);
  return { parts, rels: relationships(parts) };
}

/**
 * The canonical lines of one XML part, relationship ids replaced by what they point at; `adjust` applies the
 * listed differences to the reference's part.
 */
function canonicalPart(pkg: Package, name: string, adjust?: (root: XmlElement) => void): string[] {
  const root = readXml(decoder.decode(pkg.parts.get(name)!));
  adjust?.(root);
  const relIds = new Map<string, string>();
  for (const [id, rel] of pkg.rels.get(name) ?? []) relIds.set(id, pointee(pkg.parts, rel));
  return canonicalLines(root, (key, value) => (key.startsWith(`{${relNs}}`) && relIds.has(value) ? `→${relIds.get(value)}` : value));
}

function canonicalRels(pkg: Package, source: string, leftOut: (target: string) => boolean): string[] {
  return [...(pkg.rels.get(source)?.values() ?? [])]
    .filter((rel) => !leftOut(rel.target))
    .map((rel) => pointee(pkg.parts, rel))
    .sort();
}

function canonicalContentTypes(pkg: Package, isReference: boolean): string[] {
  const doc = parseXml(decoder.decode(pkg.parts.get("[Content_Types].xml")!));
  return [...doc.documentElement.children]
    .flatMap((el) => {
      if (el.localName === "Default") {
        const ext = el.getAttribute("Extension")!;
        return isReference && ext in defaultsLeftOut ? [] : [`default ${ext.toLowerCase()} ${el.getAttribute("ContentType")}`];
      }
      const part = el.getAttribute("PartName")!.slice(1);
      return isReference && referenceLeftOut(part) ? [] : [`override ${part} ${el.getAttribute("ContentType")}`];
    })
    .sort();
}

const noneLeftOut = () => false;
const referenceLeftOut = (part: string) => part in partsLeftOut;

function adjustReference(root: XmlElement): void {
  for (const adjustment of referenceAdjustments) adjustment.apply(root);
}

/** Compares two packages part by part. */
function compare(label: string, written: Package, reference: Package): void {
  const writtenNames = [...written.parts.keys()].filter((n) => !n.startsWith("word/media/")).sort();
  const referenceNames = [...reference.parts.keys()].filter((n) => !n.startsWith("word/media/") && !referenceLeftOut(n)).sort();
  expect(writtenNames, `${label}: parts`).toEqual(referenceNames);

  const media = (pkg: Package) => [...pkg.parts].filter(([n]) => n.startsWith("word/media/")).map(([, b]) => digest(b)).sort();
  expect(media(written), `${label}: pictures`).toEqual(media(reference));

  for (const name of writtenNames) {
    if (name === "[Content_Types].xml") {
      expect(canonicalContentTypes(written, false), `${label}: ${name}`).toEqual(canonicalContentTypes(reference, true));
    } else if (name.endsWith(".rels")) {
      const source = relsOf(name);
      expect(canonicalRels(written, source, noneLeftOut), `${label}: ${name}`).toEqual(
        canonicalRels(reference, source, referenceLeftOut),
      );
    } else {
      expect(canonicalPart(written, name).join("\n"), `${label}: ${name}`).toBe(
        canonicalPart(reference, name, adjustReference).join("\n"),
      );
    }
  }
}

async function referenceBytes(documents: readonly (readonly Block[])[], settings: AppSettings): Promise<Uint8Array> {
  const blocks = joinWithPageBreaks(documents);
  return new Uint8Array(await Packer.toBuffer(createDocxDocument(blocks, settings)));
}

const allKinds: DocKind[] = documentKinds.map((k) => k.kind);

const sets: [name: string, make: () => Contract, signatures: SignatureImage[]][] = [
  ...catalogueTypes.map((type) => [type, () => factoryContract(type), fixtureSignatures] as [string, () => Contract, SignatureImage[]]),
  ["full", () => fullContract(), fixtureSignatures],
  ["empty", () => emptyContract(), fixtureSignatures],
  ["rich", () => richContract(), richSignatures],
];

const variants: [name: string, settings: AppSettings, includeSignatures: boolean][] = [
  ["numbered, with images", { ...defaultSettings, showPageNumbers: true }, true],
  ["plain, without images", { ...defaultSettings, showPageNumbers: false, fontSizePt: 12, marginLeftMm: 25 }, false],
];

const fromBase64 = (text: string) => new Uint8Array(Buffer.from(text, "base64"));
const noPause = async () => {};

describe.each(sets)("the %s set", (name, make, signatures) => {
  test.each(variants)("%s: merged and split files equal the reference part by part", async (_variant, settings, includeSignatures) => {
    const contract = make();
    const options = { includeSignatures };
    const ctx = createDocContext({ contract, settings, signatures, target: "word", options });

    const merged = await exportMergedDocx(contract, settings, signatures, allKinds, options, noPause);
    const mergedReference = await referenceBytes(
      allKinds.map((kind) => buildDocument(ctx, kind)),
      settings,
    );
    compare(`${name} merged`, open(fromBase64(merged.base64Data)), open(mergedReference));

    const split = await exportSplitDocx(contract, settings, signatures, allKinds, options, noPause);
    const documents = documentSet(contract, settings, signatures, options);
    expect(split).toHaveLength(documents.length);
    for (const [i, file] of split.entries()) {
      compare(`${name} ${file.fileName}`, open(fromBase64(file.base64Data)), open(await referenceBytes([documents[i].blocks], settings)));
    }
  });
});

describe("the listed differences hold", () => {
  test("no document names a style, so leaving the unused ones out changes nothing", async () => {
    const settings = { ...defaultSettings, showPageNumbers: true };
    const merged = await exportMergedDocx(richContract(), settings, richSignatures, allKinds, { includeSignatures: true }, noPause);
    const parts = unzip(fromBase64(merged.base64Data));
    for (const part of ["word/document.xml", "word/header1.xml"]) {
      const doc = parseXml(decoder.decode(parts.get(part)!));
      for (const local of ["pStyle", "rStyle", "tblStyle", "numPr"]) {
        expect(doc.getElementsByTagNameNS(W, local), `${part} ${local}`).toHaveLength(0);
      }
    }
  });
});
