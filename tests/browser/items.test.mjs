// The items step in chromium: edits on the step screen reach the contract sheet, the main quotation and the
// handover records of the live preview. Plain-browser build, seeded with a contract the program made itself;
// one test places a fake desktop host.
import { test } from "node:test";
import assert from "node:assert/strict";
import { browserForFileWithWorkspace, desktopHost, openPage, previewSettled, storedWorkspace } from "./harness.mjs";

// A 1 × 1 red PNG.
const png = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==",
  "base64",
);

const { server, browser, workspace: seed } = await browserForFileWithWorkspace(1);
Object.assign(seed.contracts[0], { contractNumber: "09/HĐKT/2026", items: [], vatMode: "included", vatRate: 0, useMultiPhase: false, phases: [] });

/** The seeded contract opened at its items step, the preview showing the whole set. */
async function openItems(options = {}) {
  const opened = await openPage(browser, server.url, { storage: JSON.stringify(seed), ...options });
  const { page } = opened;
  await page.getByTestId("recent-contract").filter({ hasText: "09/HĐKT/2026" }).click();
  await page.getByTestId("step-button").filter({ hasText: "4. Hạng mục & Giá" }).click();
  await page.getByRole("button", { name: "Thêm hạng mục" }).waitFor();
  await page.getByRole("button", { name: "Xem cả bộ" }).click();
  // The documents out of view are built in the frames after the first.
  await page.waitForFunction(() => !document.querySelector('[data-testid="sheet-column"] .doc-sheet-waiting'));
  return opened;
}

const sheetsOf = (page, kind) => page.locator(`[data-testid="sheet-column"] [data-kind="${kind}"]`);

test("a group and two items with VAT added at 10 % show on the step, the contract sheet and the main quotation", async () => {
  const { page, context, errors } = await openItems();
  await page.getByRole("button", { name: "Thêm nhóm (I, II...)" }).click();
  await page.getByRole("button", { name: "Thêm hạng mục" }).click();
  await page.getByRole("button", { name: "Thêm hạng mục" }).click();
  const group = page.getByTestId("group-card");
  assert.equal(await group.getByLabel("Số nhóm").inputValue(), "I");
  await group.getByLabel("Tên nhóm").fill("THIẾT KẾ NHẬN DIỆN");

  const cards = page.getByTestId("item-card");
  const fillItem = async (n, title, quantity, price) => {
    const card = cards.nth(n);
    await card.getByLabel("Tiêu đề hạng mục").fill(title);
    await card.getByLabel("Số lượng", { exact: true }).fill(String(quantity));
    await card.getByLabel("Đơn giá (VNĐ)").fill(String(price));
  };
  await fillItem(0, "Thiết kế logo", 2, 1500000);
  await fillItem(1, "In danh thiếp", 1, 1000000);
  assert.deepEqual(await page.getByTestId("item-stt").allInnerTexts(), ["1", "2"]);
  assert.equal(await group.getByTestId("group-sum").innerText(), "4.000.000 đ");

  await page.getByLabel("Cách tính thuế VAT").selectOption({ label: "Đơn giá chưa VAT — Cộng thêm dòng thuế VAT" });
  assert.equal(await page.getByLabel("Thuế suất (%)").inputValue(), "8");
  await page.getByLabel("Thuế suất (%)").selectOption({ label: "10%" });
  const totals = await page.getByTestId("items-totals").innerText();
  for (const line of ["4.000.000 đồng", "Thuế VAT (10%):", "400.000 đồng", "TỔNG GIÁ TRỊ HỢP ĐỒNG:", "4.400.000 đồng"]) {
    assert.ok(totals.includes(line), `${line} in ${totals}`);
  }
  assert.match(totals, /Bằng chữ: Bốn triệu bốn trăm nghìn đồng/);

  const shown = ["THIẾT KẾ NHẬN DIỆN", "Thiết kế logo", "In danh thiếp", "3.000.000", "Thuế VAT 10%", "400.000", "4.400.000"];
  // A kind off screen follows the edits once typing pauses.
  await previewSettled(page);
  for (const kind of ["contract", "quote_main"]) {
    const text = await sheetsOf(page, kind).innerText();
    for (const expected of shown) {
      assert.ok(text.includes(expected), `${kind}: ${expected}`);
    }
  }
  await page.waitForFunction(() => JSON.parse(localStorage.getItem("quenlar_studio_workspace_v1")).contracts[0].vatRate === 10);
  const stored = (await storedWorkspace(page)).contracts[0];
  assert.deepEqual(
    stored.items.map((i) => [i.isGroupHeader === true, i.title, i.quantity, i.unitPrice]),
    [
      [true, "THIẾT KẾ NHẬN DIỆN", 0, 0],
      [false, "Thiết kế logo", 2, 1500000],
      [false, "In danh thiếp", 1, 1000000],
    ],
  );
  assert.equal(stored.vatMode, "excluded_added");
  assert.deepEqual(errors, []);
  await context.close();
});

