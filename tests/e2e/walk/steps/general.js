// Step 1 "1. Chung & Ngày": the type the dashboard gave, every text, the content column's title and every date of
// the set, typed into their labelled fields.
WALK.steps.general = async (ctx) => {
  const data = WALK.data(ctx.type);
  const number = await WALK.until(() => WALK.field("Số hợp đồng *"), "the number field");
  const type = WALK.field("Loại hợp đồng");
  const shownType = WALK.text(type.selectedOptions[0]);
  if (shownType !== data.typeName) throw new Error(`the new set is of type "${shownType}", not "${data.typeName}"`);

  await WALK.type(number, data.number);
  for (const [label, value] of Object.entries(data.general)) await WALK.type(WALK.field(label), value);
  await WALK.type(WALK.field("Tên gói thầu / Đối tượng hợp đồng *"), data.subject);
  await WALK.choose(WALK.field("Tiêu đề cột bảng hạng mục (đồng bộ toàn bộ hồ sơ)"), data.contentTitle);
  for (const [label, iso] of Object.entries(data.dates)) await WALK.date(WALK.field(label), iso);
  await WALK.type(WALK.field("Hiệu lực báo giá (ngày)"), data.validityDays);

  WALK.report("typed", {
    number: data.number,
    subject: data.subject,
    general: {
      "Loại hợp đồng": data.typeName,
      "Số hợp đồng *": data.number,
      "Tên gói thầu / Đối tượng hợp đồng *": data.subject,
      "Tiêu đề cột bảng hạng mục (đồng bộ toàn bộ hồ sơ)": data.contentTitle,
      "Hiệu lực báo giá (ngày)": data.validityDays,
      ...data.general,
      ...Object.fromEntries(Object.entries(data.dates).map(([label, iso]) => [label, WALK.shownDate(iso)])),
    },
  });
};

// What step 1 shows, label → value (the reopen phase reports the same and the driver compares the two).
WALK.steps.generalShown = () => {
  const labels = ["Loại hợp đồng", "Số hợp đồng *", "Tên gói thầu / Đối tượng hợp đồng *",
    "Tiêu đề cột bảng hạng mục (đồng bộ toàn bộ hồ sơ)", "Hiệu lực báo giá (ngày)",
    ...Object.keys(WALK.data("design").general), ...Object.keys(WALK.data("design").dates)];
  return Object.fromEntries(labels.map((label) => {
    const el = WALK.field(label);
    return [label, el?.tagName === "SELECT" ? WALK.text(el.selectedOptions[0]) : el?.value ?? null];
  }));
};
