// @vitest-environment jsdom
// The editor page against the real store: the empty state, the step frame, the change route, the template prompt,
// the signature switch, the issues and the two step screens.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { ConfirmPromptDialog } from "../../components/ConfirmPromptDialog";
import { HostProvider } from "../../host/context";
import type { Contract } from "../../model";
import { createAppStore, type AppStore } from "../../store/appStore";
import { StoreProvider, useActions, useStore } from "../../store/react";
import { bodyRoot, button, click, field, stubLayout, typeInto } from "../../test/dom";
import { fakeHost } from "../../test/fakeHost";
import { EditorPage, useChangeRoute } from "./EditorPage";
import { actionBeyondExactText } from "./editorLogic";
import type { ContractUpdater } from "./stepScreen";

stubLayout();

let store: AppStore;
let root: Root;
let container: HTMLElement;
let unmount: () => void;

function Dialog() {
  const dialog = useStore((s) => s.activeDialog);
  const { closeDialog } = useActions();
  return <ConfirmPromptDialog dialog={dialog} onClose={closeDialog} />;
}

beforeEach(async () => {
  const { host } = fakeHost();
  store = createAppStore(host);
  await store.start();
  ({ container, root, unmount } = bodyRoot());
  act(() =>
    root.render(
      <HostProvider host={host}>
        <StoreProvider store={store}>
          <EditorPage />
          <Dialog />
        </StoreProvider>
      </HostProvider>,
    ),
  );
});

afterEach(() => {
  vi.useRealTimers();
  unmount();
  store.dispose();
});

const active = (): Contract => store.getState().activeContract!;
const tab = () => store.getState().activeTab!;
const newOne = (): Contract => {
  let c!: Contract;
  act(() => void (c = store.actions.createContract("design")));
  return c;
};
/** Lets the page draw a frame and run the work that waits for it (the sheets of a contract just opened). */
const afterFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
const stepButtons = () => [...container.querySelectorAll<HTMLButtonElement>('[data-testid="step-button"]')];
const issueTexts = () => [...container.querySelectorAll('[data-testid="issue-link"]')].map((e) => e.textContent);

test("without a contract the empty state offers a new one, which opens at the general step", () => {
  expect(container.querySelector("h2")?.textContent).toBe("Chưa mở bộ hồ sơ hợp đồng nào");
  click(button(container, "Tạo bộ hợp đồng mới"));
  expect(store.getState().workspace.contracts).toHaveLength(1);
  expect(active().contractType).toBe("design");
  expect(stepButtons().find((b) => b.getAttribute("aria-pressed") === "true")?.textContent).toBe("1. Chung & Ngày");
  expect(field(container, "Số hợp đồng *").value).toBe(active().contractNumber);
});

test("six step buttons in order; each shows its own screen, an unknown step shows none", () => {
  newOne();
  expect(stepButtons().map((b) => b.textContent)).toEqual([
    "1. Chung & Ngày",
    "2. Căn cứ",
    "3. Bên A & B",
    "4. Hạng mục & Giá",
    "5. Điều khoản",
    "6. BG & Thanh toán",
  ]);
  click(stepButtons()[1]);
  expect(tab().activeStep).toBe("legal");
  expect(container.textContent).toContain("Danh sách Căn cứ pháp lý (đồng bộ sang Hợp đồng & Thanh lý)");
  click(stepButtons()[3]);
  expect(container.textContent).toContain("Bảng thành phần hợp đồng & Đơn giá (Soạn thảo như Word)");
  click(stepButtons()[2]);
  // Each step has a body of its own.
  const body = () => container.querySelector('[data-testid="step-body"]')!;
  expect(body().textContent).toContain("BÊN A — CHỦ ĐẦU TƯ");
  act(() => store.actions.setTabStep(active().id, "nothing-like-it"));
  expect(body().textContent).toBe("");
  expect(stepButtons().every((b) => b.getAttribute("aria-pressed") === "false")).toBe(true);
});

