// The dashboard and the legal-basis library page in chromium: the shipped build in plain-browser mode over a
// stored workspace, and with a fake desktop host for the Word-folder import.
import { test } from "node:test";
import assert from "node:assert/strict";
import { browserForFile, desktopHost, openPage, storedWorkspace as readStored, toastShown } from "./harness.mjs";

const { server: dist, browser } = await browserForFile();

const item = (id, quantity, unitPrice) => ({ id, title: "Hạng mục", specs: "", unit: "Bộ", quantity, unitPrice });
const contract = (id, contractType, contractNumber, subjectName, partyBName, items = []) => ({
  id,
  contractType,
  contractNumber,
  subjectName,
  contractDate: "2025-03-09",
  partyB: { name: partyBName },
  vatMode: "included",
  items,
});

const contracts = [
  contract("hd_1", "design", "01/2025/HĐKT", "Thiết kế bộ nhận diện", "CÔNG TY TNHH ÁNH DƯƠNG", [item("i1", 3, 1_500_000)]),
  contract("hd_2", "tvc", "02/2025/hđ", "Quay TVC quảng bá", ""),
  contract("hd_3", "custom", "", "", "Nhà in Số 7"),
];

/** A fresh page over `workspace` (stored before the page loads), or with a fake desktop host instead. */
async function open(workspace, host) {
  const opened = await openPage(browser, dist.url, host ? { host } : { storage: JSON.stringify({ schemaVersion: 2, ...workspace }) });
  await opened.page.getByTestId("sidebar").waitFor();
  return opened;
}

/** The stored workspace once the autosave has written what the page shows. */
async function storedWorkspace(page) {
  await page.getByTestId("save-state").getByText("Đã lưu tự động").waitFor();
  return readStored(page);
}

const rows = (page) => page.getByTestId("contract-row");
const numbers = (page) => page.getByTestId("contract-number").allInnerTexts();
const listTitle = (page) => page.getByTestId("contract-list-title").innerText();

test("dashboard: the table, search in lower case and the type filter", async () => {
  const { page, context, errors } = await open({ contracts });
  assert.equal(await listTitle(page), "Danh sách bộ hồ sơ đã lưu (3)");
  assert.deepEqual(await numbers(page), ["01/2025/HĐKT", "02/2025/hđ", "Chưa đặt số"]);
  assert.deepEqual(
    (await rows(page).allInnerTexts()).map((t) => t.split(/\s*[\t\n]\s*/).filter(Boolean)),
    [
      ["01/2025/HĐKT", "Thiết kế", "Thiết kế bộ nhận diện", "CÔNG TY TNHH ÁNH DƯƠNG", "09/03/2025", "4.500.000", "Mở sửa"],
      ["02/2025/hđ", "TVC & Kịch bản", "Quay TVC quảng bá", "Chưa chọn Bên B", "09/03/2025", "0", "Mở sửa"],
      ["Chưa đặt số", "—", "Nhà in Số 7", "09/03/2025", "0", "Mở sửa"],
    ],
  );
  // A "custom" contract carries no type badge.
  assert.equal(await rows(page).nth(2).getByTestId("contract-type-badge").count(), 0);

  const search = page.getByPlaceholder("Tìm số HĐ, tên gói thầu, Bên B...");
  await search.fill("hđ");
  assert.deepEqual(await numbers(page), ["01/2025/HĐKT", "02/2025/hđ"]);
  await search.fill("  ánh DƯƠNG ");
  assert.deepEqual(await numbers(page), ["01/2025/HĐKT"]);
  await search.fill("nhà in");
  assert.deepEqual(await numbers(page), ["Chưa đặt số"]);

  await search.fill("");
  const filter = page.getByTestId("type-filter");
  assert.equal((await filter.locator("option").allInnerTexts()).length, 7);
  await filter.selectOption({ label: "Sản xuất TVC / Quay dựng" });
  assert.deepEqual(await numbers(page), ["02/2025/hđ"]);
  assert.equal(await listTitle(page), "Danh sách bộ hồ sơ đã lưu (1)");

  // A filter that hides everything shows the same empty state as a workspace without sets, and the count 0.
  await search.fill("không có gì");
  assert.equal(await listTitle(page), "Danh sách bộ hồ sơ đã lưu (0)");
  const empty = page.getByTestId("contract-list-empty");
  assert.match(await empty.innerText(), /Chưa có bộ hồ sơ hợp đồng nào\s+Chọn một trong 6 loại hợp đồng ở trên/);
  assert.deepEqual(errors, []);
  await context.close();
});

