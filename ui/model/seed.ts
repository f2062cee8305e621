// Built-in records of a fresh workspace: default settings, the sample client body and the
// sample contractor directory. Every name, address, code and account here is made up for
// the sample data; users replace them with their own.

import { currentYear } from "./dates";
import { newId } from "./ids";
import type { AppSettings, PartyAProfile, PartyBProfile } from "./types";

/** City of the built-in client body; the default place of every new contract. */
export const builtInCity = "Tân Lập";
/** Governing body printed for a client profile that has none. */
export const builtInGoverningAgency = "SỞ VĂN HÓA, THỂ THAO VÀ DU LỊCH TỈNH TÂN LẬP";
/** Addressee of the payment proposal: the leadership of the built-in client body. */
export const builtInRecipientTitle = "Ban Giám đốc Trung tâm Văn hóa – Thông tin tỉnh Tân Lập";
/** Department of the built-in handover staff member. */
export const builtInDepartment = "Phòng Hành chính – Tổng hợp";
/** Head of that department. */
export const builtInDepartmentHeadName = "Đỗ Văn Hùng";
/** The deputy director's and the director's opinion headings of the payment proposal. */
export const builtInOpinionSections: readonly string[] = Object.freeze([
  "Ý KIẾN CỦA BÀ THU HÀ – PHÓ GIÁM ĐỐC",
  "Ý KIẾN CỦA BÀ MINH HẠNH – GIÁM ĐỐC",
]);

export const defaultUpdateManifestUrl = "https://releases.brimlet.example/quenlar/latest.json";

export const defaultSettings: Readonly<AppSettings> = Object.freeze({
  preset: "nd30_2020",
  marginTopMm: 20,
  marginBottomMm: 20,
  marginLeftMm: 30,
  marginRightMm: 15,
  fontSizePt: 13.5,
  lineSpacing: 1.2,
  showPageNumbers: false,
  defaultCity: builtInCity,
  defaultExportMode: "split",
  defaultExportFormat: "docx",
  includeSignaturesByDefault: false,
  autoCheckUpdates: true,
  updateManifestUrl: defaultUpdateManifestUrl,
});

export function defaultFundingSource(): string {
  return "Nguồn ngân sách nhà nước năm " + currentYear();
}

const builtInName = "TRUNG TÂM VĂN HÓA – THÔNG TIN TỈNH TÂN LẬP";
const builtInShortName = "Trung tâm Văn hóa – Thông tin tỉnh Tân Lập";
const builtInAddress = "Số 18 đường Hoa Sữa, phường Đông Tiến, thành phố Tân Lập, tỉnh Tân Lập";

export function builtInPartyAProfile(): PartyAProfile {
  return {
    id: "partyA_ttvhtt_tanlap",
    governingAgency: builtInGoverningAgency,
    name: builtInName,
    shortName: builtInShortName,
    unitCode: "9990018",
    address: builtInAddress,
    taxCode: "9900018001",
    phone: "0200 3000 018",
    email: "vanthu@ttvhtt-tanlap.example",
    defaultLocation: `${builtInShortName} – ${builtInAddress}`,
    defaultFundingSource: defaultFundingSource(),
    bankAccounts: [
      {
        id: "acc_kbnn_tanlap",
        label: "Kho bạc Nhà nước",
        accountNumber: "9523.1.9990018",
        bankName: "Kho bạc Nhà nước tỉnh Tân Lập",
      },
      {
        id: "acc_nh_vidu",
        label: "Ngân hàng TMCP Ví Dụ",
        accountNumber: "9999 0018 0001",
        bankName: "Ngân hàng TMCP Ví Dụ – Chi nhánh Tân Lập",
      },
    ],
    representatives: [
      {
        id: "rep_giamdoc",
        salutation: "Bà",
        fullName: "Trần Thị Minh Hạnh",
        title: "Giám đốc",
        authorizationText: "",
      },
      {
        id: "rep_phogiamdoc",
        salutation: "Bà",
        fullName: "Lê Thị Thu Hà",
        title: "Phó Giám đốc",
        authorizationText:
          "Theo giấy ủy quyền số: 01/GUQ-TTVHTT ngày 02/01/2025 của Giám đốc Trung tâm Văn hóa – Thông tin tỉnh Tân Lập",
      },
    ],
    handoverStaff: [
      {
        id: "staff_chuyenvien",
        salutation: "Ông",
        fullName: "Phạm Văn Bình",
        title: "Chuyên viên",
        department: builtInDepartment,
      },
    ],
    departmentHeadName: builtInDepartmentHeadName,
    paymentAccountantName: "",
    chiefAccountantName: "",
    unitHeadName: "Trần Thị Minh Hạnh",
    unitHeadTitle: "Giám đốc",
  };
}

