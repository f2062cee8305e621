import { defaultWorkspace, newContract } from "./factory";
import { countAssignedSignatures, signatureSlots } from "./signatureSlots";
import type { Contract, SignatureImage } from "./types";

const image = (id: string): SignatureImage => ({ id, name: id, roleHint: "stamp", dataUrl: "data:image/png;base64,", widthMm: 36, createdAt: "2025-01-01T00:00:00.000Z" });
const slot = (key: string) => signatureSlots.find((s) => s.key === key)!;
const fresh = (): Contract => newContract("design", defaultWorkspace());

/** The eight slot fields of a contract, by slot key. */
const fields = (c: Contract) => ({
  partyASig: c.partyA.signatureId,
  partyAStamp: c.partyA.stampId,
  partyBSig: c.partyB.signatureId,
  partyBStamp: c.partyB.stampId,
  staffSig: c.partyA.handoverReceiverSignatureId,
  deptHeadSig: c.partyA.departmentHeadSignatureId,
  payAccSig: c.partyA.paymentAccountantSignatureId,
  chiefAccSig: c.partyA.chiefAccountantSignatureId,
});

describe("signatureSlots", () => {
  it("lists the eight slots in the dialog's order with their roles", () => {
    expect(signatureSlots.map((s) => [s.key, s.roleHint])).toEqual([
      ["partyASig", "partyA"],
      ["partyAStamp", "stamp"],
      ["partyBSig", "partyB"],
      ["partyBStamp", "stamp"],
      ["staffSig", "staff"],
      ["deptHeadSig", "leader"],
      ["payAccSig", "accountant"],
      ["chiefAccSig", "accountant"],
    ]);
    expect(slot("staffSig").label).toBe("Chữ ký Chuyên viên (Người nhận BG / Người đề nghị / Người trình)");
    expect(slot("partyBStamp").hint).toBe("Đóng trùm 1/3 chữ ký Bên B trên bộ hồ sơ & Báo giá");
  });

  it.each(signatureSlots.map((s) => [s.key]))("%s sets and reads only its own field", (key) => {
    const c = fresh();
    const before = fields(c);
    const set = slot(key).apply(c, "sig_1");
    expect(fields(set)).toEqual({ ...before, [key]: "sig_1" });
    expect(slot(key).getValue(set)).toBe("sig_1");
    expect(fields(c)).toEqual(before); // the original is untouched
    const others = signatureSlots.filter((s) => s.key !== key);
    expect(others.map((s) => s.getValue(set))).toEqual(others.map((s) => s.getValue(c)));
  });

  it.each([[undefined], [null], [""]])("removes the field when applied with %j", (none) => {
    let c = fresh();
    for (const s of signatureSlots) c = s.apply(c, `sig_${s.key}`);
    const cleared = slot("partyBStamp").apply(c, none);
    expect(cleared.partyB).not.toHaveProperty("stampId");
    expect(JSON.stringify(cleared)).not.toContain('"stampId":""');
    expect(slot("partyBStamp").getValue(cleared)).toBeUndefined();
    expect(signatureSlots.filter((s) => s.getValue(cleared) !== undefined)).toHaveLength(7);
  });
});

describe("countAssignedSignatures", () => {
  const images = [image("sig_a"), image("sig_b")];

  it.each<[string, Record<string, string>, number]>([
    ["no slot set", {}, 0],
    ["Party A signature and Party B stamp", { partyASig: "sig_a", partyBStamp: "sig_b" }, 2],
    ["one image in both stamp slots", { partyAStamp: "sig_b", partyBStamp: "sig_b" }, 2],
    ["a deleted image", { partyASig: "sig_gone", chiefAccSig: "sig_a" }, 1],
    ["all eight slots", Object.fromEntries(signatureSlots.map((s) => [s.key, "sig_a"])), 8],
  ])("counts %s", (_, assigned, expected) => {
    let c = fresh();
    for (const [key, id] of Object.entries(assigned)) c = slot(key).apply(c, id);
    expect(countAssignedSignatures(c, images)).toBe(expected);
  });

  it("drops when an image is deleted, and ignores stored empty ids", () => {
    let c = slot("partyASig").apply(fresh(), "sig_a");
    c = slot("deptHeadSig").apply(c, "sig_a");
    expect(countAssignedSignatures(c, images)).toBe(2);
    expect(countAssignedSignatures(c, [image("sig_b")])).toBe(0);
    const withEmpty = { ...c, partyB: { ...c.partyB, signatureId: "" } };
    expect(countAssignedSignatures(withEmpty, [...images, image("")])).toBe(2);
  });
});
