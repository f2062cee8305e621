// New contracts and the fresh workspace. A new contract is never empty: every member is
// filled with working defaults of its type, dates counted from today and the particulars
// of the default client profile.

import { defaultItemColumns, defaultLegalBasisLibrary, defaultOpinionSections, defaultScheduleColumns } from "./catalogues";
import { defaultClauses } from "./clauses";
import { addDays, currentYear, nowTimestamp, todayIso } from "./dates";
import { effectiveDefaultPartyA } from "./effective";
import { newId } from "./ids";
import { defaultValidityDays } from "./texts";
import {
  blankPartyAProfile,
  builtInCity,
  builtInDepartment,
  builtInDepartmentHeadName,
  builtInGoverningAgency,
  builtInPartyAProfile,
  builtInPartyBDirectory,
  builtInRecipientTitle,
  defaultFundingSource,
  defaultSettings,
} from "./seed";
import type {
  BankAccount,
  ClauseSet,
  CompetitiveQuote,
  Contract,
  ContractLegalBasis,
  ContractPartyA,
  ContractPartyB,
  ContractType,
  HandoverLink,
  HandoverStaff,
  IsoDate,
  LineItem,
  PartyAProfile,
  Phase,
  Representative,
  ScheduleRow,
  ScriptRow,
  VatMode,
  Workspace,
} from "./types";

// Stored profiles pass through loading unchanged, so a member may be missing: read
// texts and lists leniently.
const text = (value: unknown): string => (typeof value === "string" ? value : "");
const list = <T>(value: T[] | undefined): T[] => (Array.isArray(value) ? value : []);
const blank = (value: unknown): boolean => text(value).trim() === "";
const orElse = (value: unknown, fallback: string): string => (blank(value) ? fallback : text(value));
/** An optional id member, left out when it has no value. */
const optional = <K extends string>(key: K, value: unknown): { [P in K]?: string } =>
  typeof value === "string" && value !== "" ? ({ [key]: value } as { [P in K]: string }) : {};

/** "2025-03-09" → "09/03/2025": the parts of the date in reverse order. */
const dmy = (date: IsoDate): string => date.split("-").reverse().join("/");
const lines = (...rows: string[]): string => rows.join("\n");

const commitmentSentence =
  "Bên bàn giao cam đoan rằng toàn bộ nội dung công việc đang thực hiện và toàn bộ sản phẩm đã được bàn giao đầy đủ. Biên bản được lập thành 02 bản, mỗi bên giữ 01 bản./.";

export const defaultArticle2LeadIn =
  "Bên B thực hiện hợp đồng để {subject}, Bên B đảm bảo chất lượng phù hợp yêu cầu đã thống nhất với Bên A. Nội dung cụ thể:";
export const defaultMultiPhaseNote =
  "Việc bàn giao tại Giai đoạn 1 không được hiểu là Bên B đã hoàn thành toàn bộ nghĩa vụ của hợp đồng, Bên B tiếp tục thực hiện các công việc thuộc Giai đoạn 2 theo thỏa thuận tại hợp đồng.";

function item(title: string, specs: string, unit: string, quantity: number, unitPrice: number, withNote: boolean): LineItem {
  return {
    id: newId("item"),
    title,
    specs,
    unit,
    quantity,
    unitPrice,
    ...(withNote ? { note: "" } : {}),
  };
}

function group(groupRoman: string, title: string): LineItem {
  return { id: newId("grp"), isGroupHeader: true, groupRoman, title, specs: "", unit: "", quantity: 0, unitPrice: 0 };
}

