// The two contracts of the preview benchmark, made from the model alone so that the page and Node build the same:
// a typical new contract, and a large one (200 item rows in groups, 3 phases, 4 competitive quotations).
import { defaultWorkspace, newContract, type Contract, type LineItem } from "../ui/model";

export function typicalContract(): Contract {
  return newContract("design", defaultWorkspace());
}

export function largeContract(): Contract {
  const base = newContract("website", defaultWorkspace());
  const items: LineItem[] = [];
  for (let i = 0; i < 200; i++) {
    if (i % 20 === 0) {
      items.push({ id: `g${i}`, isGroupHeader: true, groupRoman: "", title: `NHÓM HẠNG MỤC ${i / 20 + 1}`, specs: "", unit: "", quantity: 0, unitPrice: 0 });
    }
    items.push({
      id: `i${i}`,
      title: `Hạng mục số ${i + 1}: thiết kế và sản xuất ấn phẩm`,
      specs: i % 2 === 0 ? "- Quy cách: <b>khổ A3</b>, in 4 màu\n- Chất liệu: giấy <i>couché</i> 250gsm" : "",
      unit: "Bộ",
      quantity: 1 + (i % 7),
      unitPrice: 250_000 + i * 5_000,
      note: i % 9 === 0 ? "Giao theo đợt" : "",
      manualAmount: null,
    });
  }
  const phase = base.phases[0];
  const priced = items.filter((item) => !item.isGroupHeader);
  return {
    ...base,
    contractNumber: "88/2025/HĐKT",
    items,
    useRomanGroups: true,
    vatMode: "excluded_added",
    vatRate: 8,
    useMultiPhase: true,
    phases: [1, 2, 3].map((n) => ({ ...phase, id: `p${n}`, phaseTitle: `Giai đoạn ${n}`, summary: `Nội dung <b>giai đoạn ${n}</b>` })),
    competitiveQuotes: [1, 2, 3, 4].map((n) => ({
      id: `q${n}`,
      label: `Báo giá ${n}`,
      vendorName: `Công ty TNHH Cạnh Tranh ${n}`,
      vendorAddress: `Số ${n} đường Lê Lợi`,
      vendorTaxCode: `01000000${n}`,
      vendorSalutation: "Ông",
      vendorRepName: `Nguyễn Văn ${n}`,
      vendorRepTitle: "Giám đốc",
      vendorAccount: "",
      quoteDate: base.contractDate,
      validityDays: 30,
      itemUnitPrices: Object.fromEntries(priced.map((item) => [item.id, Number(item.unitPrice) * (1 + n / 20)])),
    })),
  };
}
