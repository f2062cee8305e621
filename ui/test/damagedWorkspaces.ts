// Stored workspaces as years of copies, restores and hand edits leave them: records that share an id or have none,
// settings that hold null, images without a picture, keys named like the members every object inherits. The store's
// table, the screens and the Word files are each tested over the same texts.
import { builtInPartyAProfile, builtInPartyBDirectory, defaultWorkspace, newContract, type ItemRow } from "../model";
import { dataUrl, signaturePng, stampPng } from "./documents/fixtures";

const base = defaultWorkspace();
const contract = (id: string | undefined, patch: Record<string, unknown> = {}) => {
  const c: Record<string, unknown> = { ...newContract("event_media", base), contractNumber: `HĐ ${id}`, ...patch };
  if (id === undefined) delete c.id;
  else c.id = id;
  return c;
};
const item = newContract("design", base).items[0] as ItemRow;
/** An image record stored without its picture member at all. */
const noPicture = Symbol("no picture");
const picture = (id: string, name: string, url: unknown = dataUrl(signaturePng)) => ({
  id,
  name,
  roleHint: "partyA",
  ...(url === noPicture ? {} : { dataUrl: url }),
  widthMm: 36,
  createdAt: "2025-03-01T00:00:00.000Z",
});
const firm = (id: string | undefined, name: string) => {
  const f: Record<string, unknown> = { ...builtInPartyBDirectory()[0], name };
  if (id !== undefined) f.id = id;
  return f;
};

export interface DamagedWorkspace {
  name: string;
  /** The stored workspace, written as the program writes it. */
  stored: Record<string, unknown>;
}

/** A contract whose own lists repeat ids: items, phases, quotations, the schedule's columns and rows, accounts. */
export function contractWithRepeatedIds(): Record<string, unknown> {
  const c = newContract("website", base);
  const twice = <T extends object>(record: T, ...patches: Partial<T>[]) => patches.map((patch) => ({ ...record, ...patch }));
  return contract("hd_inner", {
    items: twice(item, { title: "Hạng mục một", unitPrice: 1_000_000 }, { title: "Hạng mục hai", unitPrice: 2_000_000 }),
    useMultiPhase: true,
    phases: twice(c.phases[0], { phaseTitle: "Giai đoạn một" }, { phaseTitle: "Giai đoạn hai" }),
    competitiveQuotes: twice(c.competitiveQuotes[0], { vendorName: "Nhà thầu một", itemUnitPrices: { [item.id]: 1_100_000 } }, { vendorName: "Nhà thầu hai" }),
    useEventSchedule: true,
    eventScheduleColumns: [
      { id: "content", label: "Nội dung", widthPercent: 44 },
      { id: "scol_x", label: "Cột một", widthPercent: 18 },
      { id: "scol_x", label: "Cột hai", widthPercent: 18 },
    ],
    eventScheduleRows: [
      { id: "sched_x", content: "Dòng một", timeText: "", location: "", extraCells: { scol_x: "Ô một" } },
      { id: "sched_x", content: "Dòng hai", timeText: "", location: "", extraCells: {} },
    ],
    useSplitAccounts: true,
    accountSplits: [
      { id: "split_x", accountNumber: "111", bankName: "Kho bạc", amount: 1_000_000 },
      { id: "split_x", accountNumber: "222", bankName: "Ngân hàng", amount: 2_000_000 },
    ],
    partyA: {
      ...c.partyA,
      selectedAccounts: [
        { id: "acc_x", label: "Một", accountNumber: "111", bankName: "Kho bạc" },
        { id: "acc_x", label: "Hai", accountNumber: "222", bankName: "Ngân hàng" },
      ],
    },
  });
}