test("an updater handed in after another tab became active still changes the contract that was shown", () => {
  let route: ((u: ContractUpdater) => void) | null = null;
  function Probe({ id }: { id: string }) {
    route = useChangeRoute(id);
    return null;
  }
  const first = newOne();
  const probeRoot = createRoot(document.createElement("div"));
  act(() =>
    probeRoot.render(
      <StoreProvider store={store}>
        <Probe id={store.getState().activeContractId!} />
      </StoreProvider>,
    ),
  );
  const late = route!;
  const second = newOne();
  expect(store.getState().activeContractId).toBe(second.id);
  act(() => late((c) => ({ ...c, contractNumber: "77/HĐ" })));
  const byId = (id: string) => store.getState().workspace.contracts.find((c) => c.id === id)!;
  expect(byId(first.id).contractNumber).toBe("77/HĐ");
  expect(byId(second.id).contractNumber).toBe(second.contractNumber);
  act(() => probeRoot.unmount());
});

test("typing in a step reaches the store; the issues follow every change at once and jump to their step", () => {
  newOne();
  const number = field(container, "Số hợp đồng *");
  typeInto(number, "");
  expect(active().contractNumber).toBe("");
  expect(field(container, "Số hợp đồng *").value).toBe("");
  expect(issueTexts()).toContain("Chưa nhập Số hợp đồng.");
  // The first character removes the issue with the same key: no pause in typing is needed.
  typeInto(number, "1");
  expect(active().contractNumber).toBe("1");
  expect(issueTexts()).not.toContain("Chưa nhập Số hợp đồng.");
  typeInto(number, "");
  expect(issueTexts()[0]).toBe("Chưa nhập Số hợp đồng.");
  typeInto(number, "12");
  // The new contract has no contractor: its issue leads to the parties step, the document stays.
  act(() => store.actions.setTabDoc(active().id, "liquidation"));
  const partyB = [...container.querySelectorAll('[data-testid="issue-link"]')].find((e) => e.textContent?.includes("Bên B"));
  click(partyB);
  expect(tab()).toMatchObject({ activeStep: "parties", activeDoc: "liquidation" });
  // The issue's field has the focus.
  expect(document.activeElement).toBe(field(container, "Tên nhà thầu *"));
  // An issue of the step shown: its field takes the focus as well.
  typeInto(field(container, "Tên nhà thầu *"), "CÔNG TY B");
  typeInto(field(container, "Tên Chủ đầu tư"), "");
  click([...container.querySelectorAll('[data-testid="issue-link"]')].find((e) => e.textContent?.includes("Bên A")));
  expect(document.activeElement).toBe(field(container, "Tên Chủ đầu tư"));
});

test("the zero-value issue follows the figures with the key that changes them", () => {
  newOne();
  act(() => store.actions.setTabStep(active().id, "items"));
  const prices = () =>
    [...container.querySelectorAll("label")]
      .filter((l) => l.textContent?.endsWith("(VNĐ)"))
      .map((l) => document.getElementById(l.htmlFor) as HTMLInputElement);
  const zero = "Tổng giá trị hợp đồng đang bằng 0 đồng.";
  for (const input of prices()) typeInto(input, "0");
  expect(active().items.every((i) => !i.unitPrice)).toBe(true);
  expect(issueTexts()).toContain(zero);
  typeInto(prices()[0], "5");
  expect(issueTexts()).not.toContain(zero);
});

