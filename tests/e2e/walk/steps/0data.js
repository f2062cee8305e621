// What the walk types, per contract type. The checks on the written files (tests/e2e/walk/*.py) read the same
// values from the findings the page reports.
WALK.data = (type) => {
  const n = { design: 1, production: 2, tvc: 3, visual_video: 4, event_media: 5, website: 6 }[type];
  return {
    number: `WALK-${n}7/2026/HĐ`,
    subject: `Gói thầu số ${n}: truyền thông Ngày hội đọc sách ${type}`,
  };
};