export const damagedWorkspaces: DamagedWorkspace[] = [
  {
    name: "two contracts with one id, one without an id and one with an empty id",
    stored: { contracts: [contract("hd_a", { subjectName: "Một" }), contract("hd_a", { subjectName: "Hai" }), contract(undefined), contract("")] },
  },
  {
    name: "directory entries sharing an id and one without",
    stored: { partyBDirectory: [firm("partyB_x", "CÔNG TY MỘT"), firm("partyB_x", "CÔNG TY HAI"), firm(undefined, "CÔNG TY BA")] },
  },
  {
    name: "profiles, images, library entries and templates sharing ids",
    stored: {
      partyAProfiles: [{ ...builtInPartyAProfile(), id: "partyA_x", name: "BÊN A MỘT" }, { ...builtInPartyAProfile(), id: "partyA_x", name: "BÊN A HAI" }],
      defaultPartyAId: "partyA_x",
      signatures: [picture("sig_x", "Chữ ký một"), picture("sig_x", "Chữ ký hai", dataUrl(stampPng))],
      legalBasisLibrary: [{ ...base.legalBasisLibrary[0], id: "lb_x" }, { ...base.legalBasisLibrary[1], id: "lb_x" }],
      customTemplates: [
        { id: "tpl_x", name: "Mẫu một", description: "", baseType: "design", createdAt: "", snapshot: {} },
        { id: "tpl_x", name: "Mẫu hai", description: "", baseType: "design", createdAt: "", snapshot: {} },
      ],
      contracts: [contract("hd_sig", { showSignatures: true, partyA: { ...newContract("design", base).partyA, signatureId: "sig_x" } })],
    },
  },
  { name: "repeated ids inside a contract", stored: { contracts: [contractWithRepeatedIds()] } },
  {
    name: "settings that hold null (an older file that held NaN)",
    stored: {
      settings: { preset: "nd30_2020", fontSizePt: null, lineSpacing: null, marginTopMm: null, marginBottomMm: null, marginLeftMm: null, marginRightMm: null },
      contracts: [contract("hd_null")],
    },
  },
  {
    name: "images without a usable picture, named by slots",
    stored: {
      signatures: [
        picture("sig_none", "Chữ ký mất ảnh", noPicture),
        picture("sig_null", "Ảnh null", null),
        picture("sig_http", "Ảnh trên mạng", "http://example.invalid/a.png"),
        picture("sig_text", "Ảnh sai loại", `data:text/plain;base64,${Buffer.from(signaturePng).toString("base64")}`),
        picture("sig_number", "Ảnh là số", 5),
        picture("sig_good", "Chữ ký tốt"),
      ],
      contracts: [
        contract("hd_pic", {
          showSignatures: true,
          partyA: { ...newContract("design", base).partyA, signatureId: "sig_none", stampId: "sig_http", handoverReceiverSignatureId: "sig_good" },
          partyB: { ...newContract("design", base).partyB, signatureId: "sig_text", stampId: "sig_number" },
        }),
      ],
    },
  },
  {
    name: "ids and keys named like inherited members",
    stored: {
      signatures: [{ ...picture("constructor", "Chữ ký khóa"), roleHint: "__proto__" }, { ...picture("toString", "Vai trò lạ"), roleHint: "constructor" }],
      partyBDirectory: [firm("__proto__", "CÔNG TY KHÓA"), firm("hasOwnProperty", "CÔNG TY HAI")],
      contracts: [
        contract("__proto__", {
          items: [{ ...item, id: "toString", unitPrice: 1_000_000 }, { ...item, id: "__proto__", unitPrice: 2_000_000 }],
          useEventSchedule: true,
          eventScheduleColumns: [
            { id: "content", label: "Nội dung", widthPercent: 44 },
            { id: "constructor", label: "Cột khóa", widthPercent: 18 },
            { id: "hasOwnProperty", label: "Cột hai", widthPercent: 18 },
          ],
          eventScheduleRows: [{ id: "sched_1", content: "Dòng", timeText: "", location: "", extraCells: { hasOwnProperty: "Ô hai" } }],
          competitiveQuotes: [{ ...newContract("design", base).competitiveQuotes[0], itemUnitPrices: { toString: 1_500_000 } }],
          showSignatures: true,
          partyA: { ...newContract("design", base).partyA, signatureId: "constructor" },
        }),
        contract("constructor"),
      ],
    },
  },
];

/** The stored text of a case, as the program writes it. */
export function storedText(stored: Record<string, unknown>): string {
  return JSON.stringify({ schemaVersion: 2, ...stored }, null, 2);
}
