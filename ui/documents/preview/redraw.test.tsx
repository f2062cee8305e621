// @vitest-environment jsdom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { defaultSettings, type AppSettings, type Contract } from "../../model";
import { fixtureSignatures, fullContract } from "../../test/documents/fixtures";
import { bodyRoot } from "../../test/dom";
import { contractTotals } from "../../calc";
import { buildItemsTable } from "../blocks";
import { createDocKit } from "../kit";
import type { Table, TableCell } from "../tree";
import { DocumentPreview } from "./DocumentPreview";
import { renderSheetTable } from "./render";

// Every signing box drawn is counted: the boxes sit far from the subject and the items, so a keystroke there must
// leave them alone.
const drawnBoxes = vi.hoisted(() => ({ count: 0 }));
vi.mock("./SignatureStampBox", async (original) => {
  const real = await original<typeof import("./SignatureStampBox")>();
  return {
    ...real,
    SignatureStampBox: (props: Parameters<typeof real.SignatureStampBox>[0]) => {
      drawnBoxes.count++;
      return real.SignatureStampBox(props);
    },
  };
});

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function mount() {
  const container = document.createElement("div");
  const root = createRoot(container);
  const draw = (contract: Contract, settings: AppSettings = defaultSettings) => {
    drawnBoxes.count = 0;
    act(() => root.render(<DocumentPreview contract={contract} settings={settings} signatures={fixtureSignatures} kind="contract" />));
    return drawnBoxes.count;
  };
  return { container, draw, unmount: () => act(() => root.unmount()) };
}

test("a keystroke redraws what it changed and leaves the rest of the sheet as it is", () => {
  const { container, draw, unmount } = mount();
  let contract = fullContract(14);
  expect(draw(contract)).toBeGreaterThan(0);
  const firstRow = container.querySelector(".doc-table tbody tr:nth-child(3)");

  contract = { ...contract, subjectName: "Gói thầu đã gõ thêm" };
  expect(draw(contract)).toBe(0);
  expect(container.textContent).toContain("Gói thầu đã gõ thêm");
  expect(container.querySelector(".doc-table tbody tr:nth-child(3)")).toBe(firstRow);

  // An item's price: its amount, its group's sum and the totals follow.
  const at = contract.items.findIndex((item) => !item.isGroupHeader);
  contract = { ...contract, items: contract.items.map((item, i) => (i === at ? { ...item, unitPrice: 7_777_000, manualAmount: null } : item)) };
  expect(draw(contract)).toBe(0);
  const quantity = Number(contract.items[at].quantity);
  expect(container.textContent).toContain((7_777_000 * quantity).toLocaleString("vi-VN"));

  // The names under the signing boxes are drawn again with the box's paragraph left alone.
  contract = { ...contract, partyA: { ...contract.partyA, representativeName: "Người ký mới" } };
  expect(draw(contract)).toBe(0);
  expect(container.textContent).toContain("Người ký mới");

  // The images switched on, or another body size, draw the boxes again.
  expect(draw({ ...contract, showSignatures: !contract.showSignatures })).toBeGreaterThan(0);
  expect(draw(contract, { ...defaultSettings, fontSizePt: defaultSettings.fontSizePt + 1 })).toBeGreaterThan(0);
  unmount();
});

test("a long item table is drawn as parts of the same columns holding its rows in order; a price redraws its own rows", () => {
  const kit = createDocKit(defaultSettings, "preview");
  const itemTable = (contract: Contract) => buildItemsTable(contract, contractTotals(contract), kit).find((b): b is Table => b.kind === "table")!;
  const cellText = (cell: TableCell) => cell.paragraphs.map((p) => p.runs.map((r) => (r.kind === "text" ? r.text : "")).join("")).join("");
  const treeRows = (table: Table) => table.rows.map((row) => row.cells.map(cellText).join("|"));
  const { container, root, unmount } = bodyRoot();
  const show = (table: Table) => act(() => root.render(<>{renderSheetTable(table, 0, kit.baseSize)}</>));
  const domRows = () => [...container.querySelectorAll("tr")].map((tr) => [...tr.cells].map((td) => td.textContent).join("|"));
  const colWidths = (table: Element) => [...table.querySelectorAll("col")].map((col) => (col as HTMLElement).style.width);

  const short = itemTable(fullContract(14));
  show(short);
  expect(container.querySelectorAll("table")).toHaveLength(1);
  expect(domRows()).toEqual(treeRows(short));

  let contract = fullContract(120);
  show(itemTable(contract));
  const parts = [...container.querySelectorAll(".doc-table-run > .doc-table-part > table")];
  expect(parts.length).toBeGreaterThan(2);
  for (const part of parts) expect(colWidths(part)).toEqual(colWidths(parts[0]));
  expect(domRows()).toEqual(treeRows(itemTable(contract)));

  const before = [...container.querySelectorAll("tr")];
  const textsBefore = domRows();
  const at = contract.items.findIndex((item, i) => i > 60 && !item.isGroupHeader);
  contract = { ...contract, items: contract.items.map((item, i) => (i === at ? { ...item, unitPrice: 7_777_000, manualAmount: null } : item)) };
  const table = itemTable(contract);
  show(table);
  expect(domRows()).toEqual(treeRows(table));
  // Every row stays the same element; the price's row and the sums it changes show the new figures.
  const after = [...container.querySelectorAll("tr")];
  expect(domRows().filter((text, i) => text !== textsBefore[i]).length).toBeGreaterThan(0);
  expect(after.filter((tr, i) => tr === before[i]).length).toBe(after.length);
  unmount();
});