function defaultItems(type: ContractType): LineItem[] {
  switch (type) {
    case "production":
      return [
        item(
          "Sản phẩm hạng mục 01 (ghi rõ quy cách, chất liệu, kích thước)",
          lines("- Quy cách: ...", "- Chất liệu: ...", "- Màu sắc / In ấn: ..."),
          "Cái",
          100,
          150000,
          true,
        ),
        item("Sản phẩm hạng mục 02", "", "Cái", 50, 100000, true),
      ];
    case "tvc":
      return [
        item(
          "Thực hiện TVC quảng bá sự kiện",
          lines(
            "- Thời lượng TVC: 02:00 giây",
            "- Chất lượng: Full HD, 25–30fps, file .MP4 (H.264/H.265)",
            "- Thực hiện theo kịch bản và thông điệp đã được hai bên thống nhất.",
            "- Đảm bảo hình ảnh, âm thanh rõ ràng; nhạc nền và hiệu ứng có bản quyền.",
            "- Bên B thực hiện thu âm lời bình theo nội dung đã được Bên A phê duyệt trước.",
          ),
          "Gói",
          1,
          30000000,
          true,
        ),
      ];
    case "visual_video":
      return [
        group("I", "VISUAL"),
        item("Visual chương trình chính", lines("- Visual backdrop chương trình", "- Chất lượng: Full HD"), "Gói", 1, 20000000, false),
        group("II", "VIDEO"),
        item(
          "Video giới thiệu các hoạt động chính của chương trình",
          lines("+ Thời lượng: 02:30", "+ Chất lượng: Full HD"),
          "Gói",
          1,
          15000000,
          false,
        ),
        group("III", "TRAILER"),
        item(
          "Trailer giới thiệu thông tin chương trình",
          lines("- Trailer 30s & 20s", "+ Chất lượng: Full HD"),
          "Gói",
          1,
          10000000,
          false,
        ),
      ];
    case "event_media":
      return [
        item(
          "Cung cấp dịch vụ quay phim, chụp ảnh chương trình/sự kiện",
          lines(
            "- Quay phim – chụp ảnh không gian sự kiện",
            "- Đón khách & check-in",
            "- Quay phim – chụp ảnh chương trình chính",
            "- Phỏng vấn khách mời & hoạt động bên lề",
          ),
          "Gói",
          1,
          5000000,
          false,
        ),
      ];
    case "website":
      return [
        item(
          "Thiết kế, xây dựng website chương trình",
          lines(
            "- Thiết kế giao diện website và các trang chức năng liên quan",
            "- Xây dựng hệ thống quản lý danh mục, tìm kiếm, lọc và xem chi tiết",
            "- Xây dựng hệ thống quản trị nội dung (CMS) và phân quyền người dùng",
            "- Vận hành chạy thử, kiểm thử bảo mật và hiệu chỉnh theo yêu cầu",
          ),
          "Gói",
          1,
          40000000,
          false,
        ),
      ];
    default:
      return [
        item(
          "Thiết kế bộ nhận diện chương trình / sự kiện",
          lines(
            "- Thiết kế logo nhận diện chính",
            "- Thiết kế backdrop chính chương trình",
            "- Thiết kế các ấn phẩm truyền thông (standee, phướn, giấy mời, thẻ đeo, hashtag...)",
          ),
          "Gói",
          1,
          25000000,
          false,
        ),
      ];
  }
}

function eventScheduleRow(): ScheduleRow {
  return {
    id: newId("sched"),
    content: lines(
      "- Quay phim – chụp ảnh không gian sự kiện",
      "- Đón khách & check-in",
      "- Quay phim – chụp ảnh chương trình chính",
      "- Hoạt động bên lề (Phỏng vấn khách mời)",
    ),
    timeText: "Từ 13h30 đến 16h30",
    location: "Địa điểm tổ chức sự kiện",
  };
}

function websitePhases(today: IsoDate, email: string): Phase[] {
  const link = (): HandoverLink[] => [{ id: newId("lnk"), label: "Link trang web", url: "https://" }];
  return [
    {
      id: newId("ph1"),
      phaseTitle: "Giai đoạn 1: Thiết kế, xây dựng website",
      dateRange: `Từ ngày ${dmy(today)} đến ngày ${dmy(addDays(today, 12))}`,
      summary:
        "Bên B thực hiện thiết kế giao diện, xây dựng, lập trình và hoàn thiện các chức năng cơ bản của website theo yêu cầu của Bên A.",
      deliverables: lines(
        "+ Thiết kế giao diện website và các trang chức năng liên quan.",
        "+ Xây dựng hệ thống quản lý danh mục, tìm kiếm, lọc và xem chi tiết.",
        "+ Xây dựng hệ thống quản trị nội dung (CMS).",
      ),
      handoverDate: addDays(today, 12),
      handoverEmail: email,
      handoverLinks: link(),
    },
    {
      id: newId("ph2"),
      phaseTitle: "Giai đoạn 2: Chạy thử, hiệu chỉnh và hoàn thiện website",
      dateRange: `Từ ngày ${dmy(addDays(today, 12))} đến hết ngày ${dmy(addDays(today, 30))}`,
      summary:
        "Bên B tiếp tục hỗ trợ Bên A vận hành chạy thử, xử lý lỗi kỹ thuật phát sinh, hiệu chỉnh giao diện và hoàn thiện các tính năng mở rộng.",
      deliverables: lines(
        "+ Hoàn thiện các tính năng mở rộng theo yêu cầu chương trình.",
        "+ Bàn giao báo cáo tổng kết và toàn bộ tài khoản quản trị.",
      ),
      handoverDate: addDays(today, 28),
      handoverEmail: email,
      handoverLinks: link(),
    },
  ];
}

