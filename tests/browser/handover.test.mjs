// The handover and payment step in chromium, plain-browser build: quotations, the advance request and the price
// fields, each seen on the preview sheets and in the stored workspace.
import { test } from "node:test";
import assert from "node:assert/strict";
import { browserForFileWithWorkspace, eventually, openPage, previewSettled, storedWorkspace } from "./harness.mjs";

const vendor = {
  id: "pb_saomai",
  name: "Công ty TNHH Sao Mai",
  shortName: "Sao Mai",
  address: "8 Đường Hoa Sữa",
  taxCode: "0312345678",
  phone: "",
  salutation: "Bà",
  representativeName: "Lê Thị Hạnh",
  representativeTitle: "Giám đốc",
  authorizationText: "",
  beneficiaryName: "",
  bankAccount: "0123456789",
  bankName: "",
};

/** One contract the program made, given two items worth 12,000,000 in all, no VAT on top and no quotations. */
const { server, browser, workspace: seed } = await browserForFileWithWorkspace(1);
Object.assign(seed.contracts[0], {
  contractNumber: "05/HĐBG/2026",
  vatMode: "included",
  vatRate: 0,
  items: [
    { id: "it_logo", title: "Thiết kế logo", specs: "", unit: "Gói", quantity: 1, unitPrice: 2_000_000 },
    { id: "it_poster", title: "In poster", specs: "", unit: "Bộ", quantity: 2, unitPrice: 5_000_000 },
  ],
  competitiveQuotes: [],
});
seed.partyBDirectory = [vendor, ...seed.partyBDirectory];

async function openStep(workspace = seed) {
  const opened = await openPage(browser, server.url, { storage: JSON.stringify(workspace) });
  await opened.page.getByTestId("recent-contract").filter({ hasText: "05/HĐBG/2026" }).click();
  await opened.page.getByTestId("step-button").filter({ hasText: "6. BG & Thanh toán" }).click();
  await opened.page.getByText("1. THÔNG TIN BIÊN BẢN BÀN GIAO").waitFor();
  return opened;
}

const storedContract = async (page) => (await storedWorkspace(page)).contracts[0];

/** The stored contract once the check passes on it (the save follows the screen a moment later). */
const whenStored = (page, check) => eventually(page, storedContract, check);

const sheets = (page, kind) => page.locator(`[data-testid="sheet-column"] .a4-doc-sheet[data-doc-kind="${kind}"]`);

test("two added quotations, a vendor chosen for the first and prices suggested for the second show on their sheets", async () => {
  const { page, context, errors } = await openStep();
  await page.getByText("2. BÁO GIÁ CẠNH TRANH (0 đơn vị đối chiếu)").waitFor();
  await page.getByRole("button", { name: "Thêm đơn vị" }).click();
  const cards = page.getByTestId("quote-card");
  // A lone quotation cannot be deleted.
  assert.equal(await cards.first().getByRole("button", { name: "Xóa đơn vị" }).count(), 0);
  await page.getByRole("button", { name: "Thêm đơn vị" }).click();
  await page.getByText("2. BÁO GIÁ CẠNH TRANH (2 đơn vị đối chiếu)").waitFor();
  assert.deepEqual(await cards.getByRole("button", { name: /^Gợi ý/ }).allInnerTexts(), ["Gợi ý +5%", "Gợi ý +10%"]);

  await page.getByTestId("kind-tab").filter({ hasText: "6. BG cạnh tranh" }).click();
  await page.waitForFunction(() => document.querySelectorAll('.a4-doc-sheet[data-doc-kind="quotes_competitive"]').length === 2);
  await previewSettled(page);
  const quoteSheets = sheets(page, "quotes_competitive");
  for (const i of [0, 1]) assert.doesNotMatch(await quoteSheets.nth(i).innerText(), /SAO MAI/);

  await cards.nth(0).getByLabel("Chọn từ Danh bạ").selectOption({ label: vendor.name });
  await quoteSheets.nth(0).getByText("CÔNG TY TNHH SAO MAI").waitFor();
  await previewSettled(page);
  const first = await quoteSheets.nth(0).innerText();
  assert.match(first, /Tài khoản số: 0123456789\n/);
  assert.match(first, /Đại diện: Bà Lê Thị Hạnh — Chức vụ: Giám đốc/);
  assert.doesNotMatch(await quoteSheets.nth(1).innerText(), /SAO MAI/);
  assert.equal(await cards.nth(0).getByPlaceholder("Tên Công ty báo giá cạnh tranh").inputValue(), vendor.name);

  // The second card's suggestion at 10 %: 2,000,000 → 2,200,000 and 5,000,000 → 5,500,000, 13,200,000 in all.
  await cards.nth(1).getByRole("button", { name: "Gợi ý +10%" }).click();
  await page.getByText("Đã tự động gợi ý đơn giá cao hơn +10% và làm tròn đẹp.").waitFor();
  await quoteSheets.nth(1).getByText("13.200.000", { exact: false }).first().waitFor();
  assert.equal(await cards.nth(1).getByTestId("quote-total").innerText(), "Tổng báo giá này:\n13.200.000 đ (+1.200.000 đ)");
  assert.equal(await cards.nth(0).getByTestId("quote-total").locator("[data-tone]").getAttribute("data-tone"), "notAbove");

  await whenStored(page, (c) =>
    assert.deepEqual(
      c.competitiveQuotes.map((q) => [q.label, q.partyBId, q.vendorAccount, q.itemUnitPrices]),
      [
        ["Báo giá cạnh tranh 1", "pb_saomai", "0123456789", {}],
        ["Báo giá cạnh tranh 2", undefined, "", { it_logo: 2_200_000, it_poster: 5_500_000 }],
      ],
    ),
  );
  assert.deepEqual(errors, []);
  await context.close();
});

