// The party directory page in chromium: the shipped build over a stored workspace in plain-browser mode, and with
// a fake desktop host for the Word-folder import.
import { test } from "node:test";
import assert from "node:assert/strict";
import { browserForFile, desktopHost, eventually, openPage, recordToasts, shownToasts, storedWorkspace, toastShown } from "./harness.mjs";

const { server: dist, browser } = await browserForFile();

const png = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=";
const image = (id, name, roleHint) => ({ id, name, roleHint, dataUrl: png, widthMm: 30, createdAt: "2025-01-01T00:00:00.000Z" });

const account = (id, label, accountNumber, bankName = "") => ({ id, label, accountNumber, bankName });
const rep = (id, fullName) => ({ id, salutation: "Bà", fullName, title: "Giám đốc", authorizationText: "" });
const profile = (id, name, extra = {}) => ({
  id,
  name,
  shortName: "",
  unitCode: "",
  address: "",
  taxCode: "",
  phone: "",
  email: "",
  defaultLocation: "",
  defaultFundingSource: "",
  bankAccounts: [],
  representatives: [],
  handoverStaff: [],
  departmentHeadName: "",
  paymentAccountantName: "",
  chiefAccountantName: "",
  unitHeadName: "",
  unitHeadTitle: "Giám đốc",
  ...extra,
});
const firm = (id, name, taxCode, extra = {}) => ({
  id,
  name,
  shortName: "",
  address: "",
  taxCode,
  phone: "",
  salutation: "Ông",
  representativeName: "",
  representativeTitle: "Giám đốc",
  authorizationText: "",
  beneficiaryName: "",
  bankAccount: "",
  bankName: "",
  ...extra,
});

const sở = profile("partyA_so", "SỞ VĂN HÓA MẪU", {
  taxCode: "0100000001",
  stampId: "sig_stamp",
  bankAccounts: [account("acc_1", "Kho bạc", "3713.0.1000001", "Kho bạc Nhà nước"), account("acc_2", "Ngân hàng", "0001")],
  representatives: [rep("rep_1", "Nguyễn Thị Một"), rep("rep_2", "Trần Văn Hai")],
});
const trungTâm = profile("partyA_tt", "TRUNG TÂM MẪU", { taxCode: "0100000002" });
const workspace = {
  schemaVersion: 2,
  partyAProfiles: [sở, trungTâm],
  defaultPartyAId: "partyA_so",
  partyBDirectory: [
    firm("partyB_a", "CÔNG TY TNHH ÁNH DƯƠNG", "0312345678", { signatureId: "sig_b", notes: "ghi chú riêng" }),
    firm("partyB_b", "CÔNG TY CP BÌNH MINH", "0109999999", { representativeName: "Trần Thị Bích" }),
  ],
  signatures: [image("sig_stamp", "Dấu Sở", "stamp"), image("sig_b", "Chữ ký Ánh Dương", "partyB")],
  contracts: [],
};

/** The page over the stored workspace, on the directory section. */
async function openDirectory(stored = workspace, host) {
  const opened = await openPage(browser, dist.url, { storage: host ? undefined : JSON.stringify(stored), host });
  await opened.page.getByTestId("nav-parties").click();
  await opened.page.getByTestId("page-parties").waitFor();
  return opened;
}

/** The workspace in browser storage once it passes `check`. */
const whenStored = (page, check) => eventually(page, storedWorkspace, check);

const profileNames = (page) => page.getByTestId("profile-entry").allInnerTexts();
const form = (page) => page.getByTestId("profile-form");
const entryForm = (page) => page.getByTestId("entry-form");

