// @vitest-environment jsdom
// The items step on a contract held in local state: what the fields show and which of them are open to typing.
import { act, useCallback, useState } from "react";
import { createRoot, type Root } from "react-dom/client";
import { HostProvider } from "../../../host/context";
import { defaultWorkspace, newContract, type Contract, type ItemRow } from "../../../model";
import { createAppStore, type AppStore } from "../../../store/appStore";
import { StoreProvider } from "../../../store/react";
import { button, click, field, stubLayout, typeInto } from "../../../test/dom";
import { fakeHost } from "../../../test/fakeHost";
import type { ContractUpdater } from "../stepScreen";
import { ItemsStep } from "./ItemsStep";

stubLayout();

let store: AppStore;
let root: Root;
let container: HTMLElement;
let current: Contract;

const item: ItemRow = { id: "x", title: "Áo", specs: "", unit: "Cái", quantity: 3, unitPrice: 1_500_000, manualAmount: null };

function Harness({ start }: { start: Contract }) {
  const [contract, setContract] = useState(start);
  current = contract;
  // One handler for the whole life of the step, as the editor gives it.
  const onChange = useCallback((updater: ContractUpdater) => setContract(updater), []);
  return <ItemsStep contract={contract} onChange={onChange} />;
}

/** The step on a design contract with the overrides, and without the members named (as a stored record may be). */
function show(overrides: Partial<Contract> = {}, without: readonly (keyof Contract)[] = []) {
  const contract: Partial<Contract> = { ...newContract("design", defaultWorkspace()), items: [item], vatMode: "included" as const, vatRate: 0, ...overrides };
  for (const key of without) delete contract[key];
  const host = fakeHost().host;
  store = createAppStore(host);
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  act(() =>
    root.render(
      <HostProvider host={host}>
        <StoreProvider store={store}>
          <Harness start={contract as Contract} />
        </StoreProvider>
      </HostProvider>,
    ),
  );
}

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  store.dispose();
});

const text = (testId: string) => container.querySelector(`[data-testid="${testId}"]`)?.textContent ?? "";
const checkBox = (label: string) => field(container, label);

test("manual amount: the switch keeps the figure, a typed amount moves the total, switching back computes again", () => {
  show();
  expect(text("item-amount")).toBe("4.500.000");
  click(button(container, "Nhập tay riêng"));
  expect(field(container, "Thành tiền").value).toBe("4500000");
  typeInto(field(container, "Thành tiền"), "4000000");
  expect(text("items-totals")).toContain("TỔNG GIÁ TRỊ HỢP ĐỒNG:4.000.000 đồng");
  click(button(container, "Đang nhập tay (Bấm tự tính)"));
  expect(text("item-amount")).toBe("4.500.000");
  expect(text("items-totals")).toContain("4.500.000 đồng");
});

test("hidden quantity and price: both fields are closed and the amount is fixed; unticking leaves manual mode on", () => {
  show();
  click(checkBox("Để trống ô SL & Đơn giá (chỉ hiện Thành tiền trọn gói)"));
  expect(field(container, "Số lượng").disabled).toBe(true);
  expect(field(container, "Đơn giá (VNĐ)").disabled).toBe(true);
  expect(field(container, "Thành tiền").value).toBe("4500000");
  click(checkBox("Để trống ô SL & Đơn giá (chỉ hiện Thành tiền trọn gói)"));
  expect(field(container, "Số lượng").disabled).toBe(false);
  expect(button(container, "Đang nhập tay (Bấm tự tính)")).toBeTruthy();
});

test("VAT: switching to added at rate 0 shows rate 8 with subtotal and VAT lines; back to included shows only the total", () => {
  show();
  typeInto(field<HTMLSelectElement>(container, "Cách tính thuế VAT"), "excluded_added");
  expect(field<HTMLSelectElement>(container, "Thuế suất (%)").value).toBe("8");
  expect(text("items-totals")).toContain("Tổng cộng (Chưa VAT):4.500.000 đồng");
  expect(text("items-totals")).toContain("Thuế VAT (8%):360.000 đồng");
  expect(text("items-totals")).toContain("TỔNG GIÁ TRỊ HỢP ĐỒNG:4.860.000 đồng");
  typeInto(field<HTMLSelectElement>(container, "Cách tính thuế VAT"), "included");
  expect(text("items-totals")).not.toContain("Thuế VAT");
  expect(current.vatRate).toBe(8);
});

test("VAT: a stored rate that none of the choices lists is shown as the rate the documents print", () => {
  show({ vatMode: "excluded_added", vatRate: 7 });
  const rate = field<HTMLSelectElement>(container, "Thuế suất (%)");
  expect(rate.value).toBe("7");
  expect(rate.selectedOptions[0]?.textContent).toBe("7%");
  expect(text("items-totals")).toContain("Thuế VAT (7%):");
  typeInto(rate, "10");
  expect(current.vatRate).toBe(10);
});