function handoverLinks(type: ContractType): HandoverLink[] {
  if (type === "production") return [];
  if (type === "event_media") {
    return [
      { id: newId("lnk1"), label: "Link hình ảnh", url: "" },
      { id: newId("lnk2"), label: "Link video", url: "" },
    ];
  }
  return [{ id: newId("lnk1"), label: "Tải file qua link", url: "" }];
}

function scriptRows(): ScriptRow[] {
  return [
    { id: newId("scr1"), voice: "Lời bình mở đầu...", displayText: "TIÊU ĐỀ CHƯƠNG TRÌNH" },
    { id: newId("scr2"), voice: "Lời bình nội dung chính...", displayText: lines("- Thời gian: ...", "- Địa điểm: ...") },
  ];
}

function competitiveQuote(n: 1 | 2, salutation: string, quoteDate: IsoDate): CompetitiveQuote {
  return {
    id: newId(`cq${n}`),
    label: `Báo giá cạnh tranh ${n}`,
    vendorName: "",
    vendorAddress: "",
    vendorTaxCode: "",
    vendorSalutation: salutation,
    vendorRepName: "",
    vendorRepTitle: "Giám đốc",
    vendorAccount: "",
    quoteDate,
    validityDays: defaultValidityDays,
    itemUnitPrices: {},
  };
}

/** The accounts a new contract prints: the first with a number, else the first, else none. */
function selectedAccounts(accounts: BankAccount[]): BankAccount[] {
  const chosen = accounts.find((a) => !blank(a.accountNumber)) ?? accounts[0];
  return chosen ? [{ ...chosen }] : [];
}

function contractPartyA(profile: PartyAProfile, rep: Representative | undefined, staff: HandoverStaff | undefined): ContractPartyA {
  const authorizationText = text(rep?.authorizationText);
  return {
    profileId: text(profile.id),
    governingAgency: orElse(profile.governingAgency, builtInGoverningAgency),
    name: text(profile.name),
    shortName: orElse(profile.shortName, text(profile.name)),
    unitCode: text(profile.unitCode),
    address: text(profile.address),
    taxCode: text(profile.taxCode),
    phone: text(profile.phone),
    email: text(profile.email),
    selectedAccounts: selectedAccounts(list(profile.bankAccounts)),
    salutation: rep ? text(rep.salutation) : "Ông",
    representativeName: text(rep?.fullName),
    representativeTitle: rep ? text(rep.title) : "Giám đốc",
    useAuthorization: authorizationText.trim() !== "",
    authorizationText,
    ...optional("signatureId", rep?.signatureId),
    ...optional("stampId", profile.stampId),
    handoverReceiverName: text(staff?.fullName),
    handoverReceiverTitle: staff ? text(staff.title) : "Chuyên viên",
    handoverReceiverSalutation: staff ? text(staff.salutation) : "Ông",
    ...optional("handoverReceiverSignatureId", staff?.signatureId),
  };
}

export function blankContractPartyB(): ContractPartyB {
  return {
    name: "",
    shortName: "",
    address: "",
    taxCode: "",
    phone: "",
    salutation: "Ông",
    representativeName: "",
    representativeTitle: "Giám đốc",
    useAuthorization: false,
    authorizationText: "",
    beneficiaryName: "",
    bankAccount: "",
    bankName: "",
  };
}

interface TypeDefaults {
  subjectName: string;
  acceptanceNumber: string;
  liquidationNumber: string;
  itemColumnTitle: string;
  useBases: boolean;
  vatMode: VatMode;
  vatRate: number;
  vatNoteText: string;
  handoverIntroVerb: string;
  handoverFooterNote: string;
  clauseSet: ClauseSet;
}