test("dashboard: a list of a thousand sets draws the rows in view, follows the scroll and opens the last set", async () => {
  const many = Array.from({ length: 1000 }, (_, i) =>
    contract(`hd_many_${i + 1}`, "design", `${i + 1}/2025/HĐKT`, `Gói thầu số ${i + 1}`, "Nhà in Số 7", [item(`i${i}`, 1, (i + 1) * 1000)]),
  );
  const { page, context, errors } = await open({ contracts: many });
  assert.equal(await listTitle(page), "Danh sách bộ hồ sơ đã lưu (1000)");
  const drawn = await rows(page).count();
  assert.ok(drawn > 0 && drawn < 200, `${drawn} rows drawn`);
  assert.equal((await numbers(page))[0], "1/2025/HĐKT");

  // The page is as tall as the whole list: scrolled to its end, the last sets are drawn in order, with their totals.
  const scroller = page.getByTestId("page-dashboard");
  await scroller.evaluate((el) => el.scrollTo(0, el.scrollHeight));
  const last = rows(page).filter({ hasText: "1000/2025/HĐKT" });
  await last.waitFor();
  assert.equal((await numbers(page)).at(-1), "1000/2025/HĐKT");
  assert.ok(await last.isVisible());
  assert.equal(await last.getByTestId("contract-value").innerText(), "1.000.000");
  const tail = (await numbers(page)).slice(-3);
  assert.deepEqual(tail, ["998/2025/HĐKT", "999/2025/HĐKT", "1000/2025/HĐKT"]);
  assert.ok((await rows(page).count()) < 200);

  // Back in the middle, the rows in view are the middle ones.
  await scroller.evaluate((el) => el.scrollTo(0, el.scrollHeight / 2));
  await page.waitForFunction(() => {
    const view = document.querySelector('[data-testid="page-dashboard"]').getBoundingClientRect();
    const shown = [...document.querySelectorAll('[data-testid="contract-row"]')].filter((r) => {
      const b = r.getBoundingClientRect();
      return b.bottom > view.top && b.top < view.bottom;
    });
    const n = shown.map((r) => parseInt(r.querySelector('[data-testid="contract-number"]').textContent, 10));
    return n.length > 3 && n[0] > 400 && n.at(-1) < 600;
  });

  await scroller.evaluate((el) => el.scrollTo(0, el.scrollHeight));
  await last.getByRole("button", { name: "Mở sửa" }).click();
  await page.getByTestId("crumb-contract").getByText("1000/2025/HĐKT").waitFor();
  assert.deepEqual(errors, []);
  await context.close();
});

test("dashboard: delete asks first; cancelling keeps the set, confirming removes it", async () => {
  const { page, context } = await open({ contracts });
  await rows(page).nth(1).getByTitle("Xóa bộ hồ sơ").click();
  const dialog = page.getByRole("dialog");
  assert.equal(await dialog.getAttribute("aria-label"), "Xóa bộ hồ sơ hợp đồng");
  await dialog.getByText('Bạn có chắc muốn xóa bộ hợp đồng "02/2025/hđ" không? Thao tác này không thể hoàn tác.').waitFor();
  await dialog.getByRole("button", { name: "Hủy" }).click();
  assert.equal(await dialog.count(), 0);
  assert.equal(await rows(page).count(), 3);
  // The click on the action cell did not open the set.
  assert.equal(await page.getByTestId("crumb-title").innerText(), "Tổng quan & Hồ sơ");

  await rows(page).nth(1).getByTitle("Xóa bộ hồ sơ").click();
  await dialog.getByRole("button", { name: "Xóa hồ sơ" }).click();
  assert.deepEqual(await numbers(page), ["01/2025/HĐKT", "Chưa đặt số"]);
  await page.getByText("Đã xóa bộ hồ sơ hợp đồng.").waitFor();
  assert.deepEqual((await storedWorkspace(page)).contracts.map((c) => c.id), ["hd_1", "hd_3"]);
  await context.close();
});

