// Contracts and images for the document tests, the LibreOffice check and the benchmark. Dates come from the clock:
// tests fix it before calling these.
import { crc32, deflateSync } from "node:zlib";
import { quoteTotals } from "../../calc";
import {
  builtInPartyBDirectory,
  type AppSettings,
  defaultWorkspace,
  newContract,
  type CatalogueContractType,
  type Contract,
  type LineItem,
  type SignatureImage,
  type Workspace,
} from "../../model";
import type { ExportOptions } from "../../documents/blocks";
import type { Block } from "../../documents/tree";
import { buildDocChildren } from "../../documents/export";
import { createDocKit } from "../../documents/kit";
import { buildQuoteDoc, vendorFromQuote } from "../../documents/papers";

export const catalogueTypes: readonly CatalogueContractType[] = [
  "design",
  "production",
  "tvc",
  "visual_video",
  "event_media",
  "website",
];

/** A real PNG file of the given size; paint(x, y) gives the RGBA of a pixel. */
export function makePng(width: number, height: number, paint: (x: number, y: number) => [number, number, number, number]): Uint8Array {
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y++) {
    const row = y * (width * 4 + 1);
    for (let x = 0; x < width; x++) raw.set(paint(x, y), row + 1 + x * 4);
  }
  const chunk = (type: string, data: Buffer) => {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const out = Buffer.alloc(body.length + 8);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc32(body), body.length + 4);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return new Uint8Array(
    Buffer.concat([
      Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
      chunk("IHDR", header),
      chunk("IDAT", deflateSync(raw)),
      chunk("IEND", Buffer.alloc(0)),
    ]),
  );
}

export function dataUrl(bytes: Uint8Array, label = "png"): string {
  return `data:image/${label};base64,${Buffer.from(bytes).toString("base64")}`;
}

/** A blue signature stroke on a transparent ground, 300 × 120. */
export const signaturePng = makePng(300, 120, (x, y) =>
  Math.abs(y - (60 + 40 * Math.sin(x / 30))) < 4 ? [20, 40, 160, 255] : [0, 0, 0, 0],
);

/** A red ring, 200 × 200. */
export const stampPng = makePng(200, 200, (x, y) => {
  const d = Math.hypot(x - 100, y - 100);
  return d > 80 && d < 96 ? [200, 20, 20, 230] : [0, 0, 0, 0];
});

/** A grey design picture with a dark frame, 800 × 500. */
export const designPng = makePng(800, 500, (x, y) =>
  x < 10 || y < 10 || x >= 790 || y >= 490 ? [40, 40, 40, 255] : [180, 200, 220, 255],
);

function signature(id: string, bytes: Uint8Array, widthMm: number): SignatureImage {
  return { id, name: id, roleHint: "partyA", dataUrl: dataUrl(bytes), widthMm, createdAt: "2025-03-01T00:00:00.000Z" };
}

export const fixtureSignatures: SignatureImage[] = [
  signature("sig_a", signaturePng, 36),
  signature("stamp_a", stampPng, 34),
  signature("sig_b", signaturePng, 36),
  signature("stamp_b", stampPng, 34),
  signature("sig_staff", signaturePng, 36),
  signature("sig_head", signaturePng, 36),
];

export function workspace(): Workspace {
  return defaultWorkspace();
}

/** A new contract of each catalogue type, as the factory makes it. */
export function factoryContract(type: CatalogueContractType | "custom"): Contract {
  return newContract(type, workspace());
}

function items(rows: number): LineItem[] {
  const out: LineItem[] = [];
  for (let i = 0; i < rows; i++) {
    if (i % 10 === 0) {
      out.push({
        id: `grp${i}`,
        isGroupHeader: true,
        groupRoman: "",
        title: `NHÓM HẠNG MỤC ${i / 10 + 1}`,
        specs: "",
        unit: "",
        quantity: 0,
        unitPrice: 0,
      });
    }
    out.push({
      id: `item${i}`,
      title: `Hạng mục số ${i + 1}`,
      specs: i % 3 === 0 ? "- Quy cách: <b>khổ A3</b>\n- Chất liệu: giấy <i>couché</i> 250gsm" : "",
      unit: "Cái",
      quantity: 10 + i,
      unitPrice: 150_000 + i * 10_000,
      note: i === 1 ? "Giao tận nơi" : "",
      manualAmount: null,
      hideQuantityPrice: i === 2,
    });
  }
  return out;
}