test("directory: a profile's account edited here is offered in the parties step of a contract", async () => {
  const { page, context, errors } = await openDirectory();
  assert.deepEqual(await page.getByRole("tab").allInnerTexts(), [
    "Hồ sơ Bên A — Đơn vị mình (2)",
    "Danh bạ Bên B — Nhà thầu & Báo giá (2)",
  ]);
  // The default profile is shown, starred; its accounts in their order.
  assert.equal(await page.locator("[data-testid=profile-entry][aria-current=true]").innerText(), "SỞ VĂN HÓA MẪU\nMST: 0100000001");
  const accounts = form(page).getByTestId("bank-accounts").getByTestId("row");
  await accounts.nth(1).getByLabel("Số tài khoản").fill("9704 5555 1234");
  await accounts.nth(1).getByLabel("Nhãn (VD: Kho bạc)").fill("Vietin");
  await form(page).getByRole("button", { name: "Thêm tài khoản" }).click();
  await accounts.nth(2).getByLabel("Số tài khoản").fill("777");
  const ws = await whenStored(page, (w) => assert.equal(w.partyAProfiles[0].bankAccounts[2]?.accountNumber, "777"));
  assert.deepEqual(
    ws.partyAProfiles[0].bankAccounts.map((a) => [a.id.replace(/_.*/, ""), a.label, a.accountNumber]),
    [
      ["acc", "Kho bạc", "3713.0.1000001"],
      ["acc", "Vietin", "9704 5555 1234"],
      ["acc", "Tài khoản mới", "777"],
    ],
  );
  assert.equal(ws.partyAProfiles[0].bankAccounts[1].id, "acc_2");

  // A new contract takes the default profile; its parties step offers the edited account.
  await page.getByTestId("nav-dashboard").click();
  await page.getByTestId("create-design").click();
  await page.getByTestId("step-button").filter({ hasText: "3. Bên A & B" }).click();
  const body = page.getByTestId("step-body");
  await body.getByRole("button", { name: /9704 5555 1234 \(Vietin\)/ }).waitFor();
  assert.deepEqual(errors, []);
  await context.close();
});

test("directory: clearing an image choice removes the member from the stored record", async () => {
  const { page, context } = await openDirectory();
  await form(page).getByLabel("Con dấu đơn vị Bên A (từ Kho chữ ký)").selectOption("");
  const reps = form(page).getByTestId("representatives").getByTestId("row");
  await reps.nth(1).getByLabel("Chữ ký").selectOption("sig_b");
  let ws = await whenStored(page, (w) => assert.equal(w.partyAProfiles[0].representatives[1].signatureId, "sig_b"));
  assert.equal("stampId" in ws.partyAProfiles[0], false);
  await reps.nth(1).getByLabel("Chữ ký").selectOption("");
  ws = await whenStored(page, (w) => assert.equal("signatureId" in w.partyAProfiles[0].representatives[1], false));
  assert.deepEqual(ws.partyAProfiles[0].representatives.map((r) => r.id), ["rep_1", "rep_2"]);

  // The contractor's signature: cleared, and its notes, shown nowhere, kept.
  await page.getByRole("tab", { name: /Danh bạ Bên B/ }).click();
  assert.equal(await entryForm(page).getByLabel("Chữ ký mặc định (từ Kho chữ ký)").inputValue(), "sig_b");
  await entryForm(page).getByLabel("Chữ ký mặc định (từ Kho chữ ký)").selectOption("");
  ws = await whenStored(page, (w) => assert.equal("signatureId" in w.partyBDirectory[0], false));
  assert.deepEqual(ws.partyBDirectory[0], firm("partyB_a", "CÔNG TY TNHH ÁNH DƯƠNG", "0312345678", { notes: "ghi chú riêng" }));
  assert.equal(await page.getByText("ghi chú riêng").count(), 0);
  await context.close();
});