test("split balance line: matched in full, then over-allocated by 1,000", () => {
  show();
  click(checkBox("Chia nguồn thanh toán từ nhiều tài khoản Bên A"));
  expect(container.querySelectorAll('[data-testid="split-row"]')).toHaveLength(current.accountSplits.length);
  expect(text("split-balance")).toBe("✓ Tổng phân bổ đã khớp 100%");
  const amounts = [...container.querySelectorAll<HTMLInputElement>('[data-testid="split-row"] input[type="number"]')];
  typeInto(amounts[0], "4501000");
  for (const other of amounts.slice(1)) typeInto(other, "0");
  expect(text("split-balance")).toBe("Chênh lệch: -1.000 đ");
  expect(container.querySelector('[data-testid="split-balance"]')?.className).toContain("text-red-600");
  // The balance follows the item table too, though the section is kept while nothing it shows changes.
  typeInto(field(container, "Đơn giá (VNĐ)"), "1500500");
  expect(text("split-balance")).toBe("Chênh lệch: 500 đ");
  typeInto(field(container, "Đơn giá (VNĐ)"), "1500000");
  typeInto(amounts[0], "4500000");
  expect(text("split-balance")).toBe("✓ Tổng phân bổ đã khớp 100%");
});

test("the column panel opens on demand; a label is closed while its column is off; the note field follows its column", () => {
  show();
  expect(container.querySelector('[data-testid="column-panel"]')).toBeNull();
  click(button(container, "Tùy chỉnh cột"));
  expect(field(container, "Tên Cột Ghi chú (trên HĐ)").disabled).toBe(true);
  expect(container.querySelector('input[placeholder="Ghi chú riêng dòng này..."]')).toBeNull();
  click(checkBox("Cột Ghi chú (trên HĐ)"));
  expect(field(container, "Tên Cột Ghi chú (trên HĐ)").disabled).toBe(false);
  expect(container.querySelector('input[placeholder="Ghi chú riêng dòng này..."]')).not.toBeNull();
  click(checkBox("Cột Số lượng"));
  // Switched-off columns keep their fields on the card.
  expect(field(container, "Số lượng").disabled).toBe(false);
  typeInto(field(container, "Cột Nội dung"), "Sản phẩm");
  expect(current.itemColumnTitle).toBe("Sản phẩm");
  expect(current.itemColumns).toMatchObject({ contentLabel: "Sản phẩm", showNote: true, showQuantity: false });
});

test("the caption shows the default while empty, and clearing it stores an empty caption", () => {
  show({ designImageDataUrl: "data:image/png;base64,AA==", designImageCaption: "Mẫu áo" });
  expect(field(container, "Chú thích phía trên ảnh").value).toBe("Mẫu áo");
  typeInto(field(container, "Chú thích phía trên ảnh"), "");
  expect(current.designImageCaption).toBe("");
  expect(field(container, "Chú thích phía trên ảnh").value).toBe("Hình ảnh thiết kế:");
  click(button(container, "Gỡ ảnh"));
  expect(container.querySelector('img[alt="Thiết kế"]')).toBeNull();
  expect(button(container, "Tải ảnh")).toBeTruthy();
});

test("a stored contract without its lists shows every section and adds to each list", () => {
  show({ useSplitAccounts: true, useEventSchedule: true, useMultiPhase: true, useScriptAnnex: true }, [
    "items",
    "accountSplits",
    "eventScheduleRows",
    "phases",
    "scriptRows",
  ]);
  for (const label of ["+ Thêm nguồn tài khoản", "+ Thêm giai đoạn", "+ Thêm phân cảnh kịch bản"]) click(button(container, label));
  expect(current.accountSplits).toHaveLength(1);
  expect(current.phases).toHaveLength(1);
  expect(current.scriptRows).toHaveLength(1);
  expect(container.querySelectorAll('[data-testid="phase-card"]')).toHaveLength(1);
});

test("a key in one card's unit price redraws that price and the figures; no other field of the step is touched", () => {
  show({ items: [item, { ...item, id: "y", title: "Mũ" }], vatMode: "excluded_added", vatRate: 8 });
  const watch = new MutationObserver(() => undefined);
  watch.observe(container, { subtree: true, attributes: true });
  const fields = container.querySelectorAll('[data-testid="item-card"]')[1].querySelectorAll("input");
  const price = [...fields].find((field) => field.labels?.[0]?.textContent === "Đơn giá (VNĐ)");
  if (!price) throw new Error("no unit price field");
  typeInto(price, "2000000");
  // React writes the attributes of every input it draws again, changed or not.
  const touched = new Set(watch.takeRecords().map((record) => record.target));
  watch.disconnect();
  expect([...touched]).toEqual([price]);
  expect([...container.querySelectorAll('[data-testid="item-amount"]')].map((amount) => amount.textContent)).toEqual(["4.500.000", "6.000.000"]);
  expect(text("items-totals")).toContain("Tổng cộng (Chưa VAT):10.500.000 đồng");
  expect(current.items.map((row) => (row as ItemRow).unitPrice)).toEqual([1_500_000, 2_000_000]);
});
