// @vitest-environment jsdom
// The parties step against the real store: what is offered from the workspace, the quick picks, the toggles and
// saving Party B into the directory.
import { act } from "react";
import type { Root } from "react-dom/client";
import type { Contract } from "../../../model";
import type { AppState } from "../../../store/state";
import { createAppStore, type AppStore } from "../../../store/appStore";
import { StoreProvider, useStore } from "../../../store/react";
import { bodyRoot, button, click, field, typeInto } from "../../../test/dom";
import { fakeHost } from "../../../test/fakeHost";
import { PartiesStep } from "./PartiesStep";

let store: AppStore;
let root: Root;
let container: HTMLElement;
let unmount: () => void;
let contractId: string;

/** The step on the store's contract, every change going through `updateContract` as the editor page does. */
function Screen() {
  const contract = useStore((s) => s.workspace.contracts.find((c) => c.id === contractId)!);
  return <PartiesStep contract={contract} onChange={(updater) => store.actions.updateContract(contractId, updater)} />;
}

/**
 * The store as the screen sees it, with the state passed through `view` (the store itself keeps at least one client
 * profile, so a workspace without any is only shown).
 */
function viewed(real: AppStore, view: (state: AppState) => AppState): AppStore {
  const seen = new WeakMap<AppState, AppState>();
  const getState = () => {
    const state = real.getState();
    if (!seen.has(state)) seen.set(state, view(state));
    return seen.get(state)!;
  };
  return { ...real, getState };
}

async function mount(prepare?: (s: AppStore) => void, view?: (state: AppState) => AppState) {
  store = createAppStore(fakeHost().host);
  await store.start();
  act(() => {
    prepare?.(store);
    contractId = store.actions.createContract("design").id;
  });
  ({ container, root, unmount } = bodyRoot());
  act(() =>
    root.render(
      <StoreProvider store={view ? viewed(store, view) : store}>
        <Screen />
      </StoreProvider>,
    ),
  );
}

afterEach(() => {
  unmount();
  store.dispose();
});

const contract = (): Contract => store.getState().workspace.contracts.find((c) => c.id === contractId)!;
const directory = () => store.getState().workspace.partyBDirectory;
const toasts = () => store.getState().toasts.map((t) => [t.tone, t.message]);
const partyA = () => container.querySelector<HTMLElement>('[data-testid="partyA-section"]')!;
const partyB = () => container.querySelector<HTMLElement>('[data-testid="partyB-section"]')!;
const select = (name: string) => container.querySelector<HTMLSelectElement>(`select[aria-label="${name}"]`);

test("without client profiles there is no profile choice and no quick pick, and Party A can still be typed", async () => {
  await mount(undefined, (state) => ({ ...state, workspace: { ...state.workspace, partyAProfiles: [] } }));
  // No account toggles either; the lines of the accounts the contract already holds stay.
  expect([...partyA().querySelectorAll("button")].filter((b) => /^[✓+] /.test(b.textContent ?? ""))).toEqual([]);
  expect(partyA().querySelectorAll('[data-testid="account-line"]')).toHaveLength(contract().partyA.selectedAccounts.length);
  for (const name of ["Hồ sơ Bên A", "Chọn nhanh Lãnh đạo ký...", "Chọn chuyên viên..."]) expect(select(name)).toBeNull();
  typeInto(field(partyA(), "Tên Chủ đầu tư"), "TRUNG TÂM GÕ TAY");
  expect(contract().partyA.name).toBe("TRUNG TÂM GÕ TAY");
});

test("the quick picks write the chosen person and show their prompt again", async () => {
  await mount();
  const profile = store.getState().workspace.partyAProfiles[0];
  const deputy = profile.representatives[1];
  const signer = select("Chọn nhanh Lãnh đạo ký...")!;
  expect([...signer.options].map((o) => o.text)).toEqual([
    "Chọn nhanh Lãnh đạo ký...",
    ...profile.representatives.map((r) => `${r.salutation} ${r.fullName} (${r.title})`),
  ]);
  typeInto(signer, deputy.id);
  expect(contract().partyA).toMatchObject({ representativeName: deputy.fullName, useAuthorization: true });
  expect(signer.value).toBe("");
  // The authorisation line's field shows once the pick switched it on.
  expect(partyA().querySelector<HTMLInputElement>('input[aria-label="Giấy ủy quyền Bên A"]')!.value).toBe(deputy.authorizationText);

  const staff = select("Chọn chuyên viên...")!;
  typeInto(staff, profile.handoverStaff[0].id);
  expect(contract().paymentProposal.requesterName).toBe(profile.handoverStaff[0].fullName);
  expect(staff.value).toBe("");
});