/** A new contract of the type, as the factory makes it, holding `count` items made from its own first ones. */
export function typicalContract(type: CatalogueContractType, count: number): Contract {
  const c = factoryContract(type);
  const own = c.items.filter((item) => !item.isGroupHeader);
  return { ...c, items: Array.from({ length: count }, (_, i) => ({ ...own[i % own.length], id: `item${i + 1}` })) };
}

/**
 * Every optional part of a set switched on: groups, VAT 8 % added, two account splits, two phases, an event
 * schedule with an added column, two priced competitive quotations, a script annex, a design image, extra
 * articles and an image in every signature slot.
 */
export function fullContract(itemRows = 6): Contract {
  const base = newContract("visual_video", workspace());
  const website = newContract("website", workspace());
  const vendor = builtInPartyBDirectory()[0];
  const lineItems = items(itemRows);
  const priced = lineItems.filter((i) => !i.isGroupHeader);
  const c: Contract = {
    ...base,
    contractNumber: "15/2025/HĐKT",
    acceptanceNumber: "15/2025/BBNT",
    liquidationNumber: "15/2025/TL",
    subjectName: "Thiết kế bộ nhận diện Lễ hội Hoa Sữa 2025",
    partyB: {
      ...base.partyB,
      profileId: vendor.id,
      name: vendor.name,
      shortName: vendor.shortName,
      address: vendor.address,
      taxCode: vendor.taxCode,
      phone: "0912 345 678",
      salutation: vendor.salutation,
      representativeName: vendor.representativeName,
      representativeTitle: vendor.representativeTitle,
      useAuthorization: true,
      authorizationText: "Theo giấy ủy quyền số 07/2025/UQ ngày 02/01/2025",
      beneficiaryName: vendor.beneficiaryName,
      bankAccount: vendor.bankAccount || "0123456789",
      bankName: vendor.bankName || "Ngân hàng TMCP Phương Nam",
      signatureId: "sig_b",
      stampId: "stamp_b",
    },
    partyA: {
      ...base.partyA,
      signatureId: "sig_a",
      stampId: "stamp_a",
      handoverReceiverSignatureId: "sig_staff",
      departmentHeadSignatureId: "sig_head",
      paymentAccountantSignatureId: "sig_head",
      chiefAccountantSignatureId: "sig_head",
    },
    items: lineItems,
    itemColumns: { ...base.itemColumns!, showNote: true },
    vatMode: "excluded_added",
    vatRate: 8,
    useSplitAccounts: true,
    accountSplits: [
      { id: "split1", accountNumber: "3713.0.1057203", bankName: "Kho bạc Nhà nước", amount: 10_000_000 },
      { id: "split2", accountNumber: "", bankName: "", amount: 5_000_000 },
    ],
    designImageDataUrl: dataUrl(designPng),
    designImageCaption: "Phối cảnh cổng chính:",
    useEventSchedule: true,
    eventScheduleColumns: [
      { id: "content", label: "Nội dung", widthPercent: 44 },
      { id: "timeText", label: "Thời gian", widthPercent: 26 },
      { id: "location", label: "Địa điểm", widthPercent: 22 },
      { id: "scol_note", label: "Phụ trách", widthPercent: 5 },
    ],
    eventScheduleRows: [
      { id: "sched1", content: "- Đón khách\n- <b>Khai mạc</b>", timeText: "08h00", location: "Sân khấu chính", extraCells: { scol_note: "Ban tổ chức" } },
      { id: "sched2", content: "Biểu diễn nghệ thuật", timeText: "09h00 – 11h00", location: "Quảng trường", extraCells: {} },
    ],
    useMultiPhase: true,
    phases: website.phases.map((p, i) => (i === 1 ? { ...p, handoverEmail: "" } : p)),
    handoverEmail: "bangiao@quenlar.example",
    useScriptAnnex: true,
    scriptRows: newContract("tvc", workspace()).scriptRows,
    clauses: {
      ...base.clauses,
      paymentMethodText: "Chuyển khoản <b>100%</b> sau nghiệm thu.\nDòng thứ hai không được in.",
      copiesCount: 5,
      extraArticles: [
        { id: "art1", title: "Bảo mật thông tin", bodyHtml: "Hai bên giữ bí mật.\nKhông tiết lộ cho bên thứ ba." },
        { id: "art2", title: "Điều khoản bổ sung 12", bodyHtml: "" },
      ],
    },
    competitiveQuotes: base.competitiveQuotes.map((q, i) => ({
      ...q,
      vendorName: `Công ty TNHH Cạnh Tranh ${i + 1}`,
      vendorAddress: `Số ${i + 2} đường Lê Lợi`,
      vendorTaxCode: `010000000${i}`,
      vendorRepName: i === 0 ? "Nguyễn Văn Tư" : "",
      vendorAccount: i === 0 ? "9988776655 Ngân hàng Đông Á" : "",
      validityDays: i === 0 ? 0 : 15,
      itemUnitPrices: Object.fromEntries(priced.map((item) => [item.id, (item.unitPrice as number) * (1.05 + 0.05 * i)])),
      signatureId: i === 0 ? "sig_b" : undefined,
    })),
    paymentAdvance: {
      ...base.paymentAdvance,
      documentNumber: "TU-07",
      previousAdvanceRemaining: 0,
      currentAdvanceAmount: 20_000_000,
    },
    showSignatures: true,
  };
  return c;
}