test("a design image picked through the page's file chooser shows on the contract sheet; Gỡ ảnh takes it off", async () => {
  const { page, context, errors } = await openItems();
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Tải ảnh" }).click();
  await (await chooser).setFiles({ name: "ao.png", mimeType: "image/png", buffer: png });
  const sheetImage = sheetsOf(page, "contract").locator('img[src^="data:image/png;base64,"]');
  await sheetImage.waitFor();
  assert.equal(await sheetImage.getAttribute("src"), `data:image/png;base64,${png.toString("base64")}`);
  await previewSettled(page);
  assert.ok((await sheetsOf(page, "contract").innerText()).includes("Hình ảnh thiết kế:"));
  await page.getByTestId("step-column").getByAltText("Thiết kế").waitFor();

  await page.getByRole("button", { name: "Gỡ ảnh" }).click();
  await sheetImage.waitFor({ state: "detached" });
  await page.getByRole("button", { name: "Tải ảnh" }).waitFor();
  assert.deepEqual(errors, []);
  await context.close();
});

test("desktop: the host reads the chosen image; when it cannot, its error text shows and the image stays", async () => {
  const dataUrl = `data:image/png;base64,${png.toString("base64")}`;
  const old = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
  for (const [readError, expected] of [
    [null, dataUrl],
    ["Không thể đọc tệp ảnh: Permission denied", old],
  ]) {
    const workspace = structuredClone(seed);
    workspace.contracts[0].designImageDataUrl = old;
    const host = desktopHost({
      answers: { load_workspace_data: JSON.stringify(workspace), read_image_as_data_url: readError ? { fail: readError } : dataUrl },
      dialogAnswer: "/home/an/Ảnh/áo.png",
    });
    const { page, context, errors } = await openItems({ host });
    await page.getByRole("button", { name: "Đổi ảnh" }).click();
    if (readError) await page.getByText(readError).waitFor();
    else await sheetsOf(page, "contract").locator(`img[src="${dataUrl}"]`).waitFor();
    const calls = await page.evaluate(() => window.hostCalls.filter((c) => c.cmd === "dialog:open" || c.cmd === "read_image_as_data_url"));
    assert.equal(calls[0].args.title, "Chọn ảnh thiết kế đính kèm trong Điều 2");
    assert.deepEqual(calls[0].args.filters, [{ name: "Hình ảnh", extensions: ["png", "jpg", "jpeg", "webp"] }]);
    assert.deepEqual(calls[1], { cmd: "read_image_as_data_url", args: { path: "/home/an/Ảnh/áo.png" } });
    assert.equal(await page.getByTestId("step-column").getByAltText("Thiết kế").getAttribute("src"), expected);
    assert.equal(await sheetsOf(page, "contract").locator("img[src^='data:image/png']").first().getAttribute("src"), expected);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test("two phases give two handover sheets, each with its own title", async () => {
  const { page, context, errors } = await openItems();
  const handoverSheets = () => sheetsOf(page, "handover").locator(".a4-doc-sheet").count();
  assert.equal(await handoverSheets(), 1);
  await page.getByLabel("Chia tiến độ nhiều giai đoạn (tự sinh nhiều Biên bản bàn giao)").check();
  await page.getByRole("button", { name: "+ Thêm giai đoạn" }).click();
  await page.getByRole("button", { name: "+ Thêm giai đoạn" }).click();
  assert.equal(await page.getByTestId("phase-card").count(), 2);
  await page.getByLabel("Tên giai đoạn 2").fill("Giai đoạn 2: Bàn giao mã nguồn");
  await page.waitForFunction(
    () => document.querySelectorAll('[data-testid="sheet-column"] [data-kind="handover"] .a4-doc-sheet').length === 2,
  );
  // The second sheet may show before it follows the typed title (a kind off screen catches up once typing pauses).
  await previewSettled(page);
  assert.ok((await sheetsOf(page, "handover").innerText()).includes("Bàn giao mã nguồn"));

  // Switching off hides the section and goes back to one record; the phases stay stored.
  await page.getByLabel("Chia tiến độ nhiều giai đoạn (tự sinh nhiều Biên bản bàn giao)").uncheck();
  await page.waitForFunction(
    () => document.querySelectorAll('[data-testid="sheet-column"] [data-kind="handover"] .a4-doc-sheet').length === 1,
  );
  await page.waitForFunction(() => {
    const c = JSON.parse(localStorage.getItem("quenlar_studio_workspace_v1")).contracts[0];
    return c.useMultiPhase === false && c.phases.length === 2;
  });
  assert.deepEqual(errors, []);
  await context.close();
});