function typeDefaults(type: ContractType): TypeDefaults {
  const base: TypeDefaults = {
    subjectName: "thực hiện dịch vụ thiết kế bộ nhận diện chương trình",
    acceptanceNumber: "",
    liquidationNumber: "",
    itemColumnTitle: "Nội dung công việc",
    useBases: false,
    vatMode: "included",
    vatRate: 0,
    vatNoteText: "Giá trên đã bao gồm thuế VAT",
    handoverIntroVerb: "đã hoàn thành việc",
    handoverFooterNote: commitmentSentence,
    clauseSet: "9_clauses",
  };
  switch (type) {
    case "production":
      return {
        ...base,
        subjectName: "cung cấp gói dịch vụ sản xuất bộ sản phẩm nhận diện chương trình",
        itemColumnTitle: "Tên hàng hóa dịch vụ",
        vatMode: "excluded_added",
        vatRate: 8,
        handoverIntroVerb: "đã vận chuyển và bàn giao",
        handoverFooterNote: "Biên bản giao hàng được lập thành 02 bản, mỗi bên giữ 01 bản./.",
      };
    case "tvc":
      return { ...base, subjectName: "thực hiện TVC quảng bá chương trình" };
    case "visual_video":
      return {
        ...base,
        subjectName: "thực hiện visual, video, trailer quảng bá chương trình",
        acceptanceNumber: ".../BBNT",
        liquidationNumber: ".../TL",
        itemColumnTitle: "Danh mục",
        useBases: true,
        clauseSet: "10_clauses",
      };
    case "event_media":
      return {
        ...base,
        subjectName: "cung cấp dịch vụ quay phim, chụp ảnh chương trình",
      };
    case "website":
      return {
        ...base,
        subjectName: "thực hiện dịch vụ thiết kế, xây dựng website chương trình",
        vatNoteText: "Giá trên đã bao gồm thuế GTGT và thuế, phí khác nếu có.",
        clauseSet: "10_clauses",
      };
    case "custom":
      return { ...base, subjectName: "thực hiện cung cấp dịch vụ theo thỏa thuận" };
    default:
      return base;
  }
}

/**
 * What a new contract of the type starts with in a member that depends on its type; that of a design contract for a
 * value that is no type.
 */
export function typeDefault<K extends "vatMode" | "vatRate" | "clauseSet">(type: unknown, key: K): TypeDefaults[K] {
  return typeDefaults(type as ContractType)[key];
}

