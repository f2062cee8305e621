// The export and print dialogs in chromium, in a plain browser and with a desktop host object placed into the
// page before it loads (it records every call and answers as each test says).
import { test } from "node:test";
import assert from "node:assert/strict";
import { browserForFile, fakeDesktopHost } from "./harness.mjs";
import { serveDialogsPage } from "./dialogs-page.mjs";

const { server, browser } = await browserForFile(serveDialogsPage);

/** A fresh page with the dialog open; `host` is the desktop host's set-up (none: a plain browser). */
async function openDialog(which, { host, contract, settings, activeDoc } = {}) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 900 } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await context.addInitScript(() => {
    window.__printed = 0;
    window.print = () => void window.__printed++;
  });
  if (host) await context.addInitScript(fakeDesktopHost, host);
  await page.goto(server.url);
  await page.waitForSelector("body[data-ready]", { state: "attached" });
  await page.evaluate(([w, o]) => window.__dialogs.open(w, o), [which, { contract, settings, activeDoc }]);
  const dialog = page.getByRole("dialog");
  await dialog.waitFor();
  return { page, context, errors, dialog };
}

const calls = (page, cmd) => page.evaluate((c) => window.hostCalls.filter((call) => call.cmd === c).map((call) => call.args), cmd);
const toasts = (page) => page.evaluate(() => window.__dialogs.toasts());
const checked = (locator) => locator.evaluateAll((els) => els.map((el) => el.getAttribute("aria-checked") ?? String(el.checked)));

test("export dialog: kinds with their count, core five, choices from the settings and the contract", async () => {
  const { context, errors, dialog } = await openDialog("export", {
    contract: { useScriptAnnex: false, showSignatures: true },
    settings: { defaultExportMode: "merged", defaultExportFormat: "both" },
  });
  await dialog.getByRole("heading", { name: "Xuất Bộ Hồ Sơ Word (.docx) & PDF" }).waitFor();
  const heading = dialog.getByRole("heading", { name: /^1\. Chọn văn bản cần xuất/ });
  assert.equal(await heading.textContent(), "1. Chọn văn bản cần xuất (8/8)");
  const boxes = dialog.locator("section").first().getByRole("checkbox");
  assert.deepEqual(await boxes.locator("xpath=..").allInnerTexts(), [
    "Hợp đồng",
    "Biên bản nghiệm thu",
    "Biên bản thanh lý",
    "Biên bản bàn giao",
    "Bảng báo giá chính (Bên B)",
    "Báo giá cạnh tranh",
    "Giấy đề nghị thanh toán tạm ứng",
    "Phiếu trình Lãnh đạo",
  ]);
  await dialog.getByRole("button", { name: "5 mẫu cốt lõi" }).click();
  assert.equal(await heading.textContent(), "1. Chọn văn bản cần xuất (5/8)");
  assert.deepEqual(await checked(boxes), ["true", "true", "true", "true", "true", "false", "false", "false"]);
  await dialog.getByRole("checkbox", { name: "Phiếu trình Lãnh đạo" }).click();
  await dialog.getByRole("checkbox", { name: "Hợp đồng", exact: true }).click();
  assert.equal(await heading.textContent(), "1. Chọn văn bản cần xuất (5/8)");
  await dialog.getByRole("button", { name: "Chọn tất cả" }).click();
  assert.equal(await heading.textContent(), "1. Chọn văn bản cần xuất (8/8)");

  assert.deepEqual(await checked(dialog.getByRole("radiogroup", { name: "Kiểu đóng gói" }).getByRole("radio")), ["false", "true"]);
  assert.deepEqual(await checked(dialog.getByRole("radiogroup", { name: "Định dạng tệp" }).getByRole("radio")), ["false", "true", "false"]);
  assert.equal(await dialog.getByRole("checkbox", { name: "Chèn ảnh chữ ký & con dấu đã gắn vào tệp xuất ra" }).isChecked(), true);
  // The body scrolls inside 90 % of the window.
  const box = await dialog.boundingBox();
  assert.ok(box.height <= 900 * 0.9 + 1, String(box.height));
  assert.deepEqual(errors, []);
  await context.close();
});