/**
 * The widest figures a clerk types: unit prices of eight to ten digits, a quantity of 9,999, amounts and totals up
 * to twelve digits, VAT added, the note column shown and a long word in a note and a unit.
 */
export function largeFiguresContract(): Contract {
  const c = fullContract();
  const line = (id: string, title: string, unit: string, quantity: number, unitPrice: number, note = ""): LineItem =>
    ({ id, title, specs: "", unit, quantity, unitPrice, note, manualAmount: null }) as LineItem;
  const lineItems: LineItem[] = [
    { id: "lg_g1", isGroupHeader: true, groupRoman: "", title: "THIẾT BỊ", specs: "", unit: "", quantity: 0, unitPrice: 0 },
    line("lg1", "Máy chiếu", "Bộ", 6, 18_500_000, "Khuyến mãi"),
    line("lg2", "Màn hình LED ngoài trời", "Tấm", 12, 125_000_000),
    line("lg3", "Hệ thống âm thanh hội trường", "Hệ thống", 3, 1_250_000_000),
    { id: "lg_g2", isGroupHeader: true, groupRoman: "", title: "ẤN PHẨM", specs: "", unit: "", quantity: 0, unitPrice: 0 },
    line("lg4", "Sách ảnh", "Cuốn", 9_999, 12_345_678),
    line("lg5", "Tờ gấp", "Tờ", 1_500, 2_450_000),
  ];
  const priced = lineItems.filter((i) => !i.isGroupHeader);
  return {
    ...c,
    items: lineItems,
    itemColumns: { ...c.itemColumns!, showNote: true },
    vatMode: "excluded_added",
    vatRate: 8,
    competitiveQuotes: c.competitiveQuotes.map((q, i) => ({
      ...q,
      itemUnitPrices: Object.fromEntries(priced.map((item) => [item.id, Math.round((item.unitPrice as number) * (1.05 + 0.05 * i))])),
    })),
    paymentAdvance: { ...c.paymentAdvance, previousAdvanceRemaining: 1_234_567_890, currentAdvanceAmount: 9_876_543_210 },
  };
}

