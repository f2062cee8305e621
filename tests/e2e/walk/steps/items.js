// Step "4. Hạng mục & Giá": a group row on top with every item under it, the items' quantities and prices typed,
// one item added, VAT added on top of the prices, the payment split over two sources, and whichever of the event
// schedule, the phases and the script annex the type uses. Then the two competitive quotations of step 6. The
// figures the screen and the preview show are reported ("amounts", "quotes") for checks_items.py.
(() => {
  const W = WALK;
  const cards = (kind, within = document) => W.all(`[data-testid="${kind}"]`, within);
  const rowsOfTable = () => [...(document.querySelector('[data-testid="item-cards"]')?.children ?? [])];
  const byAria = (label, within = document) => W.all(`[aria-label="${label}"]`, within)[0] ?? null;
  const textbox = (placeholder, within) => W.all(`[role="textbox"][aria-placeholder="${placeholder}"]`, within)[0] ?? null;
  // "12.345.678 đồng" → 12345678
  const figure = (shown) => Number(String(shown).replace(/[^\d-]/g, "")) || 0;

  const pick = W.choose;

  const totalsShown = () => {
    const box = document.querySelector('[data-testid="items-totals"]');
    const lines = Object.fromEntries(
      W.all("div", box).filter((d) => d.querySelector("dt")).map((d) => [W.text(d.querySelector("dt")), W.text(d.querySelector("dd"))]),
    );
    const words = W.text(W.all("dd", box).find((d) => W.text(d).startsWith("Bằng chữ:"))).replace(/^Bằng chữ:\s*/, "");
    return { lines, words };
  };

  // The group row first: added (when the type has none) and moved up above every item.
  const groupOnTop = async (title) => {
    if (cards("group-card").length === 0) {
      await W.click(W.button("Thêm nhóm (I, II...)"), () => cards("group-card").length === 1, "the new group row");
    }
    const group = cards("group-card")[0];
    while (rowsOfTable().indexOf(group) > 0) {
      const at = rowsOfTable().indexOf(group);
      await W.click(W.button("Lên", group), () => rowsOfTable().indexOf(group) === at - 1, "the group row one place up");
    }
    await W.type(W.field("Tên nhóm", group), title);
    return group;
  };

  const priceItem = async (card, { quantity, unitPrice }) => {
    await W.type(W.field("Số lượng", card), quantity);
    await W.type(W.field("Đơn giá (VNĐ)", card), unitPrice);
  };

  const splitAcrossTwo = async (data) => {
    const box = W.field("Chia nguồn thanh toán từ nhiều tài khoản Bên A");
    if (!box.checked) await W.click(box, () => cards("split-row").length > 0, "the split's rows");
    while (cards("split-row").length > 1) {
      const n = cards("split-row").length;
      await W.click(W.button("Xóa", cards("split-row").at(-1)), () => cards("split-row").length === n - 1, "a split row removed");
    }
    const grand = figure(totalsShown().lines["TỔNG GIÁ TRỊ HỢP ĐỒNG:"]);
    const first = Math.round((grand * data.firstShare) / 1000) * 1000;
    const [row1] = cards("split-row");
    await W.type(W.field("Số tiền", row1), String(first));
    if (!W.field("Số tài khoản 1", row1).value.trim()) await W.type(W.field("Số tài khoản 1", row1), data.bank.account);
    if (!W.field("Ngân hàng", row1).value.trim()) await W.type(W.field("Ngân hàng", row1), data.bank.name);
    await W.click(W.button("+ Thêm nguồn tài khoản"), () => cards("split-row").length === 2, "the second payment source");
    const row2 = cards("split-row")[1];
    await W.type(W.field("Số tài khoản 2", row2), data.bank.account);
    await W.type(W.field("Ngân hàng", row2), data.bank.name);
    const balance = await W.until(() => W.text(document.querySelector('[data-testid="split-balance"]')), "the balance line");
    const rows = cards("split-row").map((row, i) => ({
      account: W.field(`Số tài khoản ${i + 1}`, row).value,
      bank: W.field("Ngân hàng", row).value,
      amount: Number(W.field("Số tiền", row).value),
    }));
    return { rows, balance };
  };

  // The extra part of Article 2 the type uses: its schedule, its phases or its script annex (when switched on).
  const typeExtras = async (data) => {
    const on = (label) => W.field(label)?.checked === true;
    const extras = {};
    if (on("Bảng lịch trình thời gian – địa điểm (Tùy biến cột & soạn thảo như Word)")) {
      const n = cards("schedule-row").length;
      await W.click(W.button("+ Thêm dòng lịch trình"), () => cards("schedule-row").length === n + 1, "a schedule row");
      const row = cards("schedule-row").at(-1);
      await W.type(textbox("Nội dung thực hiện...", row), data.schedule.content);
      await W.type(textbox("VD: Từ 13h30 đến 16h30", row), data.schedule.time);
      await W.type(textbox("Địa điểm tổ chức", row), data.schedule.place);
      extras.schedule = data.schedule;
    }
    if (on("Chia tiến độ nhiều giai đoạn (tự sinh nhiều Biên bản bàn giao)")) {
      const n = cards("phase-card").length;
      await W.click(W.button("+ Thêm giai đoạn"), () => cards("phase-card").length === n + 1, "a phase");
      const phase = cards("phase-card").at(-1);
      await W.type(W.field(`Tên giai đoạn ${n + 1}`, phase), data.phase.title);
      await W.type(W.field("Khoảng thời gian", phase), data.phase.range);
      await W.type(textbox("Mô tả công việc của giai đoạn...", phase), data.phase.summary);
      await W.type(textbox("Danh sách hạng mục bàn giao từng dòng (+ ...)", phase), data.phase.deliverables);
      extras.phase = data.phase;
    }
    if (on("Kèm Phụ lục Kịch bản TVC (VOICE | TEXT HIỂN THỊ)")) {
      const n = cards("script-row").length;
      await W.click(W.button("+ Thêm phân cảnh kịch bản"), () => cards("script-row").length === n + 1, "a script scene");
      const row = cards("script-row").at(-1);
      await W.type(textbox("Lời bình (VOICE)", row), data.scene.voice);
      await W.type(textbox("Chữ hiển thị (TEXT HIỂN THỊ)", row), data.scene.display);
      extras.scene = data.scene;
    }
    return extras;
  };

  // The sheet of one document kind in the preview: its text, once it shows `expected`.
  const sheetOf = async (tabLabel, expected) => {
    const tab = W.all('[data-testid="kind-tab"]').find((t) => W.text(t) === tabLabel);
    if (tab && tab.getAttribute("aria-pressed") !== "true") await W.click(tab, () => tab.getAttribute("aria-pressed") === "true", "the tab " + tabLabel);
    const sheet = () => W.text(document.querySelector('[data-testid="sheet-column"]'));
    await W.until(() => sheet().includes(expected), "the preview to show " + expected);
    return sheet();
  };

  const wordsIn = (text) => [...text.matchAll(/Bằng chữ: ([^)]*)\)/g)].map((m) => m[1].trim());

  W.steps.items = async (ctx) => {
    const data = W.itemsData(ctx.type);
    await W.step("4. Hạng mục & Giá");
    await W.until(() => W.button("Thêm hạng mục"), "the items step");

    const existing = cards("item-card");
    await groupOnTop(data.group);
    for (const [i, card] of existing.entries()) await priceItem(card, data.existing[i]);
    const n = cards("item-card").length;
    await W.click(W.button("Thêm hạng mục"), () => cards("item-card").length === n + 1, "the new item");
    const added = cards("item-card").at(-1);
    await W.type(W.field("Tiêu đề hạng mục", added), data.added.title);
    await W.type(W.field("ĐVT", added), data.added.unit);
    await priceItem(added, data.added);

    await pick(W.field("Cách tính thuế VAT"), "Đơn giá chưa VAT — Cộng thêm dòng thuế VAT");
    const rate = await W.until(() => W.field("Thuế suất (%)"), "the VAT rate");
    await pick(rate, data.vatRate);

    const table = rowsOfTable().map((row) =>
      row.dataset.testid === "group-card"
        ? { group: W.field("Tên nhóm", row).value, numeral: W.field("Số nhóm", row).value, sum: W.text(row.querySelector('[data-testid="group-sum"]')) }
        : {
            stt: W.text(row.querySelector('[data-testid="item-stt"]')),
            title: W.field("Tiêu đề hạng mục", row).value,
            quantity: Number(W.field("Số lượng", row).value),
            unitPrice: Number(W.field("Đơn giá (VNĐ)", row).value),
            amount: W.text(row.querySelector('[data-testid="item-amount"]')),
          },
    );
    const splits = await splitAcrossTwo(data);
    const extras = await typeExtras(data);
    const shown = totalsShown();
    const sheet = await sheetOf("1. Hợp đồng", shown.lines["TỔNG GIÁ TRỊ HỢP ĐỒNG:"].replace(/ đồng$/, ""));
    const preview = wordsIn(sheet);
    W.report("amounts", {
      vatRate: Number(data.vatRate.replace("%", "")),
      table,
      subtotal: shown.lines["Tổng cộng (Chưa VAT):"],
      vat: shown.lines[`Thuế VAT (${data.vatRate.replace("%", "")}%):`],
      total: shown.lines["TỔNG GIÁ TRỊ HỢP ĐỒNG:"],
      words: shown.words,
      previewWords: preview,
      splits,
      extras,
      quoteRaise: data.quotes.raise,
    });
    await quotations(data, sheet);
  };

  // Step 6's competitive quotations: the first from the directory (another contractor than Party B) with the
  // suggested prices, the second typed with prices a fifth above the contract's.
  const quotations = async (data, contractText) => {
    await W.step("6. BG & Thanh toán");
    await W.until(() => W.button("Thêm đơn vị"), "the quotations");
    while (cards("quote-card").length < 2) {
      const n = cards("quote-card").length;
      await W.click(W.button("Thêm đơn vị"), () => cards("quote-card").length === n + 1, "another quotation");
    }
    const [first, second] = cards("quote-card");
    const list = first.querySelector('select[aria-label="Chọn từ Danh bạ"]');
    const upper = contractText.toLocaleUpperCase("vi");
    const other = [...list.options].slice(1).map(W.text).find((name) => !upper.includes(name.toLocaleUpperCase("vi")));
    if (!other) throw new Error("no contractor in the directory besides Party B");
    await pick(list, other);
    await W.until(() => byAria("Tên Công ty báo giá cạnh tranh", first).value === other, "the chosen vendor's name");
    const prices = (card) => W.all('[data-testid="quote-prices"] input[type="number"]', card);
    const totalOf = (card) => W.text(card.querySelector('[data-testid="quote-total"] [data-tone]'));
    const before = totalOf(first);
    await W.click(W.button("Gợi ý +5%", first), () => totalOf(first) !== before, "the suggested prices");

    await W.type(byAria("Tên Công ty báo giá cạnh tranh", second), data.quotes.typedVendor);
    await W.type(byAria("Người đại diện", second), data.quotes.typedRep);
    for (const field of prices(second)) {
      const own = Number(field.value);
      await W.type(field, String(Math.round((own * data.quotes.raise) / 1000) * 1000));
    }
    const read = (card) => ({
      vendor: byAria("Tên Công ty báo giá cạnh tranh", card).value,
      prices: prices(card).map((f) => Number(f.value)),
      total: totalOf(card),
      tone: card.querySelector('[data-testid="quote-total"] [data-tone]').dataset.tone,
    });
    const quotes = [read(first), read(second)];
    W.report("quotes", quotes);
    await sheetOf("6. BG cạnh tranh", quotes[1].total.replace(/ đ .*/, ""));
    // One sheet per quotation, in order: the words each one reads.
    W.report("quoteWords", W.all('[data-testid="sheet-column"] .a4-doc-sheet').map((s) => wordsIn(W.text(s))));
    // The preview's issues that these figures could raise: a zero value, a split that does not add up, a quotation
    // not above the contract's price.
    const ours = /bằng 0 đồng|Tổng phân bổ|Báo giá cạnh tranh/;
    W.report("itemIssues", W.all('[data-testid="issue-link"]').map(W.text).filter((t) => ours.test(t)));
  };
})();