test("account toggles read tick or plus and switch the account in and out", async () => {
  await mount();
  const [first, second] = store.getState().workspace.partyAProfiles[0].bankAccounts;
  const toggle = (n: string) => [...partyA().querySelectorAll("button")].find((b) => b.textContent?.includes(n))!;
  expect(toggle(first.accountNumber).textContent).toBe(`✓ ${first.accountNumber} (${first.label || first.bankName})`);
  expect(toggle(second.accountNumber).textContent?.startsWith("+ ")).toBe(true);
  click(toggle(second.accountNumber));
  expect(contract().partyA.selectedAccounts.map((a) => a.accountNumber)).toEqual([first.accountNumber, second.accountNumber]);
  expect(partyA().querySelectorAll('[data-testid="account-line"]')).toHaveLength(2);
  click(toggle(first.accountNumber));
  expect(contract().partyA.selectedAccounts.map((a) => a.accountNumber)).toEqual([second.accountNumber]);
  click(button(partyA(), "Thêm dòng TK"));
  expect(contract().partyA.selectedAccounts[1]).toMatchObject({ label: "Tài khoản", accountNumber: "" });
});

test("an account selected again after its line was edited gives a second line that edits and deletes on its own", async () => {
  await mount();
  const [first] = store.getState().workspace.partyAProfiles[0].bankAccounts;
  const lines = () => [...partyA().querySelectorAll<HTMLElement>('[data-testid="account-line"]')];
  const number = (line: HTMLElement) => line.querySelector<HTMLInputElement>("input")!;
  const toggle = () => [...partyA().querySelectorAll("button")].find((b) => b.textContent?.includes(first.accountNumber))!;
  expect(lines()).toHaveLength(1);
  typeInto(number(lines()[0]), "0000");
  click(toggle());
  expect(contract().partyA.selectedAccounts.map((a) => a.accountNumber)).toEqual(["0000", first.accountNumber]);
  typeInto(number(lines()[1]), "1111");
  expect(contract().partyA.selectedAccounts.map((a) => a.accountNumber)).toEqual(["0000", "1111"]);
  expect(lines().map((line) => number(line).value)).toEqual(["0000", "1111"]);
  click(lines()[0].querySelector('button[aria-label="Xóa tài khoản"]'));
  expect(contract().partyA.selectedAccounts.map((a) => a.accountNumber)).toEqual(["1111"]);
  expect(lines()).toHaveLength(1);
});

test("Lưu danh bạ: a warning without a name; a typed Party B goes first into the directory, a second save updates it", async () => {
  await mount();
  const before = directory();
  click(button(partyB(), "Lưu danh bạ"));
  expect(toasts().at(-1)).toEqual(["warning", "Vui lòng nhập Tên nhà thầu trước khi lưu danh bạ."]);
  expect(directory()).toBe(before);

  typeInto(field(partyB(), "Tên nhà thầu *"), "CÔNG TY TNHH MỚI");
  expect(contract().partyB.beneficiaryName).toBe("CÔNG TY TNHH MỚI");
  click(button(partyB(), "Lưu danh bạ"));
  const saved = directory()[0];
  expect([saved.name, directory().length]).toEqual(["CÔNG TY TNHH MỚI", before.length + 1]);
  expect(contract().partyB.profileId).toBe(saved.id);
  expect(select("Danh bạ Bên B")!.value).toBe(saved.id);
  expect(select("Danh bạ Bên B")!.options[0].text).toBe(`-- Chọn từ Danh bạ (${before.length + 1}) --`);
  expect(toasts().at(-1)).toEqual(["success", 'Đã lưu "CÔNG TY TNHH MỚI" vào Danh bạ Bên B.']);

  typeInto(field(partyB(), "Điện thoại (tùy chọn)"), "0909");
  click(button(partyB(), "Lưu danh bạ"));
  expect(directory().length).toBe(before.length + 1);
  expect(directory()[0]).toMatchObject({ id: saved.id, phone: "0909" });
});

test("a directory entry chosen and saved again stays in its place with its notes", async () => {
  await mount();
  const entry = directory()[3];
  typeInto(select("Danh bạ Bên B")!, entry.id);
  expect(contract().partyB).toMatchObject({ profileId: entry.id, name: entry.name });
  typeInto(field(partyB(), "Người đại diện"), "Người mới");
  click(button(partyB(), "Lưu danh bạ"));
  expect(directory()[3]).toEqual({ ...entry, representativeName: "Người mới" });
});

test("the image choices offer every signature image by name and write or remove the slot", async () => {
  await mount((s) => {
    for (const [id, name] of [["sig_old", "Cũ"], ["sig_new", "Mới"]])
      s.actions.upsertSignature({ id, name, roleHint: "stamp", dataUrl: "data:image/png;base64,AA==", widthMm: 30, createdAt: 1 } as never);
  });
  const stamp = field<HTMLSelectElement>(partyB(), "Con dấu Bên B");
  expect([...stamp.options].map((o) => o.text)).toEqual(["-- Không gắn --", "Mới", "Cũ"]);
  typeInto(stamp, "sig_old");
  expect(contract().partyB.stampId).toBe("sig_old");
  typeInto(stamp, "");
  expect("stampId" in contract().partyB).toBe(false);
  expect(contract().showSignatures).toBe(false);
});
