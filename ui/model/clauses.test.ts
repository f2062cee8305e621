import { contractTypes, defaultItemColumns, defaultLegalBasisLibrary, defaultOpinionSections, defaultScheduleColumns } from "./catalogues";
import { defaultClauses, defaultPartyAClauseLines, defaultPartyBClauseLines } from "./clauses";
import { effectiveArticle3Title, effectiveArticle4Title, effectiveExtraArticles, firstExtraArticleNumber } from "./effective";

const allTexts = (value: unknown): string[] =>
  typeof value === "string" ? [value] : value && typeof value === "object" ? Object.values(value).flatMap(allTexts) : [];

describe("defaultClauses", () => {
  it.each([
    ["10_clauses", "10_clauses", [2, 2, 5, 2]],
    ["9_clauses", "9_clauses", [2, 1, 2, 0]],
    ["", "9_clauses", [2, 1, 2, 0]],
    ["10 clauses", "9_clauses", [2, 1, 2, 0]],
  ])("set %j gives %s with article 7–10 bodies of %j lines", (asked, set, counts) => {
    const c = defaultClauses(asked);
    expect(c.clauseSet).toBe(set);
    expect(c.article3PartyA).toHaveLength(5);
    expect(c.article4PartyB).toHaveLength(9);
    expect([c.article7Body, c.article8Body, c.article9Body, c.article10Body].map((b) => b.length)).toEqual(counts);
    expect(c.copiesCount).toBe(2);
    expect(c.advancePaymentText).toBe("Không");
    expect(c.contractFormLabel).toBe("Trọn gói");
    for (const absent of ["article3Title", "article4Title", "extraArticles"]) expect(c).not.toHaveProperty(absent);
  });

  it("carries the wording of each set", () => {
    const ten = defaultClauses("10_clauses");
    const nine = defaultClauses("9_clauses");
    expect(ten.article7Title).toBe("Trách nhiệm do vi phạm hợp đồng, thưởng và phạt do vi phạm hợp đồng");
    expect(ten.article10Title).toBe("Hiệu lực hợp đồng");
    expect(ten.article10Body).toEqual([
      "1. Hợp đồng có hiệu lực kể từ ngày ký.",
      "2. Hợp đồng hết hiệu lực sau khi hai bên tiến hành thanh lý hợp đồng theo luật định.",
    ]);
    expect(ten.article9Body[4]).toBe(
      "5. Trong trường hợp xảy ra sự kiện bất khả kháng do mưa lớn, bão, dịch bệnh... dẫn đến việc chương trình không thể tổ chức nhưng Bên B đã triển khai các hạng mục chuẩn bị, hai bên thống nhất mức thanh toán theo khối lượng đã thực hiện hoặc theo thông báo hoãn/hủy trước 12 giờ (100%) / trước 48 giờ (75%).",
    );
    expect(nine.article7Title).toBe("Đơn phương chấm dứt thực hiện hợp đồng dịch vụ");
    expect(nine.article8Title).toBe("Phương thức giải quyết tranh chấp");
    expect(nine.article9Title).toBe("Hiệu lực hợp đồng");
    expect(nine.article9Body).toEqual(ten.article10Body);
    expect(nine.article10Title).toBe("");
    expect(nine.paymentMethodText).toBe(
      "Chuyển khoản 100%, trong vòng 60 ngày kể từ ngày nội dung hợp đồng được hai bên thống nhất nghiệm thu, Bên B cung cấp đầy đủ hóa đơn, chứng từ đúng quy định cho Bên A.",
    );
    expect(defaultPartyAClauseLines[0]).toBe(
      "Yêu cầu Bên B thực hiện công việc theo đúng chất lượng, số lượng, thời hạn, địa điểm thỏa thuận tại Điều 2 hợp đồng này.",
    );
    expect(defaultPartyBClauseLines[8]).toBe("Cung cấp đầy đủ hóa đơn, chứng từ đúng quy định cho Bên A.");
  });

  it("gives records that share no list with each other or the constants", () => {
    const a = defaultClauses("10_clauses");
    const b = defaultClauses("10_clauses");
    a.article3PartyA[0] = "đã sửa";
    a.article9Body.push("thêm");
    expect(b.article3PartyA[0]).toBe(defaultPartyAClauseLines[0]);
    expect(b.article9Body).toHaveLength(5);
    expect(defaultClauses("10_clauses").article9Body).toHaveLength(5);
    for (const key of Object.keys(a) as (keyof typeof a)[]) {
      if (Array.isArray(a[key])) expect(a[key]).not.toBe(b[key]);
    }
  });

  it("numbers extra articles after the set and defaults the titles of Articles 3 and 4", () => {
    expect(firstExtraArticleNumber("10_clauses")).toBe(11);
    expect(firstExtraArticleNumber("9_clauses")).toBe(10);
    const c = defaultClauses("9_clauses");
    expect(effectiveArticle3Title(c)).toBe("Quyền lợi và nghĩa vụ của Bên A");
    expect(effectiveArticle4Title({ article4Title: "" })).toBe("Quyền lợi và nghĩa vụ của Bên B");
    expect(effectiveArticle4Title({ article4Title: "Điều riêng" })).toBe("Điều riêng");
    expect(effectiveExtraArticles(c)).toEqual([]);
  });
});

