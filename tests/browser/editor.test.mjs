// The contract editor in chromium, plain-browser build: the workspace is seeded through browser storage with
// contracts the program itself made.
import { test } from "node:test";
import assert from "node:assert/strict";
import { browserForFileWithWorkspace, openPage, previewSettled, storedWorkspace } from "./harness.mjs";

/** Two new contracts as the program makes them, the second with a script annex; newest first. */
const { server, browser, workspace: seed } = await browserForFileWithWorkspace(2);
seed.contracts[0].contractNumber = "01/HĐKT/2026";
seed.contracts[1].contractNumber = "02/HĐKT/2026";
seed.contracts[1].useScriptAnnex = true;

/** The seeded workspace opened at the editor of the recent contract with this number. */
async function openEditor(number = "01/HĐKT/2026", { viewport, workspace = seed } = {}) {
  const opened = await openPage(browser, server.url, { storage: JSON.stringify(workspace), viewport });
  await opened.page.getByTestId("recent-contract").filter({ hasText: number }).click();
  await opened.page.getByTestId("step-column").waitFor();
  return opened;
}

const pressed = (page, testId) => page.locator(`[data-testid="${testId}"][aria-pressed="true"]`).innerText();
const offeredKinds = ["contract", "acceptance", "liquidation", "handover", "quote_main", "quotes_competitive", "payment_advance", "payment_proposal"];

test("empty state: no contract open, and Tạo bộ hợp đồng mới opens a new one at its first step", async () => {
  const { page, context, errors } = await openPage(browser, server.url, { storage: JSON.stringify(seed) });
  await page.getByTestId("nav-editor").click();
  const empty = page.getByTestId("editor-empty");
  await empty.getByText("Chưa mở bộ hồ sơ hợp đồng nào").waitFor();
  await empty.getByText("Hãy chọn một bộ hợp đồng ở trang Tổng quan hoặc bấm nút dưới đây để tạo nhanh bộ hồ sơ mới.").waitFor();
  await empty.getByRole("button", { name: "Tạo bộ hợp đồng mới" }).click();
  await page.getByLabel("Số hợp đồng *").waitFor();
  assert.equal(await pressed(page, "step-button"), "1. Chung & Ngày");
  assert.equal(await pressed(page, "kind-tab"), "1. Hợp đồng");
  await page.waitForFunction(() => JSON.parse(localStorage.getItem("quenlar_studio_workspace_v1")).contracts.length === 3);
  assert.equal((await storedWorkspace(page)).contracts[0].contractType, "design");
  assert.deepEqual(errors, []);
  await context.close();
});

test("the six steps, in order, each drawn filled when chosen", async () => {
  const { page, context, errors } = await openEditor();
  const steps = page.getByTestId("step-button");
  const labels = await steps.allInnerTexts();
  assert.deepEqual(labels, ["1. Chung & Ngày", "2. Căn cứ", "3. Bên A & B", "4. Hạng mục & Giá", "5. Điều khoản", "6. BG & Thanh toán"]);
  for (const label of labels) {
    await steps.filter({ hasText: label }).click();
    assert.equal(await pressed(page, "step-button"), label);
  }
  await steps.filter({ hasText: "2. Căn cứ" }).click();
  await page.getByRole("button", { name: "Nạp từ Cài đặt" }).waitFor();
  assert.deepEqual(errors, []);
  await context.close();
});