test("a unit price that would carry the total past the exact range is refused with a message; a sound one is taken", () => {
  newOne();
  act(() => store.actions.setTabStep(active().id, "items"));
  const price = [...container.querySelectorAll("label")].find((l) => l.textContent?.endsWith("(VNĐ)"));
  const input = document.getElementById(price!.htmlFor) as HTMLInputElement;
  const itemId = active().items.find((i) => i.isGroupHeader !== true)!.id;
  const priceOf = () => active().items.find((i) => i.id === itemId)!.unitPrice;
  const toastsBefore = store.getState().toasts.length;
  typeInto(input, "2500000");
  expect(priceOf()).toBe(2_500_000);
  expect(store.getState().toasts).toHaveLength(toastsBefore);
  typeInto(input, "90000000000000000");
  expect(priceOf()).toBe(2_500_000);
  expect(store.getState().toasts.slice(toastsBefore).map((t) => [t.message, t.tone])).toEqual([
    [expect.stringContaining("9.007.199.254.740.991 đồng"), "error"],
  ]);
});

test("a button whose prices cannot be stored tells only its refusal, in a button's words; stored, only its success", () => {
  newOne();
  const id = active().id;
  const item = active().items.find((i) => i.isGroupHeader !== true)!;
  // One item priced just inside the exact range: 5 % above it is not.
  const pricedAt = (unitPrice: number) =>
    act(() =>
      store.actions.updateContract(id, (c) => ({ ...c, vatMode: "included", items: [{ ...item, quantity: 1, unitPrice, manualAmount: null }] })),
    );
  pricedAt(8_800_000_000_000_000);
  act(() => store.actions.setTabStep(id, "handover"));
  const suggest = () => click(button(container.querySelector('[data-testid="quote-card"]')!, "Gợi ý +5%"));
  const pricesBefore = active().competitiveQuotes[0].itemUnitPrices;
  const notices = () => store.getState().toasts.map((t) => [t.message, t.tone]);
  let seen = notices().length;
  const newNotices = () => notices().slice(seen);

  suggest();
  expect(active().competitiveQuotes[0].itemUnitPrices).toBe(pricesBefore);
  expect(newNotices()).toEqual([[actionBeyondExactText, "error"]]);
  expect(actionBeyondExactText).not.toContain("Số vừa nhập");

  seen = notices().length;
  pricedAt(1_500_000);
  suggest();
  expect(active().competitiveQuotes[0].itemUnitPrices).toEqual({ [item.id]: 1_600_000 });
  expect(newNotices()).toEqual([["Đã tự động gợi ý đơn giá cao hơn +5% và làm tròn đẹp.", "success"]]);
});

test("a kind chosen in the preview moves only that tab's document", () => {
  const first = newOne();
  newOne();
  const tabs = () => [...container.querySelectorAll<HTMLButtonElement>('[data-testid="kind-tab"]')];
  click(tabs().find((t) => t.textContent === "3. Thanh lý"));
  act(() => store.actions.openContract(first.id));
  expect(tabs().find((t) => t.getAttribute("aria-pressed") === "true")?.textContent).toBe("1. Hợp đồng");
  expect(store.getState().openTabs.map((t) => t.activeDoc)).toEqual(["contract", "liquidation"]);
});

describe("Lưu mẫu", () => {
  const openPrompt = () => {
    click(button(container, "Lưu mẫu"));
    return container.querySelector<HTMLInputElement>('[role="dialog"] input')!;
  };

  test("offers the default name and saves the template with the subject as its description", async () => {
    newOne();
    act(() => store.actions.updateContract(active().id, (c) => ({ ...c, subjectName: "  Quay phim sự kiện  " })));
    const input = openPrompt();
    expect(input.value).toBe("Mẫu   Quay phim sự kiện  ");
    expect(container.querySelector('[role="dialog"]')?.getAttribute("aria-label")).toBe("Lưu làm mẫu hợp đồng mới");
    typeInto(input, "Mẫu quay phim");
    await act(async () => button(container, "Lưu vào thư viện").click());
    const templates = store.getState().workspace.customTemplates;
    expect(templates.map((t) => [t.name, t.description])).toEqual([["Mẫu quay phim", "Quay phim sự kiện"]]);
  });

  test("cancelling saves nothing", async () => {
    newOne();
    openPrompt();
    await act(async () => button(container, "Hủy").click());
    expect(store.getState().workspace.customTemplates).toEqual([]);
    expect(container.querySelector('[role="dialog"]')).toBeNull();
  });
});