describe("catalogues", () => {
  it("lists the six contract types in order", () => {
    expect(contractTypes.map((t) => t.id)).toEqual(["design", "production", "tvc", "visual_video", "event_media", "website"]);
    expect(contractTypes[3]).toMatchObject({ name: "Visual / Video / Trailer (Phân nhóm)", badge: "Nhóm I–II–III" });
    expect(contractTypes[4].shortDesc).toBe("Kèm bảng lịch trình thời gian – địa điểm trong Điều 2 và nhiều link bàn giao.");
    expect(new Set(contractTypes.map((t) => t.accent)).size).toBe(6);
  });

  it("seeds five enabled legal bases, the last about both parties' needs", () => {
    const lib = defaultLegalBasisLibrary();
    expect(lib.map((e) => [e.id, e.category])).toEqual([
      ["lb_civil", "law"],
      ["lb_commerce", "law"],
      ["lb_bidding", "procurement"],
      ["lb_decree_214", "procurement"],
      ["lb_needs", "custom"],
    ]);
    expect(lib.every((e) => e.enabledByDefault && e.text.startsWith("Căn cứ"))).toBe(true);
    expect(lib[4].text).toBe("Căn cứ khả năng và nhu cầu của hai bên;");
    lib[0].text = "x";
    expect(defaultLegalBasisLibrary()[0].text).not.toBe("x");
  });

  it.each([
    [undefined, undefined, "Nội dung công việc", false],
    ["", true, "Nội dung công việc", true],
    ["Danh mục", false, "Danh mục", false],
  ])("item columns of (%j, %j)", (label, note, content, showNote) => {
    expect(defaultItemColumns(label, note)).toEqual({
      sttLabel: "STT",
      contentLabel: content,
      unitLabel: "ĐVT",
      quantityLabel: "Số lượng",
      unitPriceLabel: "Đơn giá",
      amountLabel: "Thành tiền",
      noteLabel: "Ghi chú",
      showUnit: true,
      showQuantity: true,
      showUnitPrice: true,
      showAmount: true,
      showNote: showNote,
    });
  });

  it("gives new schedule columns and opinion headings on every call", () => {
    const cols = defaultScheduleColumns();
    expect(cols.map((c) => [c.id, c.label, c.widthPercent])).toEqual([
      ["content", "Nội dung", 44],
      ["timeText", "Thời gian", 26],
      ["location", "Địa điểm", 22],
    ]);
    expect(defaultScheduleColumns()).not.toBe(cols);
    const ops = defaultOpinionSections();
    expect(ops).toHaveLength(3);
    expect(ops[0]).toBe("Ý KIẾN PHỤ TRÁCH BỘ PHẬN KẾ TOÁN");
    for (const h of ops.slice(1)) {
      expect(h).toMatch(/^Ý KIẾN CỦA .+ – .+$/);
      expect(h).toBe(h.toUpperCase());
    }
    ops.pop();
    expect(defaultOpinionSections()).toHaveLength(3);
  });

  it("holds every fixed text in NFC", () => {
    const texts = allTexts([contractTypes, defaultLegalBasisLibrary(), defaultClauses("10_clauses"), defaultClauses("9_clauses")]);
    expect(texts.length).toBeGreaterThan(60);
    expect(texts.filter((t) => t !== t.normalize("NFC"))).toEqual([]);
  });
});