test("export dialog, plain browser: a merged file is downloaded, without a folder button; a script annex makes nine", async () => {
  const { page, context, errors, dialog } = await openDialog("export", {
    contract: { useScriptAnnex: true, contractNumber: "15/2025/HĐKT" },
    settings: { defaultExportMode: "merged", defaultExportFormat: "docx" },
  });
  assert.equal(await dialog.getByRole("heading", { name: /^1\./ }).textContent(), "1. Chọn văn bản cần xuất (9/9)");
  await dialog.getByRole("button", { name: "Bắt đầu xuất" }).click();
  await dialog.getByRole("status").getByText("Đã tải xuống tệp BoHoSo_15_2025_HDKT.docx.").waitFor();
  assert.equal(await dialog.getByRole("button", { name: "Mở thư mục" }).count(), 0);
  assert.deepEqual(await toasts(page), [["Đã xuất tệp Word gộp.", "success"]]);
  assert.deepEqual(errors, []);
  await context.close();
});

test("export dialog, desktop: busy while the host writes, the result with its folder, one export at a time", async () => {
  const { page, context, errors, dialog } = await openDialog("export", {
    host: { answers: { save_bundle_files: { hold: true } }, dialogAnswer: "/home/clerk/Xuat" },
    contract: { contractNumber: "15/2025/HĐKT", useScriptAnnex: false },
    settings: { defaultExportMode: "split", defaultExportFormat: "docx" },
  });
  await dialog.getByRole("button", { name: "5 mẫu cốt lõi" }).click();
  await dialog.getByRole("button", { name: "Bắt đầu xuất" }).click();
  const busy = dialog.getByRole("button", { name: "Đang xuất tệp..." });
  await busy.waitFor();
  assert.equal(await busy.isDisabled(), true);
  await page.waitForFunction(() => window.hostCalls.some((c) => c.cmd === "save_bundle_files"));
  const [request] = await calls(page, "save_bundle_files");
  assert.equal(request.folderName, "HoSo_15_2025_HĐKT");
  assert.equal(request.dirPath, "/home/clerk/Xuat");
  assert.equal(request.files.length, 5);
  await page.evaluate(() =>
    window.releaseHost("save_bundle_files", {
      outputDir: "/home/clerk/Xuat/HoSo_15_2025_HĐKT",
      docxPaths: ["a", "b", "c", "d", "e"],
      pdfPaths: [],
      pdfWarnings: [],
    }),
  );
  await dialog.getByRole("status").getByText("Đã xuất thành công 5 tệp Word (.docx) vào thư mục.").waitFor();
  assert.equal(await dialog.getByRole("button", { name: "Bắt đầu xuất" }).isEnabled(), true);
  await dialog.getByRole("button", { name: "Mở thư mục" }).click();
  await page.waitForFunction(() => window.hostCalls.some((c) => c.cmd === "open_path_in_explorer"));
  assert.deepEqual(await calls(page, "open_path_in_explorer"), [{ path: "/home/clerk/Xuat/HoSo_15_2025_HĐKT" }]);
  assert.deepEqual(await toasts(page), [["Đã xuất trọn bộ hồ sơ thành công!", "success"]]);
  assert.equal((await calls(page, "save_bundle_files")).length, 1);
  // The result says where the files went; the next folder dialog starts in the folder chosen last.
  assert.equal(await dialog.getByTestId("result-path").textContent(), "/home/clerk/Xuat/HoSo_15_2025_HĐKT");
  assert.equal((await calls(page, "dialog:open"))[0].defaultPath, undefined);
  await dialog.getByRole("button", { name: "Bắt đầu xuất" }).click();
  await page.waitForFunction(() => window.hostCalls.filter((c) => c.cmd === "save_bundle_files").length === 2);
  assert.equal((await calls(page, "dialog:open"))[1].defaultPath, "/home/clerk/Xuat");
  await page.evaluate(() =>
    window.releaseHost("save_bundle_files", { outputDir: "/home/clerk/Xuat/HoSo_15_2025_HĐKT", docxPaths: ["a"], pdfPaths: [], pdfWarnings: [] }),
  );
  await dialog.getByRole("status").getByText("Đã xuất thành công 1 tệp Word (.docx) vào thư mục.").waitFor();

  // "In ngay (A4)" closes the dialog, then prints the page.
  await dialog.getByRole("button", { name: "In ngay (A4)" }).click();
  await dialog.waitFor({ state: "detached" });
  await page.waitForFunction(() => window.__printed === 1);
  assert.equal(await page.evaluate(() => window.__dialogs.closings()), 1);
  assert.deepEqual(errors, []);
  await context.close();
});

