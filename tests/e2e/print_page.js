// Test page script for the print test: lays two sheets of a contract set over the page, with the page margins in
// an @page rule as the preview writes them, and asks the page to print.
(() => {
  const report = (name, value) => console.log("E2E " + JSON.stringify({ name, value }));
  const sheet = (lines) => {
    const div = document.createElement("div");
    div.className = "e2e-sheet";
    for (const text of lines) {
      const p = document.createElement("p");
      p.textContent = text;
      div.appendChild(p);
    }
    return div;
  };
  setTimeout(() => {
    const root = document.getElementById("root");
    // The shell is left out of the print: only the sheets stay.
    if (root) root.remove();
    const style = document.createElement("style");
    style.textContent =
      "@page { size: A4 portrait; margin: 25mm 15mm 20mm 30mm; }" +
      "body { margin: 0; background: #fff; }" +
      ".e2e-sheet { font: 13.5pt/1.2 'Times New Roman', Times, serif; color: #000; break-before: page; }" +
      ".e2e-sheet p { margin: 0; }";
    document.head.appendChild(style);
    document.body.appendChild(sheet(["HỢP ĐỒNG", "Hợp đồng số: 15/2025/HĐKT"]));
    document.body.appendChild(sheet(["BIÊN BẢN NGHIỆM THU HỢP ĐỒNG"]));
    report("ready", true);
    window.print();
    report("printed", true);
  }, 300);
})();
