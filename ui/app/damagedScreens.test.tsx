// @vitest-environment jsdom
// Damaged stored workspaces × screens: every page, each contract in the editor and the signature assignment dialog
// draw without falling back to the error boundary, and show every record.
import { act } from "react";
import { ScreenBoundary } from "../components/ScreenBoundary";
import { SignatureAssignDialog } from "../features/editor/dialogs/SignatureAssignDialog";
import { useActions, useStore } from "../store/react";
import type { ActiveSection } from "../store/state";
import { damagedWorkspaces } from "../test/damagedWorkspaces";
import { button, click, field, stubLayout, typeInto } from "../test/dom";
import { pageOverStored } from "../test/storedPage";
import { SectionSwitch } from "./SectionSwitch";

stubLayout();

/** The assignment dialog over the contract open in the editor, as the editor opens it. */
function AssignDialog() {
  const contract = useStore((s) => s.workspace.contracts.find((c) => c.id === s.activeContractId));
  const { updateContract } = useActions();
  if (!contract) return null;
  return (
    <ScreenBoundary overlay>
      <div data-testid="assign-dialog">
        <SignatureAssignDialog contract={contract} onChange={(change) => updateContract(contract.id, change)} onClose={() => {}} />
      </div>
    </ScreenBoundary>
  );
}

const settle = () =>
  act(async () => {
    for (let n = 0; n < 4; n++) await new Promise((r) => setTimeout(r, 20));
  });

const sections: ActiveSection[] = ["dashboard", "parties", "templates", "signatures", "settings"];

async function open(stored: Record<string, unknown>) {
  const failures: string[] = [];
  vi.spyOn(console, "error").mockImplementation((...args: unknown[]) => void failures.push(args.map(String).join(" ")));
  const page = await pageOverStored(
    { schemaVersion: 2, ...stored },
    <>
      <SectionSwitch />
      <AssignDialog />
    </>,
  );
  return { ...page, failures };
}

afterEach(() => vi.restoreAllMocks());

describe.each(damagedWorkspaces.map((c) => [c.name, c] as const))("%s", (_name, damaged) => {
  it("every page, every contract in the editor and the assignment dialog draw", async () => {
    const { container, store, close, failures } = await open(damaged.stored);
    const failed = () => container.querySelector("[data-testid=screen-error]")?.textContent ?? null;
    try {
      for (const section of sections) {
        act(() => store.actions.setActiveSection(section));
        await settle();
        expect(failed(), section).toBeNull();
      }
      act(() => store.actions.setActiveSection("dashboard"));
      await settle();
      expect(container.querySelectorAll("[data-testid=contract-row]")).toHaveLength(store.getState().workspace.contracts.length);
      for (const contract of store.getState().workspace.contracts) {
        act(() => store.actions.openContract(contract.id));
        for (const step of ["general", "items", "handover"]) {
          act(() => store.actions.setTabStep(contract.id, step));
          await settle();
          expect(failed(), `${contract.id} ${step}`).toBeNull();
        }
        expect(container.querySelector("[data-testid=assign-dialog]")).not.toBeNull();
      }
      expect(failures.filter((f) => /Screen failed|TypeError|not valid as a React child/.test(f))).toEqual([]);
    } finally {
      close();
    }
  });
});