test("export dialog, desktop: PDF only without the office program warns and exports nothing", async () => {
  const { page, context, dialog } = await openDialog("export", {
    host: { answers: { detect_word_available: false }, dialogAnswer: "/home/clerk/Xuat" },
    settings: { defaultExportMode: "split", defaultExportFormat: "pdf" },
  });
  await dialog.getByRole("button", { name: "Bắt đầu xuất" }).click();
  await page.waitForFunction(() => window.__dialogs.toasts().length > 0);
  assert.deepEqual(await toasts(page), [
    ["Máy chưa cài Microsoft Word để chuyển PDF tự động — bạn có thể xuất Word hoặc bấm In → Save as PDF.", "warning"],
  ]);
  assert.equal((await calls(page, "dialog:open")).length, 0);
  assert.equal(await dialog.isVisible(), true);
  await context.close();
});

test("print dialog, plain browser: no printer list, the note, no office button, and the page's print", async () => {
  const { page, context, errors, dialog } = await openDialog("print", { activeDoc: "quotes_competitive" });
  await dialog.getByRole("heading", { name: "In Văn Bản Khổ A4 (Máy In Thực Windows)" }).waitFor();
  assert.equal(
    await dialog.getByRole("note").textContent(),
    "Chưa tìm thấy máy in cục bộ. Bạn có thể bấm “Mở trong Word để in” hoặc dùng hộp thoại In hệ thống bên dưới.",
  );
  assert.equal(await dialog.getByRole("combobox").count(), 0);
  assert.equal(await dialog.getByRole("button", { name: "Mở bằng Word" }).count(), 0);
  await dialog.getByText("Báo giá cạnh tranh", { exact: true }).waitFor();
  await dialog.getByRole("button", { name: "In ngay ra máy in" }).click();
  await dialog.waitFor({ state: "detached" });
  await page.waitForFunction(() => window.__printed === 1);
  assert.deepEqual(errors, []);
  await context.close();
});

test("print dialog, desktop: printers from the host, bundle scope, copies, the host's reply", async () => {
  const { page, context, errors, dialog } = await openDialog("print", {
    host: {
      answers: {
        list_windows_printers: [
          { name: "Canon LBP", isDefault: false, status: "Tạm dừng" },
          { name: "QuenlarTest", isDefault: true, status: "Sẵn sàng" },
        ],
        print_docx_with_word: { hold: true },
      },
    },
    contract: { contractNumber: "15/2025/HĐKT", useScriptAnnex: false },
  });
  const select = dialog.getByRole("combobox", { name: "Máy in" });
  await select.waitFor();
  assert.equal(await select.inputValue(), "QuenlarTest");
  assert.deepEqual(await select.locator("option").allTextContents(), ["Canon LBP — Tạm dừng", "QuenlarTest (Mặc định) — Sẵn sàng"]);
  await select.selectOption("Canon LBP");

  await dialog.getByRole("radio", { name: /In nhiều văn bản/ }).click();
  await dialog.getByText("Chọn trong 8 mẫu của bộ hồ sơ").waitFor();
  const boxes = dialog.getByRole("checkbox").filter({ hasNot: page.getByText("In kèm ảnh chữ ký & dấu") });
  assert.deepEqual((await boxes.locator("xpath=..").allInnerTexts()).slice(0, 8), [
    "1. Hợp đồng",
    "2. Nghiệm thu",
    "3. Thanh lý",
    "4. Bàn giao",
    "5. Báo giá chính",
    "6. BG cạnh tranh",
    "7. ĐNTT tạm ứng",
    "8. Phiếu trình",
  ]);
  for (const name of ["2. Nghiệm thu", "3. Thanh lý", "5. Báo giá chính", "6. BG cạnh tranh", "7. ĐNTT tạm ứng", "8. Phiếu trình"]) {
    await dialog.getByRole("checkbox", { name }).click();
  }
  await dialog.getByRole("spinbutton").fill("2.5");
  await dialog.getByRole("button", { name: "In ngay ra máy in" }).click();
  const busy = dialog.getByRole("button", { name: "Đang gửi tới máy in..." });
  await busy.waitFor();
  assert.equal(await busy.isDisabled(), true);
  assert.equal(await dialog.getByRole("button", { name: "Mở bằng Word" }).isDisabled(), true);
  await page.waitForFunction(() => window.hostCalls.some((c) => c.cmd === "print_docx_with_word"));
  const [request] = await calls(page, "print_docx_with_word");
  assert.deepEqual({ ...request, base64Data: request.base64Data.length > 1000 }, {
    base64Data: true,
    fileName: "BoHoSo_15_2025_HDKT.docx",
    printerName: "Canon LBP",
    copies: 2,
  });
  await page.evaluate(() => window.releaseHost("print_docx_with_word", "Đã gửi lệnh in (2 bản) thành công."));
  await dialog.getByRole("status").getByText("Đã gửi lệnh in (2 bản) thành công.").waitFor();
  assert.deepEqual(await toasts(page), [["Đã gửi lệnh in (2 bản) thành công.", "success"]]);
  assert.equal(await dialog.getByRole("button", { name: "In ngay ra máy in" }).isEnabled(), true);
  assert.equal((await calls(page, "list_windows_printers")).length, 1);
  assert.deepEqual(errors, []);
  await context.close();
});