/** An empty client profile with new ids. */
export function blankPartyAProfile(): PartyAProfile {
  return {
    id: newId("partyA"),
    name: "",
    shortName: "",
    unitCode: "",
    address: "",
    taxCode: "",
    phone: "",
    email: "",
    defaultLocation: "",
    defaultFundingSource: defaultFundingSource(),
    bankAccounts: [{ id: newId("acc"), label: "Tài khoản chính", accountNumber: "", bankName: "" }],
    representatives: [{ id: newId("rep"), salutation: "Ông", fullName: "", title: "Giám đốc", authorizationText: "" }],
    handoverStaff: [{ id: newId("staff"), salutation: "Ông", fullName: "", title: "Chuyên viên", department: "" }],
    departmentHeadName: "",
    paymentAccountantName: "",
    chiefAccountantName: "",
    unitHeadName: "",
    unitHeadTitle: "Giám đốc",
  };
}

const sampleBank = "Ngân hàng TMCP Ví Dụ – Chi nhánh Tân Lập";

interface FirmSeed {
  id: string;
  name: string;
  shortName: string;
  address: string;
  taxCode: string;
  phone?: string;
  salutation: "Ông" | "Bà";
  representativeName: string;
  representativeTitle?: string;
  authorizationText?: string;
  beneficiaryName: string;
  bankAccount?: string;
  notes: string;
}