describe("images without a usable picture", () => {
  const damaged = damagedWorkspaces.find((c) => c.name.startsWith("images without"))!;

  it("show on the library page as empty pictures with their names, and each can be deleted alone", async () => {
    const { container, store, close } = await open(damaged.stored);
    try {
      act(() => store.actions.setActiveSection("signatures"));
      await settle();
      const cards = () => [...container.querySelectorAll("[data-testid=signature-card]")];
      const names = store.getState().workspace.signatures.map((s) => s.name);
      expect(cards().map((card) => card.textContent?.includes(names[cards().indexOf(card)]))).toEqual(names.map(() => true));
      // Only the image with a picture draws one.
      expect(cards().map((card) => card.querySelector("img") !== null)).toEqual(names.map((name) => name === "Chữ ký tốt"));
      const lost = cards().findIndex((card) => card.textContent?.includes("Chữ ký mất ảnh"));
      act(() => (cards()[lost].querySelector('button[title="Xóa"]') as HTMLButtonElement).click());
      expect(store.getState().workspace.signatures.map((s) => s.name)).toEqual(names.filter((n) => n !== "Chữ ký mất ảnh"));
      expect(container.querySelector("[data-testid=screen-error]")).toBeNull();
    } finally {
      close();
    }
  });

  it("a slot naming one is an empty slot in the assignment dialog, which offers only pictures and remembers no other", async () => {
    const { container, store, close } = await open(damaged.stored);
    try {
      act(() => store.actions.openContract("hd_pic"));
      await settle();
      const slot = (key: string) => container.querySelector(`[data-testid=slot-${key}]`)!;
      for (const key of ["partyASig", "partyAStamp", "partyBSig", "partyBStamp"]) {
        expect(slot(key).textContent, key).toContain("Chưa chọn ảnh");
        expect(slot(key).textContent, key).not.toContain("Đã gắn");
        expect(slot(key).querySelector("img"), key).toBeNull();
      }
      expect(slot("staffSig").querySelector("img")).not.toBeNull();
      const select = slot("partyASig").querySelector("select")!;
      expect([...select.options].map((o) => o.textContent)).toEqual(["-- Không gắn --", "Chữ ký tốt (36mm)"]);
      typeInto(select, "sig_good");
      expect(store.getState().activeContract!.partyA.signatureId).toBe("sig_good");
      expect(select.value).toBe("sig_good");

      // Remembered: the signature shown; the stamp slot names an image without a picture, so the profile keeps its own.
      const profileBefore = store.getState().workspace.partyAProfiles[0];
      click(button(container, "Áp dụng & Đóng"));
      const profile = store.getState().workspace.partyAProfiles.find((p) => p.id === profileBefore.id)!;
      expect(profile.representatives[0].signatureId).toBe("sig_good");
      expect(profile.stampId).toBe(profileBefore.stampId);
      const unusable = new Set(store.getState().workspace.signatures.filter((s) => s.id !== "sig_good").map((s) => s.id));
      expect(JSON.stringify(profile)).not.toMatch(new RegExp([...unusable].join("|")));
    } finally {
      close();
    }
  });

  it("the parties step and the library's quick attach offer only images with a picture", async () => {
    const { container, store, close } = await open(damaged.stored);
    try {
      act(() => store.actions.openContract("hd_pic"));
      act(() => store.actions.setTabStep("hd_pic", "parties"));
      await settle();
      const partyASignature = field<HTMLSelectElement>(container, "Chữ ký Đại diện Bên A");
      expect([...partyASignature.options].map((o) => o.textContent)).toEqual(["-- Không gắn --", "Chữ ký tốt"]);
      // The slot names an image without a picture: it shows, as it prints, no image.
      expect(partyASignature.value).toBe("");
      expect(field<HTMLSelectElement>(container, "Chữ ký Người nhận BG").value).toBe("sig_good");

      act(() => store.actions.setActiveSection("signatures"));
      await settle();
      const cards = [...container.querySelectorAll("[data-testid=signature-card]")];
      const attachable = cards.filter((card) => card.querySelector('select[aria-label="Gắn nhanh vào hồ sơ đang mở"]'));
      expect(attachable.map((card) => card.querySelector("img")?.getAttribute("alt"))).toEqual(["Chữ ký tốt"]);
    } finally {
      close();
    }
  });

  it("the registers offer only images with a picture, and show a stored one without a picture as none", async () => {
    const { container, store, close } = await open(damaged.stored);
    try {
      const profile = store.getState().workspace.partyAProfiles[0];
      const person = { ...profile.representatives[0], signatureId: "sig_none" };
      act(() => store.actions.upsertPartyA({ ...profile, stampId: "sig_http", representatives: [person, ...profile.representatives.slice(1)] }));
      act(() => store.actions.setActiveSection("parties"));
      await settle();
      const choices = (select: HTMLSelectElement) => [...select.options].map((o) => o.textContent);
      const stamp = field<HTMLSelectElement>(container, "Con dấu đơn vị Bên A (từ Kho chữ ký)");
      expect(choices(stamp)).toEqual(["-- Không gắn con dấu --", "Chữ ký tốt"]);
      expect(stamp.value).toBe("");
      const signature = container.querySelector<HTMLSelectElement>('[data-testid=profile-form] select[aria-label="Chữ ký"]')!;
      expect(choices(signature)).toEqual(["-- Chữ ký --", "Chữ ký tốt"]);
      expect(signature.value).toBe("");

      const entry = store.getState().workspace.partyBDirectory[0];
      act(() => store.actions.upsertPartyB({ ...entry, signatureId: "sig_text" }));
      click(container.querySelector<HTMLButtonElement>("[data-tab=partyB]")!);
      await settle();
      const entrySignature = field<HTMLSelectElement>(container, "Chữ ký mặc định (từ Kho chữ ký)");
      expect(choices(entrySignature)).toEqual(["-- Không gắn --", "Chữ ký tốt"]);
      expect(entrySignature.value).toBe("");
      typeInto(entrySignature, "sig_good");
      expect(store.getState().workspace.partyBDirectory.find((e) => e.id === entry.id)!.signatureId).toBe("sig_good");
    } finally {
      close();
    }
  });
});