test("switching signatures on with nothing assigned opens the assignment dialog; off does not", () => {
  newOne();
  const sw = () => container.querySelector<HTMLButtonElement>('[data-testid="signature-switch"]')!;
  const assignOpen = () =>
    [...container.querySelectorAll('[role="dialog"]')].some((d) => d.getAttribute("aria-label") === "Gắn Chữ ký & Con dấu vào Bộ hồ sơ");
  expect([sw().textContent, sw().dataset.tone]).toEqual(["Chữ ký: Tắt", "neutral"]);
  click(sw());
  expect(active().showSignatures).toBe(true);
  expect([sw().textContent, sw().dataset.tone]).toEqual(["Chữ ký: Chưa gắn", "amber"]);
  expect(assignOpen()).toBe(true);
  expect(container.querySelector('[data-testid="signature-banner"]')?.textContent).toContain(
    "Đã bật chế độ chữ ký nhưng bộ hồ sơ này chưa gắn ảnh chữ ký hoặc con dấu nào.",
  );
  click(button(container, "Đóng"));
  expect(assignOpen()).toBe(false);
  click(sw());
  expect(active().showSignatures).toBe(false);
  expect(assignOpen()).toBe(false);
  expect(container.querySelector('[data-testid="signature-banner"]')).toBeNull();
});

describe("general step", () => {
  test("validity: 0 or empty stores 30, a number is stored whole within 1 to 365, and the field then shows it", () => {
    newOne();
    const days = field(container, "Hiệu lực báo giá (ngày)");
    for (const [typed, stored] of [["45", 45], ["0", 30], ["", 30], ["7", 7], ["-5", 1], ["2.5", 3], ["1e21", 365]] as const) {
      act(() => days.focus());
      typeInto(days, typed);
      expect(active().mainQuoteValidityDays).toBe(stored);
      act(() => days.blur());
      expect(days.value).toBe(String(stored));
    }
  });

  test("the type choice writes only the type; text fields keep blanks; the title choice and the date sync", () => {
    newOne();
    const before = active();
    typeInto(field(container, "Loại hợp đồng"), "website");
    const { updatedAt: _u, ...rest } = active();
    const { updatedAt: _b, ...restBefore } = before;
    expect(rest).toEqual({ ...restBefore, contractType: "website" });
    expect(field<HTMLSelectElement>(container, "Loại hợp đồng").options[6].textContent).toBe("Tùy chỉnh khác");

    typeInto(field(container, "Địa danh lập văn bản"), "  Hà Nội ");
    expect(active().city).toBe("  Hà Nội ");

    typeInto(field(container, "Tiêu đề cột bảng hạng mục (đồng bộ toàn bộ hồ sơ)"), "Danh mục");
    expect([active().itemColumnTitle, active().itemColumns?.contentLabel]).toEqual(["Danh mục", "Danh mục"]);

    typeInto(field(container, "Ngày bàn giao"), "10/03/2025");
    typeInto(field(container, "Ngày thanh lý"), "20/03/2025");
    expect(active().acceptanceDate).toBe(before.acceptanceDate);
    click(button(container, "Đồng bộ mốc ngày"));
    expect([active().acceptanceDate, active().executionEndDate, active().paymentAdvance.documentDate]).toEqual([
      "2025-03-10",
      "2025-03-20",
      "2025-03-20",
    ]);
  });
});

