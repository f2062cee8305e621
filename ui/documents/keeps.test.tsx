// What the tree says about pages, for the Word file and the sheet alike: a signature grid keeps with the text it
// closes, a heading or label keeps with what it introduces, a group's heading row with its first item, and the
// proposal's signers do not pull the opinion boxes along. LibreOffice lays the Word files out in pagination.lo.test.ts.
import { renderToStaticMarkup } from "react-dom/server";
import { documentKinds, type DocKind } from "../calc";
import { defaultSettings, type Contract } from "../model";
import { clockHeldAt } from "../test/clock";
import { catalogueTypes, emptyContract, factoryContract, fixtureSignatures, fullContract } from "../test/documents/fixtures";
import { createDocContext } from "./context";
import { documentRecords } from "./export";
import { createDocKit } from "./kit";
import { renderSheetBlocks } from "./preview/render";
import { paragraphText, treeParagraphs, type Block, type DocTarget, type Paragraph, type TableRow } from "./tree";
import { fixedTable, tableRow } from "./blocks";

clockHeldAt();

const kinds: DocKind[] = documentKinds.map((k) => k.kind);
const contracts: [string, () => Contract][] = [
  ...catalogueTypes.map((type): [string, () => Contract] => [type, () => factoryContract(type)]),
  ["everything on", () => fullContract()],
  ["everything empty", () => emptyContract()],
  ["empty handover note and no links", () => ({ ...fullContract(), handoverFooterNote: "", handoverLinks: [], handoverEmail: "", useMultiPhase: false })],
];

/** Every document of the contract for the target, each record of a kind on its own. */
function documents(contract: Contract, target: DocTarget): [string, Block[]][] {
  const ctx = createDocContext({ contract, settings: defaultSettings, signatures: fixtureSignatures, target, options: { includeSignatures: true } });
  return kinds.flatMap((kind) => documentRecords(ctx, kind).map((blocks, i): [string, Block[]] => [`${kind} ${i + 1}`, blocks]));
}

const rowKept = (row: TableRow) => row.cells.every((cell) => cell.paragraphs.every((p) => p.keepNext));
const kept = (block: Block) =>
  block.kind === "paragraph" ? block.keepNext === true : block.kind === "table" && block.rows.length > 0 && rowKept(block.rows[block.rows.length - 1]);
const hasText = (block: Block) => block.kind === "table" || paragraphText(block as Paragraph).trim() !== "";

/** Headings and labels the builders write, besides every line that ends in a colon. */
const headingPattern =
  /^(Điều \d+\.|Chủ đầu tư \(sau đây gọi là Bên A\)$|Nhà thầu \(sau đây gọi là Bên B\)$|1\. Nội dung thực hiện hợp đồng$|2\. Giá trị hợp đồng đã thực hiện$|I\. Bên bàn giao:|II\. Bên nhận bàn giao:|Thời gian thực hiện: Ngày|Nội dung bàn giao:|Đơn vị: Đồng$|ĐVT: VNĐ$)/;

describe.each<DocTarget>(["word", "preview"])("the %s tree", (target) => {
  test.each(contracts)("%s: every signature grid keeps with the text it closes", (_, contract) => {
    for (const [name, blocks] of documents(contract(), target)) {
      blocks.forEach((block, at) => {
        if (block.kind !== "table" || block.role !== "signatures") return;
        // Back from the grid every block keeps with the next, up to and with the first that holds text.
        let i = at - 1;
        while (i >= 0 && !hasText(blocks[i])) {
          expect(kept(blocks[i]), `${name}: block ${i} before the grid`).toBe(true);
          i--;
        }
        expect(i, `${name}: no text before the grid`).toBeGreaterThanOrEqual(0);
        expect(kept(blocks[i]), `${name}: "${blocks[i].kind === "paragraph" ? paragraphText(blocks[i] as Paragraph) : "a table"}"`).toBe(true);
      });
    }
  });

  test.each(contracts)("%s: every heading and label keeps with what follows it", (contractName, contract) => {
    for (const [name, blocks] of documents(contract(), target)) {
      blocks.slice(0, -1).forEach((block) => {
        if (block.kind !== "paragraph") return;
        const text = paragraphText(block).trim();
        // An empty contract leaves labels ("Đại diện ông/bà:") with no value after them: they introduce nothing.
        const label = contractName !== "everything empty" && text.endsWith(":");
        if (label || headingPattern.test(text)) expect(block.keepNext, `${name}: "${text}"`).toBe(true);
      });
    }
  });
});

test.each<DocTarget>(["word", "preview"])("%s: a table's header row and a group's heading row keep with the row after them; item rows do not", (target) => {
  // Not phased: the handover lists the items too.
  const contract = { ...fullContract(12), useMultiPhase: false };
  const groups = contract.items.filter((item) => item.isGroupHeader).map((item) => item.title);
  for (const [name, blocks] of documents(contract, target).filter(([name]) => /^(contract|acceptance|liquidation|quote_main|handover)/.test(name))) {
    const rows = blocks.flatMap((block) => (block.kind === "table" && block.role === "data" ? block.rows : []));
    const texts = (row: TableRow) => row.cells.flatMap((cell) => cell.paragraphs.map(paragraphText));
    const groupRows = rows.filter((row) => texts(row).some((t) => groups.includes(t)));
    expect(groupRows.length, name).toBe(groups.length);
    expect(groupRows.every(rowKept), name).toBe(true);
    expect(rows.filter((row) => row.header).every(rowKept), name).toBe(true);
    expect(rows.filter((row) => texts(row).includes("Hạng mục số 2")).every((row) => !rowKept(row)), name).toBe(true);
  }
});

test.each<DocTarget>(["word", "preview"])("%s: the proposal's signers keep with nothing below them, the closing sentence keeps with them", (target) => {
  const [, blocks] = documents(fullContract(), target).find(([name]) => name.startsWith("payment_proposal"))!;
  const grid = blocks.findIndex((block) => block.kind === "table" && block.role === "signatures");
  const table = blocks[grid];
  if (table.kind !== "table") throw new Error("no signature table");
  expect(treeParagraphs([{ ...table, rows: table.rows.slice(0, 1) }]).some((p) => p.keepNext)).toBe(false);
  expect(paragraphText(blocks[grid - 1] as Paragraph)).toBe("Kính trình Lãnh đạo xem xét, cho ý kiến chỉ đạo./.");
  expect(kept(blocks[grid - 1])).toBe(true);
});

test("the sheet marks what keeps with the next piece, for the print and the page guides", () => {
  const kit = createDocKit(defaultSettings, "preview");
  const cell = (text: string, keepNext: boolean) => kit.makeCell([kit.para(text, { keepNext })], { widthTwips: 1000 });
  const html = renderToStaticMarkup(
    <>
      {renderSheetBlocks(
        [
          kit.para("Nhãn:", { keepNext: true }),
          kit.para("Văn bản"),
          fixedTable(kit, [tableRow([cell("I", true), cell("NHÓM", true)]), tableRow([cell("1", true), cell("Hạng mục", false)])], [1000, 1000], {
            borders: "grid",
          }),
        ],
        kit.baseSize,
      )}
    </>,
  );
  expect(html).toMatch(/<p[^>]*data-keep=""[^>]*>Nhãn:<\/p>/);
  expect(html).toMatch(/<p(?![^>]*data-keep)[^>]*>Văn bản<\/p>/);
  // A row keeps only when all of it does.
  expect([...html.matchAll(/<tr( data-keep="")?>/g)].map((m) => m[1] !== undefined)).toEqual([true, false]);
});
