// The parties step in chromium, plain-browser build: a workspace the program made, with a second client profile.
import { test } from "node:test";
import assert from "node:assert/strict";
import { browserForFileWithWorkspace, openPage, previewSettled, storedWorkspace } from "./harness.mjs";

const secondProfile = {
  id: "partyA_thuvien",
  governingAgency: "SỞ VĂN HÓA VÀ THỂ THAO",
  name: "THƯ VIỆN TỈNH THỬ NGHIỆM",
  shortName: "Thư viện tỉnh",
  unitCode: "1112223",
  address: "12 Đường Hoa Sữa, Phường Một",
  taxCode: "0109998887",
  phone: "0243 111 222",
  email: "thuvien@example.vn",
  defaultLocation: "",
  defaultFundingSource: "",
  bankAccounts: [{ id: "acc_tv", label: "Kho bạc", accountNumber: "9527000111", bankName: "Kho bạc Nhà nước tỉnh" }],
  representatives: [
    { id: "rep_tv", salutation: "Ông", fullName: "Đỗ Minh Quân", title: "Giám đốc", authorizationText: "" },
  ],
  handoverStaff: [
    { id: "staff_tv", salutation: "Bà", fullName: "Vũ Thu Trang", title: "Thủ thư", department: "Phòng Nghiệp vụ" },
  ],
  departmentHeadName: "",
  paymentAccountantName: "",
  chiefAccountantName: "",
  unitHeadName: "",
  unitHeadTitle: "Giám đốc",
};

const { server, browser, workspace: seed } = await browserForFileWithWorkspace(1);
seed.contracts[0].contractNumber = "05/HĐKT/2026";
seed.partyAProfiles.push(secondProfile);

async function openPartiesStep() {
  const opened = await openPage(browser, server.url, { storage: JSON.stringify(seed) });
  const { page } = opened;
  await page.getByTestId("recent-contract").filter({ hasText: "05/HĐKT/2026" }).click();
  await page.getByTestId("step-button").filter({ hasText: "3. Bên A & B" }).click();
  await page.getByTestId("partyA-section").waitFor();
  return opened;
}

/** Waits until the contract sheet's text holds every one of `lines`, and the rest of the sheet is laid out too. */
async function sheetShows(page, lines) {
  await page.waitForFunction(
    (wanted) => {
      const text = document.querySelector('[data-testid="sheet-column"]')?.innerText ?? "";
      return wanted.every((line) => text.includes(line));
    },
    lines,
  );
  await previewSettled(page);
}

const sheetText = (page) => page.getByTestId("sheet-column").innerText();

test("choosing a client profile and a directory entry changes the contract sheet's parties block", async () => {
  const { page, context, errors } = await openPartiesStep();
  const builtIn = seed.partyAProfiles[0];
  await sheetShows(page, [`Tên Chủ đầu tư: ${builtIn.name}`]);

  await page.getByLabel("Hồ sơ Bên A").selectOption(secondProfile.id);
  await sheetShows(page, [
    "Tên Chủ đầu tư: THƯ VIỆN TỈNH THỬ NGHIỆM",
    "Địa chỉ: 12 Đường Hoa Sữa, Phường Một",
    "Mã số thuế: 0109998887",
    "Tài khoản: 9527000111 - Tại: Kho bạc Nhà nước tỉnh",
    "Đại diện là ông (bà): Ông Đỗ Minh Quân",
  ]);
  assert.ok(!(await sheetText(page)).includes(builtIn.name), "the old client body is gone from the sheet");
  // The quick picks now come from the chosen profile.
  const staffPick = page.getByLabel("Chọn chuyên viên...");
  assert.deepEqual(await staffPick.locator("option").allInnerTexts(), ["Chọn chuyên viên...", "Vũ Thu Trang (Thủ thư)"]);

  const entry = seed.partyBDirectory[1];
  await page.getByLabel("Danh bạ Bên B").selectOption(entry.id);
  await sheetShows(page, [`Tên nhà thầu: ${entry.name}`, `Tài khoản: ${entry.bankAccount} tại ${entry.bankName}`]);
  assert.equal(await page.getByTestId("partyB-section").getByLabel("Tên nhà thầu *").inputValue(), entry.name);

  await page.waitForFunction(
    ([a, b]) => {
      const c = JSON.parse(localStorage.getItem("quenlar_studio_workspace_v1")).contracts[0];
      return c.partyA.profileId === a && c.partyB.profileId === b;
    },
    [secondProfile.id, entry.id],
  );
  assert.deepEqual(errors, []);
  await context.close();
});

test("a typed Party B saved with Lưu danh bạ goes first into the directory and stays linked after a reload", async () => {
  const { page, context, errors } = await openPartiesStep();
  const partyB = page.getByTestId("partyB-section");
  const name = "CÔNG TY TNHH SÁNG TẠO THỬ NGHIỆM";
  await partyB.getByLabel("Tên nhà thầu *").fill(name);
  await partyB.getByLabel("Mã số thuế").fill("0312345678");
  await sheetShows(page, [`Tên nhà thầu: ${name}`, `Tên đơn vị thụ hưởng: ${name}`]);

  await partyB.getByRole("button", { name: "Lưu danh bạ" }).click();
  await page.getByText(`Đã lưu "${name}" vào Danh bạ Bên B.`).waitFor();
  await page.waitForFunction(
    (n) => JSON.parse(localStorage.getItem("quenlar_studio_workspace_v1")).partyBDirectory[0]?.name === n,
    name,
  );
  const ws = await storedWorkspace(page);
  const saved = ws.partyBDirectory[0];
  assert.equal(ws.partyBDirectory.length, seed.partyBDirectory.length + 1);
  assert.deepEqual([saved.taxCode, saved.beneficiaryName, saved.shortName], ["0312345678", name, name]);
  assert.match(saved.id, /^partyB_/);
  assert.equal(ws.contracts[0].partyB.profileId, saved.id);

  await page.reload();
  await page.getByTestId("recent-contract").filter({ hasText: "05/HĐKT/2026" }).click();
  await page.getByTestId("step-button").filter({ hasText: "3. Bên A & B" }).click();
  const choice = page.getByLabel("Danh bạ Bên B");
  assert.equal(await choice.inputValue(), saved.id);
  assert.equal(await choice.locator("option").first().innerText(), `-- Chọn từ Danh bạ (${seed.partyBDirectory.length + 1}) --`);
  assert.deepEqual(errors, []);
  await context.close();
});

test(
  "a Party B saved from the step is listed on the directory page",
  async () => {
    const { page, context } = await openPartiesStep();
    const name = "CÔNG TY CỔ PHẦN DANH BẠ THỬ";
    await page.getByTestId("partyB-section").getByLabel("Tên nhà thầu *").fill(name);
    await page.getByTestId("partyB-section").getByRole("button", { name: "Lưu danh bạ" }).click();
    await page.getByTestId("nav-parties").click();
    await page.getByRole("tab", { name: /Danh bạ Bên B/ }).click();
    try {
      await page.getByText(name, { exact: true }).first().waitFor();
    } finally {
      await context.close();
    }
  },
);