test("the step column takes 46 % of the page, clamped to 390–660 px, and scrolls on its own", async () => {
  for (const [width, expected] of [
    [1024, () => 390],
    [1440, (page) => 0.46 * page],
    [1920, () => 660],
  ]) {
    const { page, context } = await openEditor(undefined, { viewport: { width, height: 800 } });
    const { column, pageWidth, overflow, scrolls } = await page.evaluate(() => {
      const col = document.querySelector('[data-testid="step-column"]');
      const body = document.querySelector('[data-testid="step-body"]');
      return {
        column: col.getBoundingClientRect().width,
        pageWidth: document.querySelector(".editor-split-root").getBoundingClientRect().width,
        overflow: getComputedStyle(body).overflowY,
        scrolls: body.scrollHeight > body.clientHeight,
      };
    });
    assert.ok(Math.abs(column - expected(pageWidth)) < 1, `${width}: ${column} vs ${expected(pageWidth)}`);
    assert.equal(overflow, "auto");
    assert.ok(scrolls, `${width}: the general step is taller than the column`);
    // Scrolling the step leaves the preview where it was.
    const desk = await page.getByTestId("preview-desk").evaluate((d) => d.scrollTop);
    await page.getByTestId("step-body").evaluate((b) => (b.scrollTop = 400));
    assert.equal(await page.getByTestId("preview-desk").evaluate((d) => d.scrollTop), desk);
    await context.close();
  }
});

test("Lưu mẫu shows its text in a window at least 1,280 px wide, its icon alone below that", async () => {
  for (const [width, text] of [
    [1279, ""],
    [1280, "Lưu mẫu"],
  ]) {
    const { page, context } = await openEditor(undefined, { viewport: { width, height: 800 } });
    assert.equal(await page.getByRole("button", { name: "Lưu mẫu" }).innerText(), text, `at ${width} px`);
    await context.close();
  }
});

test("Lưu mẫu saves a template under the name given; cancelling saves nothing", async () => {
  const { page, context, errors } = await openEditor();
  const subject = seed.contracts[0].subjectName;
  const dialog = page.getByRole("dialog", { name: "Lưu làm mẫu hợp đồng mới" });

  await page.getByRole("button", { name: "Lưu mẫu" }).click();
  assert.equal(await dialog.getByRole("textbox").inputValue(), "Mẫu " + Array.from(subject).slice(0, 42).join(""));
  await dialog.getByRole("button", { name: "Hủy" }).click();
  await dialog.waitFor({ state: "detached" });

  await page.getByRole("button", { name: "Lưu mẫu" }).click();
  await dialog.getByRole("textbox").fill("Mẫu thiết kế nhận diện");
  await dialog.getByRole("button", { name: "Lưu vào thư viện" }).click();
  await page.getByText('Đã lưu mẫu "Mẫu thiết kế nhận diện".').waitFor();
  await page.waitForFunction(() => JSON.parse(localStorage.getItem("quenlar_studio_workspace_v1")).customTemplates.length > 0);
  const templates = (await storedWorkspace(page)).customTemplates;
  assert.deepEqual(templates.map((t) => [t.name, t.description]), [["Mẫu thiết kế nhận diện", subject.trim()]]);
  // The library reads the stored workspace: the template is still there after a reload.
  await page.reload();
  await page.getByTestId("sidebar").waitFor();
  assert.equal((await storedWorkspace(page)).customTemplates.length, 1);
  assert.deepEqual(errors, []);
  await context.close();
});

test("every open tab keeps its own step and document kind", async () => {
  const { page, context } = await openEditor("01/HĐKT/2026");
  await page.getByTestId("step-button").filter({ hasText: "2. Căn cứ" }).click();
  await page.getByTestId("kind-tab").filter({ hasText: "3. Thanh lý" }).click();
  await page.getByTestId("recent-contract").filter({ hasText: "02/HĐKT/2026" }).click();
  await page.getByLabel("Số hợp đồng *").waitFor();
  assert.equal(await page.getByLabel("Số hợp đồng *").inputValue(), "02/HĐKT/2026");
  assert.equal(await pressed(page, "step-button"), "1. Chung & Ngày");
  assert.equal(await pressed(page, "kind-tab"), "1. Hợp đồng");
  await page.getByTestId("contract-tab").filter({ hasText: "01/HĐKT/2026" }).locator("button").first().click();
  await page.getByRole("button", { name: "Nạp từ Cài đặt" }).waitFor();
  assert.equal(await pressed(page, "step-button"), "2. Căn cứ");
  assert.equal(await pressed(page, "kind-tab"), "3. Thanh lý");
  await context.close();
});

