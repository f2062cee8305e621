import { defaultWorkspace, newContract, type Contract, type SignatureImage } from "../../model";
import { deepFreeze } from "../../test/freeze";
import { amountBeyondExactText, defaultTemplateName, keepFiguresExact, signatureDisplaySwitch, templatePrompt } from "./editorLogic";

const image = (id: string) => ({ id, name: id, dataUrl: "data:image/png;base64,AA==", widthMm: 30 }) as SignatureImage;

test.each([
  ["a long subject gives its first 42 characters", { subjectName: "Thiết kế bộ nhận diện thương hiệu cho chương trình lễ hội mùa thu 2025", contractType: "design" }, "Mẫu Thiết kế bộ nhận diện thương hiệu cho chươ"],
  ["a short subject is taken whole", { subjectName: "Quay phim", contractType: "tvc" }, "Mẫu Quay phim"],
  ["an empty subject gives the type's id", { subjectName: "", contractType: "website" }, "Mẫu website"],
] as const)("default template name: %s", (_, contract, name) => {
  expect(defaultTemplateName(contract)).toBe(name);
});

test("the prompt asks with the fixed texts and the default name", () => {
  expect(templatePrompt({ subjectName: "", contractType: "custom" })).toEqual({
    title: "Lưu làm mẫu hợp đồng mới",
    message:
      "Lưu lại cấu trúc hạng mục, căn cứ và điều khoản của hợp đồng này vào Thư viện mẫu để tái sử dụng nhanh cho các lần sau.",
    label: "Tên mẫu hợp đồng",
    defaultValue: "Mẫu custom",
    placeholder: "VD: Mẫu hợp đồng quay chụp họp báo",
    confirmLabel: "Lưu vào thư viện",
  });
});

describe("signature display switch", () => {
  const contract = (show: boolean, partyBSignature?: string): Contract => {
    const c = newContract("design", defaultWorkspace());
    return deepFreeze({ ...c, showSignatures: show, partyB: { ...c.partyB, signatureId: partyBSignature } });
  };

  test.each([
    ["turning on with no slot filled opens the dialog", contract(false), [image("sig_1")], true, true],
    ["turning on with a slot naming an existing image does not", contract(false, "sig_1"), [image("sig_1")], true, false],
    ["a slot naming a deleted image counts as empty", contract(false, "sig_gone"), [image("sig_1")], true, true],
    ["turning off never opens it", contract(true), [], false, false],
  ])("%s", (_, c, images, shown, openAssign) => {
    const { updater, openAssign: opens } = signatureDisplaySwitch(c, images);
    expect(updater(c).showSignatures).toBe(shown);
    expect(opens).toBe(openAssign);
  });
});

describe("a figure too large to compute exactly", () => {
  const base = (): Contract => {
    const c = newContract("design", defaultWorkspace());
    return { ...c, vatMode: "included", items: [{ ...c.items[0], id: "a", isGroupHeader: false, quantity: 2, unitPrice: 1_000_000, manualAmount: null }] };
  };
  const price = (unitPrice: number) => (c: Contract): Contract => ({ ...c, items: c.items.map((i) => ({ ...i, unitPrice })) });

  test.each<[string, (c: Contract) => Contract, boolean]>([
    ["an ordinary price is taken", price(5_000_000), false],
    ["a price whose amount passes 9.007.199.254.740.991 is refused", price(5e15), true],
    ["a change of wording is taken", (c) => ({ ...c, subjectName: "Mới" }), false],
  ])("%s", (_name, change, refusedExpected) => {
    const contract = deepFreeze(base());
    let refused = false;
    const next = keepFiguresExact(change, () => (refused = true))(contract);
    expect(refused).toBe(refusedExpected);
    expect(next === contract).toBe(refusedExpected);
    expect(amountBeyondExactText).toContain("9.007.199.254.740.991 đồng");
  });

  test("a contract stored beyond the range still takes changes, so that it can be mended", () => {
    const stored = price(9e15)(base());
    let refused = false;
    const mended = keepFiguresExact(price(1_000), () => (refused = true))(stored);
    expect(refused).toBe(false);
    expect(mended.items[0].unitPrice).toBe(1_000);
  });
});
