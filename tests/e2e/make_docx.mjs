// Writes Word files with the docx writer for the end-to-end tests:  node make_docx.mjs OUT_DIR SPEC.json
// SPEC.json is a list of {"fileName": "...", "paragraphs": ["...", ...]}; each paragraph becomes one paragraph
// of body text, in the order given.
import { readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { Document, Packer, Paragraph, TextRun } from "docx";

const [outDir, specPath] = process.argv.slice(2);
const spec = JSON.parse(await readFile(specPath, "utf8"));
for (const { fileName, paragraphs } of spec) {
  const document = new Document({
    sections: [{ children: paragraphs.map((text) => new Paragraph({ children: [new TextRun({ text, font: "Times New Roman" })] })) }],
  });
  await writeFile(join(outDir, fileName), await Packer.toBuffer(document));
}
