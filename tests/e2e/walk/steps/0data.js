// What the walk types, per contract type. The checks on the written files (tests/e2e/walk/*.py) read the same
// values from the findings the page reports.
WALK.data = (type) => {
  const n = { design: 1, production: 2, tvc: 3, visual_video: 4, event_media: 5, website: 6 }[type];
  // Types with an odd number take Party B from the directory and type Party A; the others type Party B (and save
  // it to the directory) and keep Party A from the client profile.
  const partyBFromDirectory = n % 2 === 1;
  return {
    n,
    // The dashboard's quick-create card of the type shows this name.
    typeName: {
      design: "Thiết kế / Bộ nhận diện",
      production: "Sản xuất hàng hóa / Đồng phục",
      tvc: "Sản xuất TVC / Quay dựng",
      visual_video: "Visual / Video / Trailer (Phân nhóm)",
      event_media: "Media / Quay chụp Họp báo – Sự kiện",
      website: "Thiết kế & Xây dựng Website",
    }[type],
    number: `WALK-${n}7/2026/HĐ`,
    subject: `Gói thầu số ${n}: truyền thông Ngày hội đọc sách ${type}`,
    general: {
      "Địa danh lập văn bản": "Hội An",
      "Số Biên bản nghiệm thu (tùy chọn)": `${n}07/BBNT`,
      "Số Biên bản thanh lý (tùy chọn)": `${n}77/TL`,
      "Cụm mở đầu Điều 1": "V/v",
      "Địa điểm bàn giao / thực hiện": `Số ${n} Lê Lợi, Hội An`,
      "Địa điểm ghi trong Biên bản NT / BG": "Trụ sở Bên A",
    },
    // The column title chosen from the step's list (any of the fixed titles).
    contentTitle: "Danh mục",
    // Calendar dates in order: quotation, signing, handover, acceptance, liquidation; execution from signing on.
    dates: {
      "Ngày báo giá chính": "2026-03-02",
      "Ngày ký Hợp đồng": "2026-03-05",
      "Ngày bàn giao": "2026-03-20",
      "Ngày nghiệm thu": "2026-03-23",
      "Ngày thanh lý": "2026-03-27",
      "Thời gian thực hiện — Từ": "2026-03-05",
      "Thời gian thực hiện — Đến": "2026-03-27",
    },
    validityDays: "45",
    legalBasis: `Căn cứ Kế hoạch số ${n}2/KH-TT năm 2026`,
    partyBFromDirectory,
    // The directory entry picked for Party B (a contractor that fits the type).
    directoryEntry: {
      design: "CÔNG TY TNHH THIẾT KẾ SỐ ĐAN QUẾ",
      tvc: "CÔNG TY TNHH PHIM QUẢNG CÁO HẠC ĐỈNH",
      event_media: "CÔNG TY TNHH TRUYỀN THÔNG SỰ KIỆN LAM TUYỀN",
    }[type],
    // Party A typed over the client profile's particulars (the directory-B types).
    partyA: {
      "Tên Chủ đầu tư": `BAN QUẢN LÝ DI TÍCH SỐ ${n}`,
      "Địa chỉ": `${n}0 Trần Phú, Hội An`,
      "Mã số thuế": `400${n}123456`,
      "Điện thoại": `0235 386 00${n}`,
    },
    partyAPeople: {
      "Họ tên người đại diện Bên A": "Trần Văn An",
      "Chức vụ người đại diện Bên A": "Trưởng ban",
    },
    // Party B typed (the other types).
    partyB: {
      "Tên nhà thầu *": `CÔNG TY TNHH IN ẤN SAO MAI ${n}`,
      "Địa chỉ": `${n}5 Nguyễn Huệ, Huế`,
      "Mã số thuế": `330${n}654321`,
      "Điện thoại (tùy chọn)": `0234 382 10${n}`,
      "Người đại diện": "Lê Thị Mai",
      "Chức vụ": "Giám đốc",
      "Tên đơn vị thụ hưởng": `CÔNG TY TNHH IN ẤN SAO MAI ${n}`,
      "Số tài khoản Bên B": `0101 2026 ${n}`,
      "Ngân hàng & Chi nhánh": "Ngân hàng Ví Dụ – CN Huế",
    },
    partyBSalutation: "Bà",
  };
};
