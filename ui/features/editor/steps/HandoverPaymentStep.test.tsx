// @vitest-environment jsdom
// The handover and payment step as a clerk uses it: what the cards, lists and defaulted fields show after each edit.
import { act, useState } from "react";
import type { Root } from "react-dom/client";
import { defaultOpinionSections, type Contract } from "../../../model";
import { createAppStore, type AppStore } from "../../../store/appStore";
import { StoreProvider } from "../../../store/react";
import { bodyRoot, button, click, field, stubLayout, typeInto } from "../../../test/dom";
import { fakeHost } from "../../../test/fakeHost";
import type { ChangeAction, ContractUpdater } from "../stepScreen";
import { HandoverPaymentStep } from "./HandoverPaymentStep";

stubLayout();

let store: AppStore;
let root: Root;
let container: HTMLElement;
let unmount: () => void;
let current: Contract;
/** What each change was handed with: the editor's route tells an action's notices from them. */
let handedActions: (ChangeAction | undefined)[];

function Holder({ start }: { start: Contract }) {
  const [contract, setContract] = useState(start);
  current = contract;
  return (
    <HandoverPaymentStep
      contract={contract}
      onChange={(updater: ContractUpdater, action?: ChangeAction) => {
        handedActions.push(action);
        setContract(updater);
      }}
    />
  );
}

beforeEach(async () => {
  store = createAppStore(fakeHost().host);
  await store.start();
  handedActions = [];
  ({ container, root, unmount } = bodyRoot());
});

afterEach(() => {
  unmount();
  store.dispose();
});

function show(patch: (c: Contract) => Contract = (c) => c): void {
  let made!: Contract;
  act(() => void (made = store.actions.createContract("design")));
  act(() =>
    root.render(
      <StoreProvider store={store}>
        <Holder start={patch(made)} />
      </StoreProvider>,
    ),
  );
}

const cards = () => [...container.querySelectorAll<HTMLElement>('[data-testid="quote-card"]')];
const opinionInputs = () => [...container.querySelectorAll<HTMLInputElement>('[data-testid="opinion-section"] input')];

test("deleting the first of two quotations leaves the second as card 1, keeping its label, suggesting at 5 %, not deletable", () => {
  show();
  expect(cards()).toHaveLength(2);
  expect(container.textContent).toContain("2. BÁO GIÁ CẠNH TRANH (2 đơn vị đối chiếu)");
  const second = current.competitiveQuotes[1];
  click(button(cards()[0], "Xóa đơn vị"));
  expect(current.competitiveQuotes.map((q) => [q.id, q.label])).toEqual([[second.id, "Báo giá cạnh tranh 2"]]);
  const [card] = cards();
  expect(card.textContent).toContain("Báo giá cạnh tranh #1");
  expect(() => button(card, "Xóa đơn vị")).toThrow();
  const toastsBefore = store.getState().toasts.length;
  click(button(card, "Gợi ý +5%"));
  // The success is the route's to tell, once the prices are stored.
  expect(handedActions.at(-1)).toEqual({ done: "Đã tự động gợi ý đơn giá cao hơn +5% và làm tròn đẹp." });
  expect(store.getState().toasts).toHaveLength(toastsBefore);
  const priced = current.items.filter((i) => i.isGroupHeader !== true);
  expect(Object.keys(current.competitiveQuotes[0].itemUnitPrices)).toEqual(priced.map((i) => i.id));
});

test("choosing a directory entry fills the card; an entry deleted since shows the empty choice and keeps the copy", () => {
  show();
  const entry = store.getState().workspace.partyBDirectory[0];
  const select = cards()[0].querySelector<HTMLSelectElement>('select[aria-label="Chọn từ Danh bạ"]')!;
  typeInto(select, entry.id);
  expect(select.value).toBe(entry.id);
  expect((cards()[0].querySelector('input[aria-label="Tên Công ty báo giá cạnh tranh"]') as HTMLInputElement).value).toBe(entry.name);
  act(() => store.actions.deletePartyB(entry.id));
  expect(select.value).toBe("");
  expect(current.competitiveQuotes[0].vendorName).toBe(entry.name);
});