test("directory: deleting the default profile makes the other one the default and shows it", async () => {
  const { page, context } = await openDirectory();
  assert.equal(await form(page).getByRole("button", { name: "Đặt làm mặc định" }).count(), 0);
  await page.getByTestId("profile-entry").nth(1).click();
  await form(page).getByRole("button", { name: "Đặt làm mặc định" }).click();
  await page.getByTestId("toast").getByText("Đã đặt làm Bên A mặc định.").waitFor();
  await whenStored(page, (w) => assert.equal(w.defaultPartyAId, "partyA_tt"));
  await page.getByTestId("profile-entry").nth(0).click();
  await form(page).getByRole("button", { name: "Đặt làm mặc định" }).click();

  await form(page).getByRole("button", { name: "Xóa hồ sơ" }).click();
  const ws = await whenStored(page, (w) => assert.equal(w.partyAProfiles.length, 1));
  assert.equal(ws.defaultPartyAId, "partyA_tt");
  assert.deepEqual(await profileNames(page), ["TRUNG TÂM MẪU\nMST: 0100000002"]);
  assert.equal(await form(page).getByLabel("Tên đầy đủ Chủ đầu tư (IN HOA trên hợp đồng)").inputValue(), "TRUNG TÂM MẪU");
  // The last profile offers neither button.
  assert.equal(await form(page).getByRole("button", { name: "Xóa hồ sơ" }).count(), 0);
  assert.equal(await form(page).getByRole("button", { name: "Đặt làm mặc định" }).count(), 0);

  // A new profile goes last and is shown.
  await page.getByRole("button", { name: "Thêm đơn vị Bên A" }).click();
  assert.deepEqual(await profileNames(page), ["TRUNG TÂM MẪU\nMST: 0100000002", "Đơn vị mới (Bên A)\nMST: —"]);
  assert.equal(await form(page).getByLabel("Tên đầy đủ Chủ đầu tư (IN HOA trên hợp đồng)").inputValue(), "Đơn vị mới (Bên A)");
  await context.close();
});

test("directory: contractors are searched, added, edited and deleted after confirmation", async () => {
  const { page, context } = await openDirectory();
  await page.getByRole("tab", { name: /Danh bạ Bên B/ }).click();
  const listed = () => page.getByTestId("directory-entry").allInnerTexts();
  const name = () => entryForm(page).getByLabel("Tên đầy đủ nhà thầu (IN HOA)").inputValue();
  assert.equal(await name(), "CÔNG TY TNHH ÁNH DƯƠNG");

  // The shown entry stays shown though the search hides it.
  await page.getByLabel("Tìm nhà thầu").fill("9999");
  assert.deepEqual(await listed(), ["CÔNG TY CP BÌNH MINH\nMST: 0109999999\nTrần Thị Bích"]);
  assert.equal(await name(), "CÔNG TY TNHH ÁNH DƯƠNG");

  // Deleting the shown entry: the question, then the first entry that passes the search.
  await entryForm(page).getByRole("button", { name: "Xóa" }).click();
  const dialog = page.getByRole("dialog", { name: "Xóa nhà thầu khỏi danh bạ" });
  await dialog.getByText('Bạn có chắc muốn xóa "CÔNG TY TNHH ÁNH DƯƠNG" khỏi danh bạ Bên B không?').waitFor();
  await dialog.getByRole("button", { name: "Xóa đối tác" }).click();
  await whenStored(page, (w) => assert.deepEqual(w.partyBDirectory.map((e) => e.id), ["partyB_b"]));
  assert.equal(await name(), "CÔNG TY CP BÌNH MINH");

  await page.getByLabel("Tìm nhà thầu").fill("không có");
  assert.equal(
    await page.getByTestId("directory-empty").innerText(),
    "Chưa có nhà thầu nào. Bấm “+” để thêm hoặc dùng “Quét nạp từ thư mục Word cũ”.",
  );
  // The selection was cleared by the deletion: with nothing passing the search, nothing is shown.
  await page.getByText("Chọn một công ty bên trái hoặc thêm mới để chỉnh sửa.").waitFor();

  // A new entry goes first, is shown and edited.
  await page.getByLabel("Tìm nhà thầu").fill("");
  await page.getByRole("button", { name: "Thêm đối tác mới" }).click();
  assert.equal(await name(), "CÔNG TY TNHH ...");
  await entryForm(page).getByLabel("Tên đầy đủ nhà thầu (IN HOA)").fill("CÔNG TY MỚI");
  await entryForm(page).getByLabel("Danh xưng").selectOption("Bà");
  const ws = await whenStored(page, (w) => assert.equal(w.partyBDirectory[0].salutation, "Bà"));
  assert.equal(ws.partyBDirectory[0].name, "CÔNG TY MỚI");
  assert.deepEqual(ws.partyBDirectory.map((e) => e.id.replace(/_.*/, "")), ["partyB", "partyB"]);
  assert.equal(ws.partyBDirectory[1].id, "partyB_b");
  await context.close();
});