const firmSeeds: readonly FirmSeed[] = [
  {
    id: "partyB_lamtuyen",
    name: "CÔNG TY TNHH TRUYỀN THÔNG SỰ KIỆN LAM TUYỀN",
    shortName: "Lam Tuyền Media",
    address: "Số 7 ngõ 12 đường Trúc Mai, phường Đông Tiến, thành phố Tân Lập",
    taxCode: "9900100001",
    phone: "0200 3100 001",
    salutation: "Ông",
    representativeName: "Hoàng Văn Tuyền",
    beneficiaryName: "CÔNG TY TNHH TRUYỀN THÔNG SỰ KIỆN LAM TUYỀN",
    bankAccount: "9999 0100 0001",
    notes: "Quay phim, chụp ảnh họp báo & sự kiện",
  },
  {
    id: "partyB_bachvan",
    name: "CÔNG TY TNHH SÁNG TẠO HÌNH ẢNH BẠCH VÂN",
    shortName: "Bạch Vân Visual",
    address: "Số 45 đường Hàng Sen, phường Tây Hòa, thành phố Tân Lập",
    taxCode: "9900100002",
    phone: "0200 3100 002",
    salutation: "Ông",
    representativeName: "Vũ Đức Vân",
    beneficiaryName: "CÔNG TY TNHH SÁNG TẠO HÌNH ẢNH BẠCH VÂN",
    bankAccount: "9999 0100 0002",
    notes: "Visual, video, trailer sự kiện",
  },
  {
    id: "partyB_hacdinh",
    name: "CÔNG TY TNHH PHIM QUẢNG CÁO HẠC ĐỈNH",
    shortName: "Hạc Đỉnh Film",
    address: "Số 102 đường Sông Lam, phường Nam Hà, thành phố Tân Lập",
    taxCode: "9900100003",
    salutation: "Ông",
    representativeName: "Ngô Quang Hạc",
    beneficiaryName: "CÔNG TY TNHH PHIM QUẢNG CÁO HẠC ĐỈNH",
    bankAccount: "9999 0100 0003",
    notes: "Sản xuất TVC quảng bá",
  },
  {
    id: "partyB_danque",
    name: "CÔNG TY TNHH THIẾT KẾ SỐ ĐAN QUẾ",
    shortName: "Đan Quế Design",
    address: "Số 9 đường Ngọc Lan, phường Bắc Sơn, thành phố Tân Lập",
    taxCode: "9900100004",
    salutation: "Bà",
    representativeName: "Đinh Thị Quế",
    beneficiaryName: "CÔNG TY TNHH THIẾT KẾ SỐ ĐAN QUẾ",
    bankAccount: "9999 0100 0004",
    notes: "Thiết kế bộ nhận diện & Website",
  },
  {
    id: "partyB_danque_uq",
    name: "CÔNG TY TNHH THIẾT KẾ SỐ ĐAN QUẾ (GIÁM ĐỐC THIẾT KẾ KÝ THEO GIẤY ỦY QUYỀN)",
    shortName: "Đan Quế Design",
    address: "Số 9 đường Ngọc Lan, phường Bắc Sơn, thành phố Tân Lập",
    taxCode: "9900100004",
    salutation: "Ông",
    representativeName: "Lý Minh Khôi",
    representativeTitle: "Giám đốc thiết kế",
    authorizationText: "Theo giấy ủy quyền số: 05/2025/GUQ-ĐQ ngày 06/01/2025 của Giám đốc Công ty TNHH Thiết kế số Đan Quế",
    beneficiaryName: "CÔNG TY TNHH THIẾT KẾ SỐ ĐAN QUẾ",
    bankAccount: "9999 0100 0004",
    notes: "Thiết kế nhận diện (ký theo giấy ủy quyền)",
  },
  {
    id: "partyB_moclan",
    name: "CÔNG TY TNHH QUÀ TẶNG SÁNG TẠO MỘC LAN",
    shortName: "Mộc Lan Gift",
    address: "Lô B3 cụm công nghiệp Đồng Xanh, xã Phú Mỹ, huyện Tân Lập",
    taxCode: "9900100006",
    salutation: "Bà",
    representativeName: "Tạ Thị Lan",
    beneficiaryName: "CÔNG TY TNHH QUÀ TẶNG SÁNG TẠO MỘC LAN",
    bankAccount: "9999 0100 0006",
    notes: "Sản xuất bộ sản phẩm nhận diện, móc khóa, mascot, túi quà",
  },
  {
    id: "partyB_thachnam",
    name: "CÔNG TY TNHH MAY IN ĐỒNG PHỤC THẠCH NAM",
    shortName: "Thạch Nam Uniform",
    address: "Số 230 đường Thanh Niên, phường Nam Hà, thành phố Tân Lập",
    taxCode: "9900100007",
    salutation: "Ông",
    representativeName: "Trịnh Văn Nam",
    beneficiaryName: "CÔNG TY TNHH MAY IN ĐỒNG PHỤC THẠCH NAM",
    bankAccount: "9999 0100 0007",
    notes: "May in áo đồng phục sự kiện",
  },
  {
    id: "partyB_kimau",
    name: "CÔNG TY TNHH TRUYỀN THÔNG KIM ÂU",
    shortName: "Kim Âu Media",
    address: "Số 16 đường Sao Biển, phường Tây Hòa, thành phố Tân Lập",
    taxCode: "9900100008",
    salutation: "Ông",
    representativeName: "Mai Văn Âu",
    beneficiaryName: "CÔNG TY TNHH TRUYỀN THÔNG KIM ÂU",
    notes: "Đơn vị báo giá cạnh tranh 1",
  },
  {
    id: "partyB_haidanglam",
    name: "CÔNG TY TNHH TỔ CHỨC SỰ KIỆN HẢI ĐĂNG LAM",
    shortName: "Hải Đăng Lam Event",
    address: "Số 58 đường Cửa Biển, phường Bắc Sơn, thành phố Tân Lập",
    taxCode: "9900100009",
    salutation: "Ông",
    representativeName: "Cao Minh Đăng",
    beneficiaryName: "CÔNG TY TNHH TỔ CHỨC SỰ KIỆN HẢI ĐĂNG LAM",
    notes: "Đơn vị báo giá cạnh tranh 2",
  },
];

/** The nine built-in directory entries, new copies on every call. */
export function builtInPartyBDirectory(): PartyBProfile[] {
  return firmSeeds.map((f) => ({
    id: f.id,
    name: f.name,
    shortName: f.shortName,
    address: f.address,
    taxCode: f.taxCode,
    phone: f.phone ?? "",
    salutation: f.salutation,
    representativeName: f.representativeName,
    representativeTitle: f.representativeTitle ?? "Giám đốc",
    authorizationText: f.authorizationText ?? "",
    beneficiaryName: f.beneficiaryName,
    bankAccount: f.bankAccount ?? "",
    bankName: f.bankAccount ? sampleBank : "",
    notes: f.notes,
  }));
}
