// The workspace the keystroke benchmarks type into: two contracts the program made itself, the first ("LON/200")
// with 200 item rows, the second ("THUONG/01") as made.
import { openPage, storedWorkspace } from "../tests/browser/harness.mjs";

export async function makeKeystrokeWorkspace(browser, url) {
  const { page, context } = await openPage(browser, url);
  await page.getByTestId("new-contract").click();
  await page.getByTestId("new-contract").click();
  await page.waitForFunction(() => JSON.parse(localStorage.getItem("quenlar_studio_workspace_v1") ?? "{}").contracts?.length === 2);
  const ws = await storedWorkspace(page);
  await context.close();
  ws.contracts[0].contractNumber = "LON/200";
  ws.contracts[0].items = Array.from({ length: 200 }, (_, i) => ({
    id: `item_${i}`,
    title: `Hạng mục số ${i + 1}: in ấn và thiết kế ấn phẩm`,
    specs: i % 3 === 0 ? "Kích thước A4, **in màu** hai mặt\nGiấy couché 150 gsm" : "",
    unit: "Cái",
    quantity: (i % 7) + 1,
    unitPrice: 150000 + i * 1000,
    manualAmount: null,
  }));
  ws.contracts[1].contractNumber = "THUONG/01";
  return ws;
}
