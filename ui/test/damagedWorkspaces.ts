// Stored workspaces as years of copies, restores and hand edits leave them: records that share an id or have none,
// settings that hold null, images without a picture, keys named like the members every object inherits. The store's
// table, the screens and the Word files are each tested over the same texts.
import { builtInPartyAProfile, builtInPartyBDirectory, defaultWorkspace, newContract, type ItemRow } from "../model";
import { dataUrl, signaturePng, stampPng } from "./documents/fixtures";

const base = defaultWorkspace();
const contract = (id: string | number | undefined, patch: Record<string, unknown> = {}) => {
  const c: Record<string, unknown> = { ...newContract("event_media", base), contractNumber: `HĐ ${id}`, ...patch };
  if (id === undefined) delete c.id;
  else c.id = id;
  return c;
};
const item = newContract("design", base).items[0] as ItemRow;
/** An image record stored without its picture member at all. */
const noPicture = Symbol("no picture");
const picture = (id: string | number, name: string, url: unknown = dataUrl(signaturePng)) => ({
  id,
  name,
  roleHint: "partyA",
  ...(url === noPicture ? {} : { dataUrl: url }),
  widthMm: 36,
  createdAt: "2025-03-01T00:00:00.000Z",
});
const firm = (id: string | number | undefined, name: string) => {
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

/**
 * A workspace whose ids are numbers, as a hand-edited or generated file holds them, with every kind of reference
 * naming them: the default profile, the contract's profile, party B's entry and a quotation's vendor, all eight image
 * slots and the images of a profile and an entry, a quotation's price and a schedule cell keyed by the id, and a
 * template's items and schedule rows.
 */
export function workspaceWithNumberIds(): Record<string, unknown> {
  const c = newContract("event_media", base);
  const [rep] = builtInPartyAProfile().representatives;
  const [staff] = builtInPartyAProfile().handoverStaff;
  const eight = {
    signatureId: 5,
    stampId: 6,
    handoverReceiverSignatureId: 5,
    departmentHeadSignatureId: 5,
    paymentAccountantSignatureId: 5,
    chiefAccountantSignatureId: 5,
  };
  const row = { id: 9, content: "Khai mạc", timeText: "8h00", location: "Hội trường", extraCells: { 3: "Ô số ba" } };
  return {
    partyAProfiles: [
      {
        ...builtInPartyAProfile(),
        id: 1,
        name: "BÊN A MÃ SỐ",
        stampId: 6,
        bankAccounts: [{ id: 2, label: "Kho bạc", accountNumber: "111", bankName: "Kho bạc" }],
        representatives: [{ ...rep, id: 3, signatureId: 5 }],
        handoverStaff: [{ ...staff, id: 4, signatureId: 5 }],
      },
    ],
    defaultPartyAId: 1,
    partyBDirectory: [{ ...firm(4, "CÔNG TY MÃ SỐ"), signatureId: 5, stampId: 6 }, firm("partyB_text", "CÔNG TY CHỮ")],
    signatures: [picture(5, "Chữ ký mã số"), { ...picture(6, "Con dấu mã số", dataUrl(stampPng)), roleHint: "stamp" }],
    legalBasisLibrary: [{ ...base.legalBasisLibrary[0], id: 21 }],
    customTemplates: [
      { id: 20, name: "Mẫu mã số", description: "", baseType: "event_media", createdAt: "", snapshot: { items: [{ ...item, id: 7 }], eventScheduleRows: [row] } },
    ],
    contracts: [
      contract(10, {
        showSignatures: true,
        legalBases: [{ id: 13, text: "Căn cứ khả năng và nhu cầu của hai bên;", enabled: true }],
        partyA: { ...c.partyA, profileId: 1, ...eight, selectedAccounts: [{ id: 2, label: "Kho bạc", accountNumber: "111", bankName: "Kho bạc" }] },
        partyB: { ...c.partyB, profileId: 4, name: "CÔNG TY MÃ SỐ", signatureId: 5, stampId: 6 },
        items: [{ ...item, id: 7, title: "Quay phim", unitPrice: 1_000_000 }],
        competitiveQuotes: [{ ...c.competitiveQuotes[0], id: 8, partyBId: 4, signatureId: 5, stampId: 6, itemUnitPrices: { 7: 1_100_000 } }],
        useEventSchedule: true,
        eventScheduleColumns: [...(c.eventScheduleColumns ?? []), { id: 3, label: "Cột mã số", widthPercent: 18 }],
        eventScheduleRows: [row],
        phases: [{ ...newContract("website", base).phases[0], id: 11, handoverLinks: [{ id: 14, label: "Link", url: "https://a.example" }] }],
        useSplitAccounts: true,
        accountSplits: [{ id: 12, accountNumber: "111", bankName: "Kho bạc", amount: 1_000_000 }],
        handoverLinks: [{ id: 14, label: "Link", url: "https://b.example" }],
        scriptRows: [{ id: 15, voice: "Lời", displayText: "Chữ" }],
        clauses: { ...c.clauses, extraArticles: [{ id: 16, title: "Điều khoản bổ sung 10", bodyHtml: "Nội dung" }] },
      }),
    ],
  };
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
  { name: "ids stored as numbers", stored: workspaceWithNumberIds() },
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