test("the advance request's fields fill rows I–IV of its sheet and the settlement line", async () => {
  const { page, context, errors } = await openStep();
  await page.getByLabel("Họ tên người đề nghị thanh toán").fill("Phạm Quang Huy");
  await page.getByLabel("Tạm ứng kỳ trước chưa chi hết (VNĐ)").fill("10000000");
  await page.getByLabel("Số tạm ứng kỳ này (VNĐ)").fill("5000000");
  const line = page.getByTestId("settlement-line");
  await line.getByText("Thừa nộp trả: 3.000.000 đ").waitFor();
  assert.match(await line.innerText(), /^Đề nghị thanh toán: 12\.000\.000 đ\s+Thừa nộp trả: 3\.000\.000 đ$/);

  await page.getByTestId("kind-tab").filter({ hasText: "7. ĐNTT tạm ứng" }).click();
  const sheet = sheets(page, "payment_advance").first();
  await sheet.getByText("Phạm Quang Huy").first().waitFor();
  // The rows lie below the fold: they are read once the sheet is laid out for good.
  await previewSettled(page);
  const rows = await sheet.locator("tr").evaluateAll((trs) =>
    trs.map((tr) => [...tr.querySelectorAll("td, th")].map((cell) => cell.innerText.trim())),
  );
  const romans = rows.filter(([label]) => /^(I|II|III|IV)\. /.test(label));
  assert.deepEqual(romans, [
    ["I. Số tiền tạm ứng: (1) + (2)", "15.000.000"],
    ["II. Số tiền đề nghị thanh toán", "12.000.000"],
    ["III. Số thừa tạm ứng đề nghị nộp trả lại", "3.000.000"],
    ["IV. Số thiếu đề nghị bổ sung", ""],
  ]);

  // Emptying an advance stores 0; the shortfall line then shows.
  await page.getByLabel("Tạm ứng kỳ trước chưa chi hết (VNĐ)").fill("");
  await line.getByText("Thiếu bổ sung: 7.000.000 đ").waitFor();
  await whenStored(page, (c) =>
    assert.deepEqual(
      [c.paymentAdvance.requesterName, c.paymentProposal.requesterName, c.paymentAdvance.previousAdvanceRemaining, c.paymentAdvance.currentAdvanceAmount],
      ["Phạm Quang Huy", "Phạm Quang Huy", 0, 5_000_000],
    ),
  );
  assert.deepEqual(errors, []);
  await context.close();
});

test("clearing a quotation's price brings back the contract's price on the field, the total and the sheet; 0 stays 0", async () => {
  const ws = structuredClone(seed);
  ws.contracts[0].competitiveQuotes = [
    {
      id: "cq_one",
      label: "Báo giá cạnh tranh 1",
      vendorName: "Công ty Bình Minh",
      vendorAddress: "",
      vendorTaxCode: "",
      vendorSalutation: "Ông",
      vendorRepName: "",
      vendorRepTitle: "Giám đốc",
      vendorAccount: "",
      quoteDate: "2026-02-01",
      validityDays: 30,
      itemUnitPrices: { it_logo: 2_500_000, it_poster: 6_000_000 },
    },
  ];
  const { page, context, errors } = await openStep(ws);
  const card = page.getByTestId("quote-card");
  const price = card.getByLabel("1. Thiết kế logo");
  const total = card.getByTestId("quote-total");
  assert.equal(await price.inputValue(), "2500000");
  assert.equal(await total.innerText(), "Tổng báo giá này:\n14.500.000 đ (+2.500.000 đ)");
  await page.getByTestId("kind-tab").filter({ hasText: "6. BG cạnh tranh" }).click();
  const sheet = sheets(page, "quotes_competitive").first();
  await sheet.getByText("2.500.000", { exact: true }).first().waitFor();

  await price.fill("");
  await total.getByText("14.000.000 đ (+2.000.000 đ)").waitFor();
  await card.getByLabel("2. In poster").focus();
  assert.equal(await price.inputValue(), "2000000");
  await sheet.getByText("14.000.000", { exact: true }).first().waitFor();
  assert.equal(await sheet.getByText("2.500.000", { exact: true }).count(), 0);
  await whenStored(page, (c) => assert.deepEqual(c.competitiveQuotes[0].itemUnitPrices, { it_poster: 6_000_000 }));

  await price.fill("0");
  await total.getByText("12.000.000 đ (+0 đ)").waitFor();
  await whenStored(page, (c) => assert.deepEqual(c.competitiveQuotes[0].itemUnitPrices, { it_poster: 6_000_000, it_logo: 0 }));
  assert.deepEqual(errors, []);
  await context.close();
});