test("opinion headings: three defaults while absent; deleting them all stores an empty list and shows none", () => {
  show((c) => {
    const { opinionSections: _dropped, ...proposal } = c.paymentProposal;
    return { ...c, paymentProposal: proposal };
  });
  expect(opinionInputs().map((i) => i.value)).toEqual(defaultOpinionSections());
  while (opinionInputs().length > 0) click(button(container.querySelector('[data-testid="opinion-section"]')!, "Xóa mục ý kiến"));
  expect(current.paymentProposal.opinionSections).toEqual([]);
  click(button(container, "+ Thêm mục ý kiến"));
  expect(opinionInputs().map((i) => i.value)).toEqual(["Ý KIẾN CỦA ..."]);
});

test("defaulted proposal texts: shown while absent, stored when edited, an emptied text stays empty", () => {
  show((c) => {
    const { closingText: _c, timeLabel: _t, governingAgency: _g, ...proposal } = c.paymentProposal;
    return { ...c, partyA: { ...c.partyA, governingAgency: "SỞ KẾ HOẠCH" }, paymentProposal: proposal as Contract["paymentProposal"] };
  });
  const closing = field(container, "Câu kết kính trình");
  expect(closing.value).toBe("Kính trình Lãnh đạo xem xét, cho ý kiến chỉ đạo./.");
  expect(field(container, "Nhãn dòng thời gian").value).toBe("Thời gian thực hiện");
  expect(field(container, "Cơ quan chủ quản (góc trên trái)").value).toBe("SỞ KẾ HOẠCH");
  expect(current.paymentProposal).not.toHaveProperty("closingText");
  typeInto(closing, "");
  expect(current.paymentProposal.closingText).toBe("");
  expect(closing.value).toBe("");
  expect(current.paymentProposal).not.toHaveProperty("timeLabel");
});

test("requester, department and department head are typed once and kept in both papers; links add, edit and delete", () => {
  show((c) => ({ ...c, handoverLinks: [] }));
  for (const [label, value] of [
    ["Họ tên người đề nghị thanh toán", "Vũ Minh Tâm"],
    ["Phòng / Bộ phận", "Phòng Kế toán"],
    ["Lãnh đạo phòng", "Hà Thu Trang"],
  ]) typeInto(field(container, label), value);
  const { paymentAdvance: a, paymentProposal: p } = current;
  expect([a.requesterName, a.department, a.departmentHeadName]).toEqual(["Vũ Minh Tâm", "Phòng Kế toán", "Hà Thu Trang"]);
  expect([p.requesterName, p.departmentName, p.departmentHeadName]).toEqual(["Vũ Minh Tâm", "Phòng Kế toán", "Hà Thu Trang"]);

  click(button(container, "+ Thêm link"));
  click(button(container, "+ Thêm link"));
  const urls = () => [...container.querySelectorAll<HTMLInputElement>('[data-testid="handover-link"] input[aria-label="Địa chỉ link"]')];
  typeInto(urls()[1], "https://example.com/tvc");
  click(button(container.querySelector('[data-testid="handover-link"]')!, "Xóa link"));
  expect(current.handoverLinks.map((l) => [l.label, l.url])).toEqual([["Link sản phẩm", "https://example.com/tvc"]]);
  expect(current.handoverLinks[0].id).toMatch(/^lnk_/);
});

test("a stored contract without its lists shows the step and adds a link and a quotation", () => {
  show((c) => {
    const lacking: Partial<Contract> = { ...c };
    for (const key of ["items", "handoverLinks", "competitiveQuotes", "phases", "accountSplits"] as const) delete lacking[key];
    return lacking as Contract;
  });
  expect(cards()).toHaveLength(0);
  click(button(container, "+ Thêm link"));
  click(button(container, "Thêm đơn vị"));
  expect(current.handoverLinks).toHaveLength(1);
  expect(cards()).toHaveLength(1);
});