test("directory: the built-in data load appends the built-in profile once and reports the new firms", async () => {
  const { page, context } = await openDirectory();
  const seed = page.getByRole("button", { name: "Nạp danh bạ chuẩn (TTVHTT & 9 công ty)" });
  await recordToasts(page);
  await seed.click();
  await shownToasts(page, 1);
  const ws = await whenStored(page, (w) => assert.equal(w.partyAProfiles.length, 3));
  // The report counts what was really appended to the two stored firms.
  const added = ws.partyBDirectory.length - 2;
  assert.ok(added > 0);
  const report = (n) => `Đã cập nhật hồ sơ ${ws.partyAProfiles[2].name} & đồng bộ danh bạ đối tác (+${n} công ty mới).`;
  assert.deepEqual(await shownToasts(page), [report(added)]);
  await seed.click();
  assert.deepEqual(await shownToasts(page, 2), [report(added), report(0)]);
  assert.equal((await storedWorkspace(page)).partyBDirectory.length, added + 2);
  assert.equal(ws.partyAProfiles.length, 3);
  assert.equal(ws.defaultPartyAId, ws.partyAProfiles[2].id);
  assert.equal(await page.locator("[data-testid=profile-entry][aria-current=true]").innerText(), `${ws.partyAProfiles[2].name}\nMST: ${ws.partyAProfiles[2].taxCode}`);

  // The clerk's own edit of the built-in profile is replaced only after the shared confirmation names it.
  const nameField = page.getByLabel("Tên đầy đủ Chủ đầu tư (IN HOA trên hợp đồng)");
  await nameField.fill("TÊN ĐÃ SỬA");
  await whenStored(page, (w) => assert.equal(w.partyAProfiles[2].name, "TÊN ĐÃ SỬA"));
  const dialog = page.getByRole("dialog");
  await seed.click();
  await dialog.waitFor();
  assert.match(await dialog.innerText(), /"TÊN ĐÃ SỬA"/);
  await dialog.getByRole("button", { name: "Hủy" }).click();
  await dialog.waitFor({ state: "detached" });
  assert.equal(await nameField.inputValue(), "TÊN ĐÃ SỬA");
  assert.deepEqual(await shownToasts(page), [report(added), report(0)], "a cancelled load reports nothing");
  await seed.click();
  await dialog.getByRole("button", { name: "Thay bằng dữ liệu chuẩn" }).click();
  await whenStored(page, (w) => assert.equal(w.partyAProfiles[2].name, ws.partyAProfiles[2].name));
  assert.equal(await nameField.inputValue(), ws.partyAProfiles[2].name);
  await context.close();
});

/** The newest workspace the page asked the fake host to save, once it passes `check`. */
const hostSaved = (page, check) =>
  eventually(
    page,
    async () =>
      JSON.parse(await page.evaluate(() => window.hostCalls.filter((c) => c.cmd === "save_workspace_data").at(-1)?.args.json ?? "null")),
    check,
  );

