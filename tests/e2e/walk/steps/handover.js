// Step 6 "BG & Thanh toán": the handover record's wording, e-mail, links and closing sentence; the advance payment
// request and the payment proposal. checks_clauses.py looks for every typed text in the documents that print it.

WALK.handoverData = (type) => {
  const n = { design: 1, production: 2, tvc: 3, visual_video: 4, event_media: 5, website: 6 }[type];
  return {
    // Goods (printed matter, shirts) are carried over; services are completed.
    verb: ["production", "event_media"].includes(type)
      ? "đã vận chuyển và bàn giao (Hàng hóa / Áo)"
      : "đã hoàn thành việc (Dịch vụ / Thiết kế / TVC)",
    email: `bangiao${n}@example.vn`,
    linkUrl: (i) => `https://drive.example.vn/wk${n}-${i + 1}`,
    newLink: { label: "Link bản in", url: `https://drive.example.vn/wk${n}-in` },
    footer: "Bên B cam kết sản phẩm đúng hợp đồng.",
    requester: "Lê Văn An",
    department: "Phòng Truyền thông",
    funding: `Nguồn sự nghiệp năm 2026`,
    previous: "10000000",
    current: "5000000",
    departmentHead: "Trần Thị Hoa",
    unitHead: "Phạm Minh Đức",
    paymentAccountant: "Đỗ Thu Hà",
    chiefAccountant: "Vũ Thị Lan",
    recipient: "Giám đốc Trung tâm",
    subjectOverride: `Thanh toán gói thầu số ${n}`,
    contentDetails: "Về nội dung: bộ sản phẩm hoàn chỉnh",
    departmentHeadTitle: "Phó Trưởng phòng",
  };
};

WALK.steps.handover = async (ctx) => {
  const data = WALK.handoverData(ctx.type);
  await WALK.step("6. BG & Thanh toán");
  const field = (label) => WALK.until(() => WALK.field(label), `the field "${label}"`);

  // 1. The handover record.
  const verb = await WALK.choose(await field("Cụm mô tả hành động bàn giao"), data.verb);
  await WALK.type(await field("Email nhận bàn giao file (để trống nếu giao trực tiếp)"), data.email);
  const linkBox = document.querySelector('[data-testid="handover-links"]');
  const rows = () => WALK.all('[data-testid="handover-link"]', linkBox);
  const urlOf = (row) => row.querySelector('input[aria-label="Địa chỉ link"]');
  const labelOf = (row) => row.querySelector('input[aria-label="Nhãn (VD: Link TVC)"]');
  const links = [];
  // The links the type starts with have their labels and no address yet: each gets one.
  for (const [i, row] of rows().entries()) {
    if (urlOf(row).value.trim() !== "") continue;
    await WALK.type(urlOf(row), data.linkUrl(i));
    links.push({ label: labelOf(row).value, url: data.linkUrl(i) });
  }
  const count = rows().length;
  await WALK.click(WALK.button("+ Thêm link", linkBox), () => rows().length === count + 1, "a new link row");
  const added = rows().at(-1);
  await WALK.type(labelOf(added), data.newLink.label);
  await WALK.type(urlOf(added), data.newLink.url);
  links.push(data.newLink);
  await WALK.type(await field("Câu cam kết cuối Biên bản bàn giao"), data.footer);

  // 3. The two payment papers (the competitive quotations of section 2 are the items step's business).
  const typeInto = async (label, value) => WALK.type(await field(label), value);
  await typeInto("Họ tên người đề nghị thanh toán", data.requester);
  await typeInto("Phòng / Bộ phận", data.department);
  await typeInto("Nguồn kinh phí", data.funding);
  await typeInto("Tạm ứng kỳ trước chưa chi hết (VNĐ)", data.previous);
  await typeInto("Số tạm ứng kỳ này (VNĐ)", data.current);
  await typeInto("Lãnh đạo phòng", data.departmentHead);
  await typeInto("Thủ trưởng đơn vị", data.unitHead);
  await typeInto("Kế toán thanh toán", data.paymentAccountant);
  await typeInto("Kế toán trưởng", data.chiefAccountant);
  await typeInto("Kính trình", data.recipient);
  await typeInto("Tiêu đề dưới chữ PHIẾU TRÌNH (để trống = tự lấy theo Đối tượng HĐ)", data.subjectOverride);
  const proposal = document.querySelector('[data-testid="proposal-box"]');
  const details = WALK.all("span", proposal)
    .find((s) => WALK.text(s) === "Chi tiết mục Nội dung thực hiện (để trống = tự điền theo tên gói thầu)")
    ?.parentElement.querySelector('[role="textbox"]');
  await WALK.type(details, data.contentDetails);
  await typeInto("Chức danh người duyệt phòng (trái)", data.departmentHeadTitle);

  // The settlement the screen works out from the two advances, to be found again in the advance request.
  const line = WALK.text(document.querySelector('[data-testid="settlement-line"]'));
  const figures = [...line.matchAll(/([\d.]+)\s*đ/g)].map((m) => m[1]);
  await WALK.until(() => WALK.saved(), "the autosave");
  const { linkUrl: _linkUrl, newLink: _newLink, verb: _wanted, ...typed } = data;
  WALK.report("handover", {
    ...typed,
    verb: verb.value,
    links,
    settlement: { line, requested: figures[0], balance: figures[1], surplus: line.includes("Thừa nộp trả") },
  });
};