describe("legal-bases step", () => {
  beforeEach(() => {
    newOne();
    click(button(container, "2. Căn cứ"));
  });
  const entry = () => container.querySelector<HTMLInputElement>('input[placeholder="Nhập thêm căn cứ riêng cho hợp đồng này rồi bấm Thêm..."]')!;
  const enter = (el: HTMLElement) => act(() => void el.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true })));

  test("Enter or Thêm adds the trimmed line and empties the field; blanks stay and add nothing", () => {
    const count = active().legalBases.length;
    typeInto(entry(), "   ");
    enter(entry());
    expect(active().legalBases).toHaveLength(count);
    expect(entry().value).toBe("   ");
    typeInto(entry(), "  Căn cứ Quyết định số 12;  ");
    enter(entry());
    expect(active().legalBases.at(-1)).toMatchObject({ text: "Căn cứ Quyết định số 12;", enabled: true });
    expect(entry().value).toBe("");
    typeInto(entry(), "Căn cứ thứ hai;");
    click(button(container, "Thêm"));
    expect(active().legalBases.map((b) => b.text).slice(-2)).toEqual(["Căn cứ Quyết định số 12;", "Căn cứ thứ hai;"]);
  });

  test("Nạp từ Cài đặt replaces the lines with the library's; row buttons move and delete without asking", () => {
    act(() => store.actions.setLegalBasisLibrary(store.getState().workspace.legalBasisLibrary.slice(0, 2)));
    typeInto(entry(), "Riêng;");
    click(button(container, "Thêm"));
    click(button(container, "Nạp từ Cài đặt"));
    const library = store.getState().workspace.legalBasisLibrary;
    expect(active().legalBases.map((b) => b.text)).toEqual(library.map((e) => e.text));
    const rows = () => [...container.querySelectorAll('[data-testid="legal-basis-row"]')];
    click(button(rows()[1], "Lên"));
    expect(active().legalBases.map((b) => b.text)).toEqual([library[1].text, library[0].text]);
    click(button(rows()[0], "Xóa"));
    expect(active().legalBases.map((b) => b.text)).toEqual([library[0].text]);
    expect(store.getState().activeDialog).toBeNull();
  });

  test("switching the award decision off and on keeps its fields", () => {
    const award = field(container, "Chèn căn cứ Quyết định phê duyệt KQLCNT");
    click(award);
    typeInto(field(container, "Số Quyết định"), "259/QĐ-TT");
    click(award);
    expect(() => field(container, "Số Quyết định")).toThrow();
    click(award);
    expect(field(container, "Số Quyết định").value).toBe("259/QĐ-TT");
  });
});

test("a contract just opened shows its form at once and its sheets right after the first frame", async () => {
  const c = newOne();
  expect(field(container, "Số hợp đồng *").value).toBe(c.contractNumber);
  expect(container.querySelector('[data-kind="contract"]')?.textContent).toBe("");
  await afterFrame();
  expect(container.querySelector('[data-kind="contract"]')?.textContent).toContain("HỢP ĐỒNG");
  // Another contract waits for its own frame; the sheets never show the one before.
  const other = newOne();
  act(() => store.actions.updateContract(other.id, (o) => ({ ...o, contractNumber: "77/2026/HĐKT" })));
  expect(tab().contractId).toBe(other.id);
  expect(container.querySelector('[data-kind="contract"]')?.textContent).toBe("");
  await afterFrame();
  expect(container.querySelector('[data-kind="contract"]')?.textContent).toContain("77/2026/HĐKT");
});

test("a document that fails to draw shows its failure in its place; the page and the next edit go on", async () => {
  const c = newOne();
  await afterFrame();
  const error = vi.spyOn(console, "error").mockImplementation(() => {});
  const { partyA } = c;
  act(() => store.actions.updateContract(c.id, ({ partyA: _gone, ...rest }) => rest as Contract));
  expect(container.querySelector('[data-kind="contract"] [role="alert"]')?.textContent).toMatch(/^Không dựng được bản xem trước của văn bản này: /);
  expect(field(container, "Số hợp đồng *")).toBeTruthy();
  act(() => store.actions.updateContract(c.id, (old) => ({ ...old, partyA })));
  expect(container.querySelector('[role="alert"]')).toBeNull();
  expect(container.querySelector('[data-kind="contract"]')?.textContent).toContain("HỢP ĐỒNG");
  error.mockRestore();
});