test("directory: the Word-folder import lays the client over the shown profile and merges the contractors", async () => {
  const scan = [
    { fileName: "a.docx", paragraphs: ["Tên Chủ đầu tư: TRUNG TÂM QUÉT ĐƯỢC", "Địa chỉ: 5 Đường Quét"] },
    { fileName: "b.docx", paragraphs: ["Tên nhà thầu: Công ty TNHH Quét Mới", "Mã số thuế: 0311111111"] },
  ];
  const one = { ...workspace, partyBDirectory: [workspace.partyBDirectory[0]] };
  const { page, context, errors } = await openDirectory(
    undefined,
    desktopHost({
      answers: { detect_word_available: false, load_workspace_data: JSON.stringify(one), scan_docx_folder: { hold: true } },
      dialogAnswer: "/home/an/Hợp đồng cũ",
    }),
  );
  // Show the second profile: the scan goes over it, whichever tab is open when it ends.
  await page.getByTestId("profile-entry").nth(1).click();
  // No contractor selected: delete the only one.
  await page.getByRole("tab", { name: /Danh bạ Bên B/ }).click();
  await entryForm(page).getByRole("button", { name: "Xóa" }).click();
  await page.getByRole("dialog").getByRole("button", { name: "Xóa đối tác" }).click();
  await page.getByText("Chọn một công ty bên trái hoặc thêm mới để chỉnh sửa.").waitFor();
  const button = page.getByTestId("directory-import");
  await button.click();
  await page.waitForFunction(() => window.hostCalls.some((c) => c.cmd === "scan_docx_folder"));
  assert.equal(await button.innerText(), "Đang quét...");
  assert.equal(await button.isDisabled(), true);
  await page.evaluate((reply) => window.releaseHost("scan_docx_folder", reply), scan);
  await page.getByTestId("toast").getByText("Đã quét 2 file Word — cập nhật Bên A và thêm 1 công ty Bên B.").waitFor();
  assert.deepEqual(
    await page.evaluate(() => window.hostCalls.filter((c) => c.cmd === "dialog:open" || c.cmd === "scan_docx_folder")),
    [
      { cmd: "dialog:open", args: { title: "Chọn thư mục chứa file hợp đồng / báo giá Word (.docx)", directory: true, multiple: false } },
      { cmd: "scan_docx_folder", args: { dirPath: "/home/an/Hợp đồng cũ" } },
    ],
  );
  // The first candidate is now selected and shown.
  assert.match(await entryForm(page).getByLabel("Tên đầy đủ nhà thầu (IN HOA)").inputValue(), /Quét Mới/i);
  const ws = await hostSaved(page, (w) => assert.deepEqual(w.partyBDirectory.map((e) => e.taxCode), ["0311111111"]));
  assert.equal(ws.partyAProfiles[0].name, "SỞ VĂN HÓA MẪU");
  assert.equal(ws.partyAProfiles[1].id, "partyA_tt");
  assert.equal(ws.partyAProfiles[1].name, "TRUNG TÂM QUÉT ĐƯỢC");
  assert.equal(ws.partyAProfiles[1].address, "5 Đường Quét");
  assert.equal(ws.partyBDirectory[0].taxCode, "0311111111");
  assert.deepEqual(errors, []);
  await context.close();
});

test("directory: a failed scan becomes an error notification; a plain browser only warns", async () => {
  const failing = await openDirectory(
    undefined,
    desktopHost({
      answers: {
        detect_word_available: false,
        load_workspace_data: JSON.stringify(workspace),
        scan_docx_folder: { fail: "Không đọc được thư mục: Permission denied" },
      },
      dialogAnswer: "/x",
    }),
  );
  const button = failing.page.getByTestId("directory-import");
  await button.click();
  await toastShown(failing.page, "Không đọc được thư mục: Permission denied", "error");
  assert.equal(await button.innerText(), "Quét nạp từ thư mục Word cũ");
  assert.equal(await button.isDisabled(), false);
  await failing.context.close();

  const plain = await openDirectory();
  await plain.page.getByTestId("directory-import").click();
  await toastShown(plain.page, "Tính năng quét thư mục Word chỉ chạy trên bản ứng dụng máy tính.", "warning");
  await plain.context.close();
});
