// @vitest-environment jsdom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { defaultSettings, defaultWorkspace, newContract, type Contract } from "../../../model";
import { KindSheets, type SheetsProps } from "./KindSheets";
import { sameReads, trackReads } from "../../../documents";

const base = (): Contract => newContract("design", defaultWorkspace());

test.each<[string, (c: Contract) => unknown, (c: Contract) => Contract, boolean]>([
  ["a member read, changed", (c) => c.contractNumber, (c) => ({ ...c, contractNumber: "9" }), false],
  ["a member not read, changed", (c) => c.contractNumber, (c) => ({ ...c, subjectName: "khác" }), true],
  ["a nested record read, replaced", (c) => c.partyA.name, (c) => ({ ...c, partyA: { ...c.partyA } }), false],
  ["a member asked for with in", (c) => "designImageDataUrl" in c, (c) => ({ ...c, designImageDataUrl: "data:image/png;base64,AA==" }), false],
  ["the whole record spread", (c) => ({ ...c }), (c) => ({ ...c, vatNoteText: "x" }), false],
  ["the keys listed", (c) => Object.keys(c), (c) => ({ ...c, vatNoteText: "x" }), false],
])("reads: %s → unchanged %s", (_, read, change, unchanged) => {
  const before = base();
  const tracked = trackReads(before);
  read(tracked.view);
  expect(sameReads(tracked.reads(), before, change(before))).toBe(unchanged);
  expect(sameReads(tracked.reads(), before, before)).toBe(true);
});

test("a kind is drawn again only when a member it read changed, or the settings, the images or the kind", () => {
  const drawn: string[] = [];
  function Fake({ contract, kind }: SheetsProps) {
    drawn.push(kind);
    return <p>{kind === "contract" ? contract.contractNumber : contract.partyB.name}</p>;
  }
  const container = document.createElement("div");
  const root = createRoot(container);
  const signatures: never[] = [];
  const draw = (contract: Contract, settings = defaultSettings) =>
    act(() =>
      root.render(
        <>
          <KindSheets preview={Fake} contract={contract} settings={settings} signatures={signatures} kind="contract" />
          <KindSheets preview={Fake} contract={contract} settings={settings} signatures={signatures} kind="quote_main" />
        </>,
      ),
    );
  let c = base();
  draw(c);
  expect(drawn).toEqual(["contract", "quote_main"]);
  drawn.length = 0;
  draw((c = { ...c, contractNumber: "12/HĐ" }));
  expect(drawn).toEqual(["contract"]);
  expect(container.textContent).toContain("12/HĐ");
  drawn.length = 0;
  draw((c = { ...c, partyB: { ...c.partyB, name: "CÔNG TY MỚI" } }));
  expect(drawn).toEqual(["quote_main"]);
  drawn.length = 0;
  draw((c = { ...c, subjectName: "không ai đọc" }));
  expect(drawn).toEqual([]);
  draw(c, { ...defaultSettings, fontSizePt: 14 });
  expect(drawn).toEqual(["contract", "quote_main"]);
  act(() => root.unmount());
});