test("dashboard: open by row, duplicate, create by type and by saved template", async () => {
  const template = { id: "tpl_1", name: "Mẫu sự kiện riêng", description: "", baseType: "event_media", createdAt: "2025-01-01T00:00:00.000Z", snapshot: { subjectName: "Gói từ mẫu" } };
  const { page, context } = await open({ contracts, customTemplates: [template] });
  await rows(page).nth(0).getByText("Thiết kế bộ nhận diện").click();
  assert.equal(await page.getByTestId("crumb-contract").innerText(), "01/2025/HĐKT");
  await page.getByTestId("tab-strip").getByText("Tổng quan").click();

  await rows(page).nth(0).getByTitle("Nhân bản bộ hồ sơ này").click();
  await page.getByText("Đã nhân bản bộ hồ sơ hợp đồng.").waitFor();
  assert.equal(await page.getByTestId("crumb-contract").innerText(), "01/2025/HĐKT-COPY");
  await page.getByTestId("tab-strip").getByText("Tổng quan").click();
  assert.deepEqual((await numbers(page)).slice(0, 2), ["01/2025/HĐKT-COPY", "01/2025/HĐKT"]);

  await page.getByTestId("create-website").click();
  await page.getByTestId("tab-strip").getByText("Tổng quan").click();
  await page.getByTestId("template-shortcuts").getByRole("button", { name: "Mẫu sự kiện riêng" }).click();
  const ws = await storedWorkspace(page);
  assert.deepEqual(
    ws.contracts.slice(0, 3).map((c) => [c.contractType, c.subjectName]),
    [["event_media", "Gói từ mẫu"], ["website", ws.contracts[1].subjectName], ["design", "Thiết kế bộ nhận diện"]],
  );
  await context.close();
});

test("dashboard: the client-profile hint shows only without a named default profile", async () => {
  const { page, context } = await open({ contracts: [] });
  assert.equal(await page.getByTestId("party-a-hint").count(), 0);
  await context.close();

  // The default profile has no name (another one has: a workspace without any named profile gets the built-in one).
  const profile = (id, name) => ({ id, name, shortName: "", representatives: [], bankAccounts: [], handoverStaff: [] });
  const blank = await open({ partyAProfiles: [profile("partyA_y", "Sở Khác"), profile("partyA_x", "  ")], defaultPartyAId: "partyA_x" });
  const hint = blank.page.getByTestId("party-a-hint");
  assert.equal(
    (await hint.locator("p").textContent()).replace(/\s+/g, " "),
    "Gợi ý khởi đầu nhanh: Bạn chưa thiết lập thông tin đơn vị Bên A. Hãy bấm “Nạp danh bạ từ folder Word cũ” để quét tự động từ các mẫu hợp đồng sẵn có, hoặc vào Danh bạ Bên A & B để nhập 1 lần dùng mãi mãi.",
  );
  await hint.getByRole("button", { name: "Thiết lập ngay" }).click();
  assert.equal(await blank.page.getByTestId("crumb-title").innerText(), "Danh bạ Bên A & Bên B");
  await blank.context.close();
});

test("dashboard: the Word-folder import in a plain browser only warns", async () => {
  const { page, context } = await open({ contracts: [] });
  await page.getByTestId("import-folder").click();
  await toastShown(page, "Tính năng quét thư mục Word khả dụng khi chạy bản ứng dụng cài trên máy tính.", "warning");
  await context.close();
});