test("clearing Số hợp đồng * raises its issue; the first typed character removes it", async () => {
  const { page, context } = await openEditor();
  const issue = page.getByTestId("issue-link").filter({ hasText: "Chưa nhập Số hợp đồng." });
  const number = page.getByLabel("Số hợp đồng *");
  assert.equal(await issue.count(), 0);
  await number.fill("");
  await issue.waitFor();
  await number.pressSequentially("7");
  await issue.waitFor({ state: "detached" });
  // The sheet shows the number as typed.
  await page.getByTestId("sheet-column").getByText("Hợp đồng số: 7").waitFor();
  await context.close();
});

test("a step opens at its top; an issue opens its step with its field in view and focused", async () => {
  const workspace = structuredClone(seed);
  workspace.contracts[0].acceptanceDate = "2026-05-10";
  workspace.contracts[0].liquidationDate = "2026-05-01";
  const { page, context, errors } = await openEditor(undefined, { workspace, viewport: { width: 1440, height: 700 } });
  const body = page.getByTestId("step-body");
  const step = (label) => page.getByTestId("step-button").filter({ hasText: label }).click();

  await body.evaluate((b) => (b.scrollTop = 400));
  await step("5. Điều khoản");
  await page.locator('section[data-article="4"]').waitFor();
  assert.equal(await body.evaluate((b) => b.scrollTop), 0);

  await body.evaluate((b) => (b.scrollTop = b.scrollHeight));
  await page.getByTestId("issue-link").filter({ hasText: "Ngày thanh lý đang sớm hơn Ngày nghiệm thu." }).click();
  await page.getByLabel("Số hợp đồng *").waitFor();
  const liquidation = page.getByLabel("Ngày thanh lý");
  await page.waitForFunction((el) => document.activeElement === el, await liquidation.elementHandle());
  const [field, column] = await Promise.all([liquidation.boundingBox(), body.boundingBox()]);
  assert.ok(field.y >= column.y && field.y + field.height <= column.y + column.height, `field ${field.y} in ${column.y}+${column.height}`);
  assert.deepEqual(errors, []);
  await context.close();
});

test("zoom steps by 10 %, stops at 50 % and 125 %, resets to 76 % where the sheet fits at it; the page estimate stays", async () => {
  // A window wide enough for the sheet at 76 % beside the step column and the sidebar.
  const { page, context } = await openEditor(undefined, { viewport: { width: 1920, height: 1080 } });
  const percent = page.getByTestId("zoom-reset");
  const estimate = page.getByTestId("page-estimate");
  assert.equal(await percent.innerText(), "76%");
  await previewSettled(page);
  const pages = await estimate.innerText();
  assert.match(pages, /^~\d+ trang A4$/);
  const seen = [];
  for (let i = 0; i < 6; i++) {
    await page.getByRole("button", { name: "Phóng to" }).click();
    seen.push(await percent.innerText());
  }
  assert.deepEqual(seen, ["86%", "96%", "106%", "116%", "125%", "125%"]);
  const width = await page.getByTestId("sheet-column").evaluate((c) => c.getBoundingClientRect().width);
  assert.ok(Math.abs(width - ((210 / 25.4) * 96) * 1.25) < 1, String(width));
  assert.equal(await estimate.innerText(), pages);
  // The desk scrolls over the sheets as drawn: the column's sizer is as tall as the column at the zoom.
  const sizerFits = (zoom) =>
    page.waitForFunction((zoom) => {
      const column = document.querySelector('[data-testid="sheet-column"]');
      const sizer = column.parentElement;
      return column.scrollHeight > 0 && Math.abs(sizer.getBoundingClientRect().height - column.scrollHeight * zoom) < 1;
    }, zoom);
  await sizerFits(1.25);
  for (let i = 0; i < 9; i++) await page.getByRole("button", { name: "Thu nhỏ" }).click();
  assert.equal(await percent.innerText(), "50%");
  assert.equal(await estimate.innerText(), pages);
  await sizerFits(0.5);
  await percent.click();
  assert.equal(await percent.innerText(), "76%");
  await context.close();
});