/**
 * Quantities typed with decimals beside a whole one ("38,4" m² × 145.000 = 5.568.000, "2,5" days × 3.500.000 =
 * 8.750.000), no groups, so the handover lists the items and prints their sum; and an event schedule whose second
 * column holds a stored share of 1e9, as a damaged file may.
 */
export function fractionalQuantitiesContract(): Contract {
  const c = fullContract();
  const line = (id: string, title: string, unit: string, quantity: number, unitPrice: number): LineItem =>
    ({ id, title, specs: "", unit, quantity, unitPrice, note: "", manualAmount: null }) as LineItem;
  const lineItems: LineItem[] = [
    line("fq1", "Thảm trải sàn sân khấu", "m²", 38.4, 145_000),
    line("fq2", "Thuê sân khấu ngoài trời", "Ngày", 2.5, 3_500_000),
    line("fq3", "Giấy in ấn phẩm", "Tấn", 0.125, 24_000_000),
    line("fq4", "Băng rôn", "Mét", 1_500.5, 12_000),
    line("fq5", "Bục phát biểu", "Cái", 3, 2_000_000),
  ];
  return {
    ...c,
    items: lineItems,
    useRomanGroups: false,
    useMultiPhase: false,
    competitiveQuotes: c.competitiveQuotes.map((q, i) => ({
      ...q,
      itemUnitPrices: Object.fromEntries(lineItems.map((item) => [item.id, Math.round((item.unitPrice as number) * (1.05 + 0.05 * i))])),
    })),
    eventScheduleColumns: c.eventScheduleColumns!.map((column, i) => (i === 1 ? { ...column, widthPercent: 1e9 } : column)),
  };
}

/** A contract with every text, list and date left empty. */
export function emptyContract(): Contract {
  const base = newContract("custom", { ...defaultWorkspace(), partyAProfiles: [], legalBasisLibrary: [] });
  const blankText = <T extends object>(record: T): T =>
    Object.fromEntries(Object.entries(record).map(([k, v]) => [k, typeof v === "string" ? "" : v])) as T;
  return {
    ...blankText(base),
    id: base.id,
    contractType: "custom",
    vatMode: "included",
    vatRate: 0,
    items: [],
    legalBases: [],
    partyA: { ...blankText(base.partyA), selectedAccounts: [], useAuthorization: false },
    partyB: blankText(base.partyB),
    itemColumns: undefined,
    eventScheduleColumns: undefined,
    handoverLinks: [],
    competitiveQuotes: [],
    clauses: {
      ...blankText(base.clauses),
      clauseSet: "9_clauses",
      article3PartyA: [],
      article4PartyB: [],
      article7Body: [],
      article8Body: [],
      article9Body: [],
      article10Body: [],
      copiesCount: 0,
    },
    paymentAdvance: { ...blankText(base.paymentAdvance), previousAdvanceRemaining: 0, currentAdvanceAmount: 0 },
    paymentProposal: { ...blankText(base.paymentProposal), opinionSections: [] },
  };
}

/**
 * Blocks of every document of a set, each as its own document, in set order; the competitive quotations one by
 * one, as a split export makes them.
 */
export function documentSet(
  contract: Contract,
  settings: AppSettings,
  signatures: readonly SignatureImage[],
  options: ExportOptions,
): { name: string; blocks: Block[] }[] {
  const kinds = ["contract", "acceptance", "liquidation", "handover", "quote_main"] as const;
  const kit = createDocKit(settings);
  return [
    ...kinds.map((kind) => ({ name: kind as string, blocks: buildDocChildren(contract, settings, signatures, kind, options) })),
    ...contract.competitiveQuotes.map((q, i) => ({
      name: `quote_${i + 1}`,
      blocks: buildQuoteDoc(contract, signatures, kit, options, vendorFromQuote(q), quoteTotals(contract, q)),
    })),
    ...(["payment_advance", "payment_proposal", "annex_script"] as const).map((kind) => ({
      name: kind as string,
      blocks: buildDocChildren(contract, settings, signatures, kind, options),
    })),
  ];
}
