// @vitest-environment jsdom
// The dashboard draws every stored contract, also one that lacks members a fresh contract has.
import { pageOverStored } from "../../test/storedPage";
import { DashboardPage } from "./DashboardPage";

test("a stored contract without a number, a subject or a party B still has its row and its buttons", async () => {
  // As a file written by hand or by an older program may hold it: no number, no subject, no party B, no date.
  const stored = { schemaVersion: 2, contracts: [{ id: "hd_bare", contractType: "design" }, { id: "hd_named", contractNumber: "05/HĐ" }] };
  const { container, store, close } = await pageOverStored(stored, <DashboardPage />);
  try {
    expect(store.getState().workspace.contracts.map((c) => c.id)).toEqual(["hd_bare", "hd_named"]);
    const rows = [...container.querySelectorAll('[data-testid="contract-row"]')];
    expect(rows.map((r) => r.querySelector('[data-testid="contract-number"]')?.textContent)).toEqual(["Chưa đặt số", "05/HĐ"]);
    const labels = [...rows[0].querySelectorAll("button")].map((b) => b.getAttribute("aria-label"));
    expect(labels).toEqual(["Mở sửa Chưa có số HĐ", "Nhân bản bộ hồ sơ Chưa có số HĐ", "Xóa bộ hồ sơ Chưa có số HĐ"]);
  } finally {
    close();
  }
});