test("the page estimate shows only the count of sheets all laid out: none before, one count on opening and one on the whole set", async () => {
  const { page, context, errors } = await openPage(browser, server.url, { storage: JSON.stringify(seed) });
  // Every estimate the toolbar shows, in order, from before the editor opens.
  await page.evaluate(() => {
    window.estimates = [];
    new MutationObserver(() => {
      const shown = document.querySelector('[data-testid="page-estimate"]')?.textContent;
      if (shown !== undefined && shown !== window.estimates.at(-1)) window.estimates.push(shown);
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
  });
  const shownSince = async (from) => (await page.evaluate(() => window.estimates)).slice(from);
  await page.getByTestId("recent-contract").filter({ hasText: "01/HĐKT/2026" }).click();
  await page.getByTestId("sheet-column").locator(".a4-doc-sheet").first().waitFor();
  await previewSettled(page);
  const opened = await shownSince(0);
  // A new contract runs over more than one page.
  assert.equal(opened.length, 1, `shown on opening: ${opened}`);
  assert.match(opened[0], /^~([2-9]|\d\d) trang A4$/);

  await page.getByRole("button", { name: "Xem cả bộ" }).click();
  await page.getByRole("button", { name: "Đang xem cả bộ" }).waitFor();
  await page.waitForFunction(() => !document.querySelector('[data-testid="sheet-column"] .doc-sheet-waiting'));
  await previewSettled(page);
  // The whole set, its sheets built and laid out one a frame: from the contract's count straight to the set's.
  const whole = await shownSince(1);
  assert.equal(whole.length, 1, `shown on the whole set: ${whole}`);
  assert.ok(Number(whole[0].match(/\d+/)[0]) >= offeredKinds.length, whole[0]);
  assert.deepEqual(errors, []);
  await context.close();
});

test("continuous view shows every offered kind's sheets and hides the tabs; leaving it brings them back at the top", async () => {
  for (const [number, kinds] of [
    ["01/HĐKT/2026", offeredKinds],
    ["02/HĐKT/2026", [...offeredKinds, "annex_script"]],
  ]) {
    const { page, context, errors } = await openEditor(number);
    assert.equal(await page.getByTestId("kind-tab").count(), kinds.length);
    await page.getByRole("button", { name: "Xem cả bộ" }).click();
    await page.getByRole("button", { name: "Đang xem cả bộ" }).waitFor();
    assert.equal(await page.getByTestId("kind-tab").count(), 0);
    // The documents out of view are built in the frames after the first.
    await page.waitForFunction(() => !document.querySelector('[data-testid="sheet-column"] .doc-sheet-waiting'));
    const shown = await page.getByTestId("sheet-column").evaluate((c) =>
      [...c.querySelectorAll("[data-kind]")].map((k) => [k.dataset.kind, k.querySelectorAll(".a4-doc-sheet").length]),
    );
    assert.deepEqual(shown.map(([k]) => k), kinds);
    // One sheet a kind, one per competitive quotation.
    const quotes = seed.contracts[number === "01/HĐKT/2026" ? 0 : 1].competitiveQuotes.length;
    assert.deepEqual(shown.map(([, n]) => n), kinds.map((k) => (k === "quotes_competitive" ? quotes : 1)));
    if (number === "01/HĐKT/2026") {
      await previewSettled(page);
      const estimate = Number((await page.getByTestId("page-estimate").innerText()).match(/\d+/)[0]);
      assert.ok(estimate >= kinds.length, String(estimate));
    }
    await page.getByTestId("preview-desk").evaluate((d) => (d.scrollTop = 3000));
    await page.getByRole("button", { name: "Đang xem cả bộ" }).click();
    assert.equal(await pressed(page, "kind-tab"), "1. Hợp đồng");
    assert.equal(await page.getByTestId("preview-desk").evaluate((d) => d.scrollTop), 0);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

/** Waits until the tab strip has stopped moving (a smooth scroll has ended): the same place twice 100 ms apart. */
async function settled(page) {
  await page.evaluate(() => (window.__stripAt = undefined));
  await page.waitForFunction(
    () => {
      const at = document.querySelector('[data-testid="kind-strip"]').scrollLeft;
      const before = window.__stripAt;
      window.__stripAt = at;
      return at > 0 && at === before;
    },
    undefined,
    { polling: 100 },
  );
}

test("narrow window: the tab arrows scroll by 220 px and follow the strip; a vertical wheel scrolls it sideways", async () => {
  const { page, context } = await openEditor(undefined, { viewport: { width: 1024, height: 800 } });
  const left = page.getByRole("button", { name: "Trượt sang trái" });
  const right = page.getByRole("button", { name: "Trượt sang phải để xem thêm mẫu" });
  const strip = page.getByTestId("kind-strip");
  const scrollLeft = () => strip.evaluate((s) => s.scrollLeft);
  assert.equal(await left.isDisabled(), true);
  assert.equal(await right.isDisabled(), false);
  await right.click();
  await settled(page);
  assert.ok(Math.abs((await scrollLeft()) - 220) <= 1, String(await scrollLeft()));
  await page.waitForFunction(() => !document.querySelector('button[aria-label="Trượt sang trái"]').disabled);

  const box = await strip.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  const before = await scrollLeft();
  const deskBefore = await page.getByTestId("preview-desk").evaluate((d) => d.scrollTop);
  await page.mouse.wheel(0, 2000);
  await page.waitForFunction((b) => document.querySelector('[data-testid="kind-strip"]').scrollLeft > b + 100, before);
  await page.waitForFunction(() => document.querySelector('button[aria-label="Trượt sang phải để xem thêm mẫu"]').disabled);
  assert.equal(await page.getByTestId("preview-desk").evaluate((d) => d.scrollTop), deskBefore);
  assert.equal(await page.evaluate(() => document.scrollingElement.scrollTop), 0);

  // Back to the start, one smooth step at a time (a press during a step scrolls from where the strip is then).
  for (let i = 0; i < 2; i++) {
    await left.click();
    await settled(page);
  }
  assert.equal(await left.isDisabled(), false);
  await left.click();
  await page.waitForFunction(() => document.querySelector('button[aria-label="Trượt sang trái"]').disabled);
  await context.close();
});

test("printing shows the sheets only: none of the editor's chrome is printed", async () => {
  const { page, context } = await openEditor();
  // Chrome with something in it: an issue and the signature banner.
  await page.getByLabel("Số hợp đồng *").fill("");
  await page.getByTestId("signature-switch").click();
  await page.getByRole("button", { name: "Đóng", exact: true }).click();
  await page.getByTestId("signature-banner").waitFor();
  await page.emulateMedia({ media: "print" });
  const seen = await page.evaluate(() => {
    const column = document.querySelector('[data-testid="sheet-column"]');
    const chrome = ["sidebar", "topbar", "tab-strip", "step-column", "preview-toolbar", "kind-strip", "issues-banner", "signature-banner"];
    return {
      visibleChrome: chrome.filter((id) => document.querySelector(`[data-testid="${id}"]`)?.checkVisibility()),
      bodyText: document.body.innerText.trim(),
      columnText: column.innerText.trim(),
      transform: getComputedStyle(column).transform,
    };
  });
  assert.deepEqual(seen.visibleChrome, []);
  assert.ok(seen.columnText.length > 500);
  assert.equal(seen.bodyText, seen.columnText);
  // The sheets print at their own size, whatever the zoom on screen.
  assert.equal(seen.transform, "none");
  await context.close();
});
