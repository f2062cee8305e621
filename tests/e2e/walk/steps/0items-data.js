// What the items step types, per contract type: the group's title, the quantity and unit price of every item the
// type starts with (in order), one item added under the group, the VAT rate, the first payment source's share, and
// the two competitive quotations. Figures differ per type so that each type's amounts read differently in words.
WALK.itemsData = (type) => {
  const n = { design: 1, production: 2, tvc: 3, visual_video: 4, event_media: 5, website: 6 }[type];
  return {
    group: "ẤN PHẨM",
    // The items a new set of this type holds, re-priced in order (visual_video has three, every other type one or two).
    existing: [
      { quantity: "2", unitPrice: String((10 + n) * 1_000_000 + 500_000) },
      { quantity: "3", unitPrice: String(1_250_000 + n * 10_000) },
      { quantity: "1", unitPrice: String(4_000_000 + n * 100_000) },
    ],
    added: { title: "Thẻ đeo", unit: "Cái", quantity: "150", unitPrice: String(25_000 + n * 1_500) },
    vatRate: "10%",
    // The first payment source carries this share of the grand total; the added source takes the rest.
    firstShare: 0.6,
    bank: { account: "0123 4567 89", name: "Kho bạc Nhà nước" },
    quotes: {
      // Quotation 1 comes from the directory and takes the suggested prices; quotation 2 is typed, its prices a
      // fifth above the contract's.
      typedVendor: "Công ty Minh Khoa",
      typedRep: "Lê Tâm",
      raise: 1.2,
    },
    schedule: { content: "Lễ khai mạc", time: "Từ 8h00", place: "Hội trường A" },
    phase: { title: "Giai đoạn 3: Bảo trì", range: "Tháng 9", summary: "Bảo trì website", deliverables: "+ Nhật ký" },
    scene: { voice: "Lời kết", display: "CẢM ƠN" },
  };
};