test("dashboard: the Word-folder import on the desktop: busy while scanning, then the merge and its report", async () => {
  const { page, context, errors } = await open(null, desktopHost({ answers: { scan_docx_folder: { hold: true } }, dialogAnswer: "/home/an/Hợp đồng cũ" }));
  const button = page.getByTestId("import-folder");
  const directoryCount = () => page.getByTestId("nav-parties").innerText();
  assert.match(await directoryCount(), /9$/);

  await button.click();
  await page.waitForFunction(() => window.hostCalls.some((c) => c.cmd === "scan_docx_folder"));
  assert.equal(await button.innerText(), "Đang quét thư mục...");
  assert.equal(await button.isDisabled(), true);
  const calls = await page.evaluate(() => window.hostCalls.filter((c) => c.cmd === "dialog:open" || c.cmd === "scan_docx_folder"));
  assert.deepEqual(calls, [
    { cmd: "dialog:open", args: { title: "Chọn thư mục chứa các file hợp đồng Word (.docx) cũ", directory: true, multiple: false } },
    { cmd: "scan_docx_folder", args: { dirPath: "/home/an/Hợp đồng cũ" } },
  ]);
  await page.evaluate(() =>
    window.releaseHost("scan_docx_folder", [
      { fileName: "a.docx", paragraphs: ["Tên Chủ đầu tư: Sở <b>Văn hóa</b>", "Địa chỉ: 1 Đường A"] },
      { fileName: "b.docx", paragraphs: ["Tên nhà thầu: Công ty TNHH <img src=x onerror=window.hacked=1>", "Mã số thuế: 0312"] },
    ]),
  );
  await page.getByText("Đã quét 2 tệp Word: cập nhật hồ sơ Bên A & nạp thêm 1 đối tác Bên B.").waitFor();
  assert.equal(await button.innerText(), "Nạp danh bạ từ folder Word cũ");
  assert.equal(await button.isDisabled(), false);
  assert.match(await directoryCount(), /10$/);
  await page.waitForFunction(() => window.hostCalls.some((c) => c.cmd === "save_workspace_data" && c.args.json.includes("0312")));
  const saved = await page.evaluate(() => JSON.parse(window.hostCalls.filter((c) => c.cmd === "save_workspace_data").at(-1).args.json));
  assert.equal(saved.partyAProfiles[0].name, "Sở <b>Văn hóa</b>");
  assert.equal(saved.partyBDirectory.at(-1).name, "Công ty TNHH <img src=x onerror=window.hacked=1>");

  // A failed scan: an error notification with the host's text, and the button usable again.
  await button.click();
  await page.waitForFunction(() => window.hostCalls.filter((c) => c.cmd === "scan_docx_folder").length === 2);
  await page.evaluate(() => window.failHost("scan_docx_folder", "Không thể đọc thư mục: Permission denied"));
  await toastShown(page, "Không thể đọc thư mục: Permission denied", "error");
  assert.equal(await button.isDisabled(), false);
  assert.equal(await page.evaluate(() => window.hacked), undefined);
  assert.deepEqual(errors, []);
  await context.close();
});

const entries = (page) => page.getByTestId("legal-basis-entry");
const labels = (page) => entries(page).evaluateAll((els) => els.map((e) => e.querySelector("input:not([type])").value));

