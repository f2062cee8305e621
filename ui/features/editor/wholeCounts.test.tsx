// @vitest-environment jsdom
// The quotations' validity and the number of copies, stored beyond what can be printed (a file of an older program,
// or one written by hand): the file loads as it is, and the field, the Word file and the sheet all say the same.
import { act } from "react";
import { exportSplitDocx } from "../../documents/export";
import { DocumentPreview } from "../../documents/preview/DocumentPreview";
import type { DocKind } from "../../calc";
import { defaultWorkspace, migrateWorkspace, newContract, type Contract } from "../../model";
import { openDocx, paragraphTexts } from "../../test/documents/test-harness";
import { bodyRoot, field, stubLayout } from "../../test/dom";
import { pageOverStored } from "../../test/storedPage";
import { EditorPage } from "./EditorPage";

stubLayout();

function storedWorkspace() {
  const ws = defaultWorkspace();
  const base = newContract("design", ws);
  const contract: Contract = {
    ...base,
    id: "hd_counts",
    mainQuoteValidityDays: -5,
    competitiveQuotes: [
      { ...base.competitiveQuotes[0], validityDays: 2.5 },
      { ...base.competitiveQuotes[1], validityDays: 1e21 },
    ],
    clauses: { ...base.clauses, copiesCount: 1e21 },
  };
  return { ...ws, contracts: [contract] };
}

const printed = [
  "Báo giá có hiệu lực trong 1 ngày kể từ ngày báo giá.",
  "Báo giá có hiệu lực trong 3 ngày kể từ ngày báo giá.",
  "Báo giá có hiệu lực trong 365 ngày kể từ ngày báo giá.",
  "Hợp đồng được lập thành 99 bộ, Bên A giữ 49 bộ, Bên B giữ 50 bộ, các bộ hợp đồng có giá trị pháp lý như nhau./.",
];
const validityOrCopies = /hiệu lực trong|lập thành/;
const kinds: DocKind[] = ["contract", "quote_main", "quotes_competitive"];

const loaded = migrateWorkspace(JSON.stringify(storedWorkspace(), null, 2));
if (!loaded.ok) throw new Error(loaded.reason);
const { workspace } = loaded;
const contract = workspace.contracts[0];

test("the values load as stored, with nothing repaired", () => {
  expect(loaded.repairs).toEqual([]);
  expect([contract.mainQuoteValidityDays, ...contract.competitiveQuotes.map((q) => q.validityDays), contract.clauses.copiesCount]).toEqual([
    -5, 2.5, 1e21, 1e21,
  ]);
});

test("the Word files and the sheets print them as whole numbers within their range", async () => {
  const files = await exportSplitDocx(contract, workspace.settings, workspace.signatures, kinds, { includeSignatures: false });
  const word = files.flatMap((f) => paragraphTexts(openDocx(f.base64Data))).filter((line) => validityOrCopies.test(line));
  expect([...word].sort()).toEqual([...printed].sort());

  const { container, root, unmount } = bodyRoot();
  try {
    const sheets = kinds.map((kind) => {
      act(() => root.render(<DocumentPreview contract={contract} settings={workspace.settings} signatures={[]} kind={kind} />));
      return container.textContent ?? "";
    });
    for (const line of printed) expect(sheets.some((text) => text.includes(line))).toBe(true);
    expect(sheets.join("\n")).not.toMatch(/-5 ngày|2\.5 ngày|1e\+21/);
  } finally {
    unmount();
  }
});

test("the fields show what the papers print", async () => {
  const { container, store, close } = await pageOverStored(storedWorkspace(), <EditorPage />);
  try {
    act(() => store.actions.openContract("hd_counts"));
    expect(field(container, "Hiệu lực báo giá (ngày)").value).toBe("1");
    act(() => store.actions.setTabStep("hd_counts", "clauses"));
    expect(field(container, "Số bộ hợp đồng lập").value).toBe("99");
  } finally {
    close();
  }
});
