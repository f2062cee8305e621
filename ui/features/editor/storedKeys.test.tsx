// @vitest-environment jsdom
// Ids and keys that every object inherits a member of ("__proto__", "constructor", ...) are ordinary stored keys: each
// place that looks a record up by a stored key finds only what is stored under it, from loading through the figures,
// the Word file and the sheet to the editor's screens.
import { act } from "react";
import { quoteTotals, suggestCompetitivePrices } from "../../calc";
import { exportSplitDocx } from "../../documents/export";
import { DocumentPreview } from "../../documents/preview/DocumentPreview";
import {
  builtInPartyBDirectory,
  defaultScheduleColumns,
  defaultWorkspace,
  migrateWorkspace,
  newContract,
  scheduleCell,
  type Contract,
  type ItemRow,
  type SignatureImage,
} from "../../model";
import { dataUrl, signaturePng } from "../../test/documents/fixtures";
import { openDocx, paragraphTexts, tables, tableTexts } from "../../test/documents/test-harness";
import { bodyRoot, stubLayout } from "../../test/dom";
import { pageOverStored } from "../../test/storedPage";
import { EditorPage } from "./EditorPage";
import { setQuotePrice, shownQuotePrice } from "./steps/handover";

stubLayout();

const inherited = /\[native code\]|\[object Object\]|function |NaN/;

function storedWith(key: string) {
  const ws = defaultWorkspace();
  const base = newContract("event_media", ws);
  const item = base.items[0] as ItemRow;
  const contract: Contract = {
    ...base,
    id: key,
    contractNumber: "15/2025/HĐKT",
    items: [
      { ...item, id: key, title: "Hạng mục khóa", quantity: 2, unitPrice: 1_000_000 },
      { ...item, id: "item_b", title: "Hạng mục B", quantity: 1, unitPrice: 500_000 },
    ],
    useEventSchedule: true,
    eventScheduleColumns: [...defaultScheduleColumns(), { id: key, label: "Cột khóa", widthPercent: 18 }],
    eventScheduleRows: [
      { id: "r1", content: "Dòng một", timeText: "", location: "", extraCells: {} },
      { id: "r2", content: "Dòng hai", timeText: "", location: "", extraCells: { [key]: "Ô riêng" } },
    ],
    competitiveQuotes: [
      { ...base.competitiveQuotes[0], vendorName: "Nhà thầu một", itemUnitPrices: {} },
      { ...base.competitiveQuotes[1], vendorName: "Nhà thầu hai", itemUnitPrices: { [key]: 1_234_000 } },
    ],
    partyB: { ...base.partyB, name: "CÔNG TY KHÓA", profileId: key, signatureId: key },
    showSignatures: true,
  };
  const signature: SignatureImage = { id: key, name: "Ký khóa", roleHint: "partyB", dataUrl: dataUrl(signaturePng), widthMm: 36, createdAt: "2025-03-01T00:00:00.000Z" };
  return { ...ws, contracts: [contract], signatures: [signature], partyBDirectory: [{ ...builtInPartyBDirectory()[0], id: key }] };
}

describe.each(["__proto__", "constructor", "toString", "hasOwnProperty"])("stored key %j", (key) => {
  const stored = storedWith(key);
  const loaded = migrateWorkspace(JSON.stringify(stored, null, 2));
  if (!loaded.ok) throw new Error(loaded.reason);
  const ws = loaded.workspace;
  const contract = ws.contracts[0];
  const [noOwnPrice, ownPrice] = contract.competitiveQuotes;

  it("is loaded as any other id, with nothing to repair", () => {
    expect(loaded.repairs).toEqual([]);
    expect([contract.id, contract.items[0].id, ws.signatures[0].id, ws.partyBDirectory[0].id]).toEqual([key, key, key, key]);
    expect(Object.hasOwn(contract.eventScheduleRows[1].extraCells!, key)).toBe(true);
    expect(Object.hasOwn(contract.eventScheduleRows[0].extraCells!, key)).toBe(false);
  });

  it("prices and cells are what is stored under it, nothing inherited", () => {
    const unitPrice = (totals: ReturnType<typeof quoteTotals>) => totals.rows.find((r) => r.item.id === key)?.item.unitPrice;
    expect(unitPrice(quoteTotals(contract, noOwnPrice))).toBe(1_000_000);
    expect(unitPrice(quoteTotals(contract, ownPrice))).toBe(1_234_000);
    expect(shownQuotePrice(noOwnPrice, contract.items[0] as ItemRow)).toBe(1_000_000);
    const suggested = suggestCompetitivePrices(contract.items, 10);
    expect(Object.hasOwn(suggested, key) && suggested[key]).toBe(1_100_000);
    const priced = setQuotePrice(noOwnPrice.id, key, 999_000)(contract).competitiveQuotes[0].itemUnitPrices;
    expect(Object.hasOwn(priced, key) && priced[key]).toBe(999_000);
    expect(contract.eventScheduleRows.map((row) => scheduleCell(row, key))).toEqual(["", "Ô riêng"]);
  });

  it("the Word files and the sheets hold the stored cells and prices, and the picture", async () => {
    const files = await exportSplitDocx(contract, ws.settings, ws.signatures, ["contract", "quotes_competitive"], { includeSignatures: true });
    const [contractFile, ...quoteFiles] = files.map((f) => openDocx(f.base64Data));
    const schedule = tables(contractFile).map(tableTexts).find((rows) => rows.some((r) => r.includes("Cột khóa")))!;
    expect(schedule.slice(-2).map((row) => row.at(-1))).toEqual(["", "Ô riêng"]);
    expect(contractFile.text("word/document.xml")).toContain("<w:drawing>");
    const quoteTexts = quoteFiles.map((pkg) => [...paragraphTexts(pkg), ...tables(pkg).flatMap(tableTexts).flat()].join("\n"));
    expect(quoteTexts[0]).toContain("1.000.000");
    expect(quoteTexts[1]).toContain("1.234.000");
    for (const text of [...quoteTexts, paragraphTexts(contractFile).join("\n")]) expect(text).not.toMatch(inherited);
    const { container, root, unmount } = bodyRoot();
    try {
      act(() => root.render(<DocumentPreview contract={contract} settings={ws.settings} signatures={ws.signatures} kind="contract" />));
      const sheet = container.innerHTML;
      expect(sheet.match(/Ô riêng/g)).toHaveLength(1);
      expect(sheet).toContain("Cột khóa");
      expect(sheet).not.toMatch(inherited);
    } finally {
      unmount();
    }
  });

  it("the items and payment steps draw, the cell under it empty where nothing is stored", async () => {
    const failures: string[] = [];
    const spy = vi.spyOn(console, "error").mockImplementation((...args: unknown[]) => void failures.push(args.map(String).join(" ")));
    const { container, store, close } = await pageOverStored(stored, <EditorPage />);
    try {
      act(() => store.actions.openContract(key));
      for (const step of ["items", "handover"]) {
        act(() => store.actions.setTabStep(key, step));
        await act(async () => {
          for (let n = 0; n < 5; n++) await new Promise((r) => setTimeout(r, 20));
        });
        expect(container.querySelector("[data-testid=screen-error]")).toBeNull();
        if (step === "items") {
          const cell = (row: number) => container.querySelector(`[aria-label="Cột khóa — dòng ${row}"]`)?.textContent;
          expect([cell(1), cell(2)]).toEqual(["", "Ô riêng"]);
        }
      }
      expect(failures.filter((f) => /Screen failed|TypeError/.test(f))).toEqual([]);
    } finally {
      spy.mockRestore();
      close();
    }
  });
});