test("print dialog, desktop: failures are notified and the dialog stays usable", async () => {
  const { page, context, errors, dialog } = await openDialog("print", {
    host: {
      answers: {
        list_windows_printers: { fail: "Không lấy được danh sách máy in: lpstat: scheduler is not running" },
        print_docx_with_word: { fail: "Không in được: máy in từ chối lệnh" },
        open_docx_in_word: { fail: "Không mở được tệp Word: không có chương trình" },
      },
    },
  });
  await page.waitForFunction(() => window.__dialogs.toasts().length === 1);
  assert.deepEqual(await toasts(page), [["Không lấy được danh sách máy in: lpstat: scheduler is not running", "warning"]]);
  await dialog.getByRole("note").getByText(/^Chưa tìm thấy máy in cục bộ/).waitFor();
  // No printer found: nothing to send to.
  const printNow = dialog.getByRole("button", { name: "In ngay ra máy in" });
  assert.equal(await printNow.isDisabled(), true);
  // "Làm mới" asks again; now a printer answers.
  await page.evaluate(() => (window.hostAnswers.list_windows_printers = [{ name: "P", isDefault: false, status: "Sẵn sàng" }]));
  await dialog.getByRole("button", { name: "Làm mới" }).click();
  await page.waitForFunction(() => window.hostCalls.filter((c) => c.cmd === "list_windows_printers").length === 2);
  await dialog.getByRole("combobox").waitFor();
  await dialog.getByRole("spinbutton").fill("");
  // A notification lives a few seconds: each is waited for by its own text, not by how many are shown.
  const shown = (text) => page.waitForFunction((t) => window.__dialogs.toasts().some(([m, tone]) => m === t && tone === "error"), text);
  await printNow.click();
  await shown("Không in được: máy in từ chối lệnh");
  assert.deepEqual((await calls(page, "print_docx_with_word")).map((a) => [a.printerName, a.copies]), [["P", 1]]);
  await dialog.getByRole("button", { name: "Mở bằng Word" }).click();
  await shown("Không mở được tệp Word: không có chương trình");
  assert.equal(await dialog.getByRole("status").count(), 0);
  assert.equal(await dialog.isVisible(), true);
  assert.deepEqual(errors, []);
  await context.close();
});

test("print dialog, desktop without the office program: printing falls back to the page's print", async () => {
  const { page, context, dialog } = await openDialog("print", {
    host: { answers: { detect_word_available: false, list_windows_printers: [{ name: "A", isDefault: false, status: "Sẵn sàng" }] } },
  });
  await dialog.getByRole("combobox").waitFor();
  await dialog.getByRole("button", { name: "In ngay ra máy in" }).click();
  await page.waitForFunction(() => window.__printed === 1);
  assert.equal(await page.getByRole("dialog").count(), 0);
  assert.equal((await calls(page, "print_docx_with_word")).length, 0);
  await context.close();
});
