// @vitest-environment jsdom
// The printer section of the print dialog: what it says before the host has listed the printers and after.
import { act } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { HostProvider } from "../../host/context";
import { createAppStore } from "../../store/appStore";
import { StoreProvider } from "../../store/react";
import { bodyRoot } from "../../test/dom";
import { fakeHost } from "../../test/fakeHost";
import { printTexts } from "./dialogLogic";
import { PrintDialog } from "./PrintDialog";

async function dialogOn(desktop: boolean, printers: unknown = []) {
  const fake = fakeHost({ desktop, answers: { list_windows_printers: printers } as never });
  const store = createAppStore(fake.host);
  await store.start();
  const contract = store.actions.createContract("design");
  return (
    <HostProvider host={fake.host}>
      <StoreProvider store={store}>
        <PrintDialog open contract={contract} activeDoc="contract" onClose={() => {}} />
      </StoreProvider>
    </HostProvider>
  );
}

describe("the printer section", () => {
  // The first drawing, before any effect has run: what the window shows for a moment.
  test.each([
    ["in the desktop program, while the list is being read", true, printTexts.loadingPrinters, printTexts.noPrinters],
    ["in a browser, where there is no list to read", false, printTexts.noPrinters, printTexts.loadingPrinters],
  ])("%s", async (_name, desktop, shown, notShown) => {
    const html = renderToStaticMarkup(await dialogOn(desktop));
    expect(html).toContain(shown);
    expect(html).not.toContain(notShown);
  });

  test.each([
    ["no printer: says so once the host has answered", [], printTexts.noPrinters, null],
    ["a printer: listed once the host has answered", [{ name: "Q1", isDefault: true, status: "Sẵn sàng" }], null, "Q1"],
  ])("%s", async (_name, printers, note, option) => {
    const element = await dialogOn(true, printers);
    const { container, root, unmount } = bodyRoot();
    await act(async () => root.render(element));
    expect(container.querySelector('[role="note"]')?.textContent ?? null).toBe(note);
    expect(container.querySelector<HTMLSelectElement>('select[aria-label="Máy in"]')?.value ?? null).toBe(option);
    unmount();
  });
});