test("library: edit, move, delete and add legal bases; restoring the defaults drops custom entries", async () => {
  const { page, context, errors } = await open({ contracts: [] });
  await page.getByTestId("nav-templates").click();
  const defaults = await labels(page);
  assert.equal(defaults.length, 5);
  assert.equal(await entries(page).first().getByTitle("Đưa lên").isDisabled(), true);
  assert.equal(await entries(page).last().getByTitle("Đưa xuống").isDisabled(), true);
  assert.equal(await entries(page).nth(1).getByTitle("Đưa lên").isDisabled(), false);

  await entries(page).nth(1).getByTitle("Đưa lên").click();
  assert.deepEqual(await labels(page), [defaults[1], defaults[0], ...defaults.slice(2)]);
  await entries(page).nth(0).getByTitle("Đưa xuống").click();
  assert.deepEqual(await labels(page), defaults);

  await entries(page).nth(0).getByLabel("Tên gọi ngắn").fill("Bộ luật Dân sự (sửa)");
  await entries(page).nth(0).getByRole("checkbox").uncheck();
  await entries(page).nth(4).getByTitle("Xóa").click();
  assert.equal(await entries(page).count(), 4);

  // Adding: a blank full text adds nothing and says nothing; an empty short name gets the default label.
  const add = page.getByTestId("legal-basis-add");
  await add.getByPlaceholder("Tên gọi ngắn (VD: Quyết định phân bổ dự toán năm 2026)").fill("Không lưu");
  await add.getByPlaceholder("Nội dung đầy đủ in trên hợp đồng (VD: Căn cứ Quyết định số ...);").fill("   ");
  await add.getByRole("button", { name: "Thêm vào thư viện" }).click();
  assert.equal(await entries(page).count(), 4);
  assert.equal(await page.getByTestId("toast").count(), 0);
  await add.getByPlaceholder("Tên gọi ngắn (VD: Quyết định phân bổ dự toán năm 2026)").fill("");
  await add.getByPlaceholder("Nội dung đầy đủ in trên hợp đồng (VD: Căn cứ Quyết định số ...);").fill("  Căn cứ Quyết định số 9/QĐ;  ");
  await add.getByRole("button", { name: "Thêm vào thư viện" }).click();
  await page.getByText("Đã thêm căn cứ mới vào thư viện mặc định.").waitFor();
  assert.equal(await add.getByRole("textbox").first().inputValue(), "");

  let library = (await storedWorkspace(page)).legalBasisLibrary;
  assert.equal(library.length, 5);
  assert.deepEqual(library[0], { ...library[0], label: "Bộ luật Dân sự (sửa)", enabledByDefault: false });
  assert.deepEqual({ ...library[4], id: "" }, { id: "", label: "Căn cứ tùy chỉnh", text: "Căn cứ Quyết định số 9/QĐ;", enabledByDefault: true, category: "custom" });

  // A new contract copies the library: the switched-off line comes switched off.
  await page.getByTestId("new-contract").click();
  const made = (await storedWorkspace(page)).contracts[0];
  assert.deepEqual(made.legalBases.map((b) => b.enabled), [false, true, true, true, true]);
  await page.getByTestId("nav-templates").click();

  await page.getByRole("button", { name: "Khôi phục chuẩn" }).click();
  await toastShown(page, "Đã khôi phục bộ căn cứ chuẩn.", "info");
  library = (await storedWorkspace(page)).legalBasisLibrary;
  assert.deepEqual(library.map((e) => [e.id, e.enabledByDefault]), [
    ["lb_civil", true],
    ["lb_commerce", true],
    ["lb_bidding", true],
    ["lb_decree_214", true],
    ["lb_needs", true],
  ]);
  assert.deepEqual(await labels(page), defaults);
  assert.deepEqual(errors, []);
  await context.close();
});

test("library: templates are listed, used and deleted", async () => {
  const snapshot = { subjectName: "Gói theo mẫu" };
  const customTemplates = [
    { id: "tpl_2", name: "Mẫu riêng", description: "", baseType: "custom", createdAt: "2025-02-01T00:00:00.000Z", snapshot },
    { id: "tpl_1", name: "Mẫu TVC", description: "TVC 30 giây", baseType: "tvc", createdAt: "2025-01-01T00:00:00.000Z", snapshot },
  ];
  const { page, context } = await open({ customTemplates });
  await page.getByTestId("nav-templates").click();
  const section = page.getByTestId("saved-templates");
  assert.match(await section.locator("h2").innerText(), /Mẫu hợp đồng tùy chỉnh đã lưu \(2\)/);
  const cards = section.getByTestId("template-card");
  assert.deepEqual(
    (await cards.allInnerTexts()).map((t) => t.split(/\n+/)),
    [
      ["Mẫu riêng", "Mẫu tùy chỉnh", "Dùng mẫu"],
      ["Mẫu TVC", "TVC 30 giây", "Dùng mẫu"],
    ],
  );

  await cards.nth(0).getByRole("button", { name: "Dùng mẫu" }).click();
  await page.getByText("Đã tạo bộ hồ sơ hợp đồng mới.").waitFor();
  assert.equal(await page.getByTestId("crumb-title").innerText(), "Soạn thảo bộ hồ sơ");
  const made = (await storedWorkspace(page)).contracts[0];
  assert.deepEqual([made.contractType, made.subjectName], ["custom", "Gói theo mẫu"]);

  await page.getByTestId("nav-templates").click();
  await cards.nth(0).getByLabel("Xóa mẫu").click();
  await cards.nth(0).getByLabel("Xóa mẫu").click();
  await section.getByText("Chưa có mẫu tùy chỉnh nào.").waitFor();
  assert.match(await section.locator("h2").innerText(), /\(0\)/);
  assert.deepEqual((await storedWorkspace(page)).customTemplates, []);
  await context.close();
});