/** A new contract of the given type, filled from the workspace's default client profile and settings. */
export function newContract(type: ContractType, workspace: Workspace): Contract {
  const today = todayIso();
  const year = currentYear();
  const now = nowTimestamp();
  const settings = workspace.settings ?? defaultSettings;
  const profile = effectiveDefaultPartyA(workspace) ?? blankPartyAProfile();
  const rep = list(profile.representatives)[0];
  const staff = list(profile.handoverStaff)[0];
  const email = text(profile.email);
  const t = typeDefaults(type);
  const partyA = contractPartyA(profile, rep, staff);

  const legalBases: ContractLegalBasis[] = list(workspace.legalBasisLibrary).map((entry) => ({
    id: newId("clb"),
    text: text(entry.text),
    enabled: entry.enabledByDefault === true,
  }));

  return {
    id: newId("hd"),
    createdAt: now,
    updatedAt: now,
    status: "draft",
    contractType: type,
    city: orElse(settings.defaultCity, builtInCity),
    contractNumber: `.../HĐKT/${year}`,
    contractDate: today,
    acceptanceNumber: t.acceptanceNumber,
    acceptanceDate: addDays(today, 10),
    liquidationNumber: t.liquidationNumber,
    liquidationDate: addDays(today, 14),
    handoverDate: addDays(today, 10),
    mainQuoteDate: addDays(today, -3),
    mainQuoteValidityDays: defaultValidityDays,
    executionStartDate: today,
    executionEndDate: addDays(today, 14),
    subjectName: t.subjectName,
    objectLinePrefix: "Về việc",
    article2LeadIn: defaultArticle2LeadIn,
    deliveryLocation: orElse(profile.defaultLocation, text(profile.address)),
    signLocationShort: orElse(profile.shortName, text(profile.name)),
    itemColumnTitle: t.itemColumnTitle,
    legalBases,
    negotiationMinutesDate: addDays(today, -1),
    useNegotiationBasis: t.useBases,
    awardDecisionNumber: ".../QĐ-...",
    awardDecisionDate: addDays(today, -1),
    awardDecisionPackageName: "",
    useAwardDecisionBasis: t.useBases,
    partyA,
    partyB: blankContractPartyB(),
    useRomanGroups: t.useBases,
    itemColumns: defaultItemColumns(t.itemColumnTitle, false),
    items: defaultItems(type),
    vatMode: t.vatMode,
    vatRate: t.vatRate,
    vatNoteText: t.vatNoteText,
    useSplitAccounts: false,
    accountSplits: [],
    designImageCaption: "Hình ảnh thiết kế:",
    useEventSchedule: type === "event_media",
    eventScheduleTitleDate: addDays(today, 2),
    eventScheduleColumns: defaultScheduleColumns(),
    eventScheduleRows: type === "event_media" ? [eventScheduleRow()] : [],
    useMultiPhase: type === "website",
    phases: type === "website" ? websitePhases(today, email) : [],
    multiPhaseNote: defaultMultiPhaseNote,
    handoverIntroVerb: t.handoverIntroVerb,
    handoverEmail: email,
    handoverLinks: handoverLinks(type),
    handoverFooterNote: t.handoverFooterNote,
    useScriptAnnex: type === "tvc",
    scriptAnnexTitle: "KỊCH BẢN TVC QUẢNG BÁ CHƯƠNG TRÌNH",
    scriptRows: type === "tvc" ? scriptRows() : [],
    clauses: defaultClauses(t.clauseSet),
    competitiveQuotes: [competitiveQuote(1, "Ông", addDays(today, -5)), competitiveQuote(2, "Bà", addDays(today, -4))],
    paymentAdvance: {
      documentNumber: "",
      documentDate: addDays(today, 14),
      requesterName: text(staff?.fullName),
      department: text(staff?.department),
      previousAdvanceRemaining: 0,
      currentAdvanceAmount: 0,
      fundingSource: orElse(profile.defaultFundingSource, defaultFundingSource()),
      descriptionOverride: "",
      departmentHeadName: orElse(profile.departmentHeadName, ""),
      paymentAccountantName: orElse(profile.paymentAccountantName, ""),
      chiefAccountantName: orElse(profile.chiefAccountantName, ""),
      unitHeadName: orElse(profile.unitHeadName, ""),
    },
    paymentProposal: {
      proposalNumber: "",
      proposalDate: addDays(today, 14),
      governingAgency: partyA.governingAgency,
      recipientTitle: builtInRecipientTitle,
      subjectOverride: "",
      introText: "",
      timeLabel: "Thời gian thực hiện",
      timeValueOverride: "",
      contentDetailsHtml: "",
      costLeadIn: "Chi phí cụ thể:",
      closingText: "Kính trình Lãnh đạo xem xét, cho ý kiến chỉ đạo./.",
      invoiceNumber: "",
      invoiceDate: addDays(today, 14),
      requesterName: text(staff?.fullName),
      requesterTitle: staff ? text(staff.title) : "Chuyên viên",
      departmentName: staff ? text(staff.department) : builtInDepartment,
      departmentHeadTitle: "Trưởng phòng",
      departmentHeadName: orElse(profile.departmentHeadName, builtInDepartmentHeadName),
      opinionSections: defaultOpinionSections(),
      notes: "",
    },
    showSignatures: settings.includeSignaturesByDefault === true,
  };
}

/** A fresh workspace: default settings, the built-in client and directory, the seed library. */
export function defaultWorkspace(): Workspace {
  const profile = builtInPartyAProfile();
  return {
    schemaVersion: 2,
    theme: "light",
    settings: { ...defaultSettings },
    partyAProfiles: [profile],
    defaultPartyAId: profile.id,
    partyBDirectory: builtInPartyBDirectory(),
    legalBasisLibrary: defaultLegalBasisLibrary(),
    customTemplates: [],
    signatures: [],
    contracts: [],
  };
}
