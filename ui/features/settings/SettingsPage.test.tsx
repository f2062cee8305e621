// @vitest-environment jsdom
// The settings page over stored values that none of its choices names, or that the documents cannot use: each
// field shows what the documents print with, and showing them stores nothing.
import { act } from "react";
import { DocumentPreview } from "../../documents/preview/DocumentPreview";
import { defaultWorkspace, newContract } from "../../model";
import { bodyRoot, stubLayout, typeInto } from "../../test/dom";
import { pageOverStored } from "../../test/storedPage";
import { SettingsPage } from "./SettingsPage";

stubLayout();

const storedSettings = {
  ...defaultWorkspace().settings,
  preset: "nd30_2020",
  fontSizePt: 12,
  lineSpacing: 1.5,
  marginTopMm: -5,
  marginLeftMm: 25,
  showPageNumbers: true,
  defaultExportMode: "zip",
  defaultExportFormat: "xlsx",
};

/** The choice list inside the label whose text begins with `label`. */
const choice = (root: ParentNode, label: string): HTMLSelectElement => {
  const found = [...root.querySelectorAll("label")].find((l) => l.querySelector("span")?.textContent === label);
  const control = found?.querySelector("select");
  if (!control) throw new Error(`no choice "${label}"`);
  return control;
};
const select = (root: ParentNode, label: string) => {
  const control = choice(root, label);
  return { value: control.value, shown: control.selectedOptions[0]?.textContent, options: [...control.options].map((o) => o.textContent) };
};

test("stored values show as the documents print them, and stay as stored", async () => {
  const { container, store, close } = await pageOverStored({ schemaVersion: 2, settings: storedSettings, contracts: [] }, <SettingsPage />);
  try {
    expect(select(container, "Cỡ chữ văn bản chính")).toEqual({
      value: "12",
      shown: "12 pt",
      options: ["12 pt", "13 pt (Gọn trang)", "13.5 pt (Cân đối)", "14 pt (Rõ chữ chuẩn)"],
    });
    expect(select(container, "Giãn dòng")).toEqual({
      value: "1.5",
      shown: "1.50",
      options: ["1.15 (Tiết kiệm trang)", "1.20 (Chuẩn NĐ 30)", "1.30 (Thoáng mắt)", "1.50"],
    });
    // The sheet is set in the same size and spacing.
    const settings = store.getState().workspace.settings;
    const { container: sheetBox, root, unmount } = bodyRoot();
    act(() => root.render(<DocumentPreview contract={newContract("design", defaultWorkspace())} settings={settings} signatures={[]} kind="contract" />));
    const sheet = sheetBox.querySelector<HTMLElement>(".a4-doc-sheet")!;
    expect([sheet.style.fontSize, sheet.style.lineHeight]).toEqual(["12pt", "1.5"]);
    unmount();

    // A top margin below zero prints as the preset's; with another left margin no preset card stands for the page.
    const margin = (member: string) => container.querySelector<HTMLInputElement>(`[data-testid=margin-${member}]`)!.value;
    expect(["marginTopMm", "marginBottomMm", "marginLeftMm", "marginRightMm"].map(margin)).toEqual(["20", "20", "25", "15"]);
    const pressed = [...container.querySelectorAll("[data-testid^=preset-]")].map((card) => card.getAttribute("aria-pressed"));
    expect(pressed).toEqual(["false", "false"]);

    expect(container.querySelector<HTMLInputElement>("[data-testid=show-page-numbers]")!.checked).toBe(true);
    expect(select(container, "Kiểu đóng gói bộ hồ sơ").value).toBe("split");
    expect(select(container, "Định dạng xuất mặc định").value).toBe("docx");

    expect(store.getState().workspace.settings).toMatchObject({ fontSizePt: 12, lineSpacing: 1.5, marginTopMm: -5, defaultExportFormat: "xlsx" });

    // A listed size chosen is stored; the stored value is then one of the choices.
    typeInto(choice(container, "Cỡ chữ văn bản chính"), "13.5");
    expect(store.getState().workspace.settings.fontSizePt).toBe(13.5);
    expect(select(container, "Cỡ chữ văn bản chính").options).toHaveLength(3);
  } finally {
    close();
  }
});
