import type { DocKind } from "../../calc";
import { factoryContract } from "../../test/documents/fixtures";
import { openDocx, wEls } from "../../test/documents/test-harness";
import type { WindowsPrinterInfo } from "../../host";
import { defaultSettings, type Contract } from "../../model";
import { fails, fakeHost } from "../../test/fakeHost";
import {
  coreKinds,
  exportKindsHeading,
  initialPrinter,
  kindsToPrint,
  loadPrinters,
  offeredKinds,
  printerOptionLabel,
  printTexts,
  readCopies,
  runOpenInWord,
  runPrint,
  toggleKind,
  type PrintView,
} from "./dialogLogic";
import { clockHeldAt } from "../../test/clock";


clockHeldAt();

let contract: Contract;
beforeAll(() => {
  contract = { ...factoryContract("design"), contractNumber: "15/2025/HĐKT", useScriptAnnex: false };
});

describe("kinds and their count", () => {
  it("offers eight kinds without the script annex and nine with it, in set order", () => {
    expect(offeredKinds({ useScriptAnnex: false })).toEqual([
      "contract",
      "acceptance",
      "liquidation",
      "handover",
      "quote_main",
      "quotes_competitive",
      "payment_advance",
      "payment_proposal",
    ]);
    expect(offeredKinds({ useScriptAnnex: true }).at(-1)).toBe("annex_script");
  });

  it("counts the chosen kinds that are offered", () => {
    const eight = offeredKinds({ useScriptAnnex: false });
    const nine = offeredKinds({ useScriptAnnex: true });
    expect(exportKindsHeading(eight, eight)).toBe("1. Chọn văn bản cần xuất (8/8)");
    expect(exportKindsHeading(eight, coreKinds)).toBe("1. Chọn văn bản cần xuất (5/8)");
    expect(exportKindsHeading(nine, coreKinds)).toBe("1. Chọn văn bản cần xuất (5/9)");
    // A kind chosen but not offered (the annex of a contract without it) is not counted.
    expect(exportKindsHeading(eight, ["contract", "annex_script"])).toBe("1. Chọn văn bản cần xuất (1/8)");
    expect(exportKindsHeading(eight, [])).toBe("1. Chọn văn bản cần xuất (0/8)");
  });

  it("toggles a kind in and out", () => {
    const once = toggleKind(["contract", "handover"], "handover");
    expect(once).toEqual(["contract"]);
    expect(toggleKind(once, "acceptance")).toEqual(["contract", "acceptance"]);
  });

  it("prints the viewed kind, or the chosen offered kinds in set order", () => {
    const offered = offeredKinds({ useScriptAnnex: false });
    const cases: [Parameters<typeof kindsToPrint>[0], string, DocKind[], DocKind[]][] = [
      ["current", "quotes_competitive", ["contract"], ["quotes_competitive"]],
      ["current", "not_a_kind", [], ["contract"]],
      ["bundle", "contract", ["payment_advance", "contract", "annex_script", "handover"], ["contract", "handover", "payment_advance"]],
      ["bundle", "contract", [], []],
    ];
    for (const [scope, active, chosen, expected] of cases) {
      expect(kindsToPrint(scope, active, offered, chosen), `${scope} ${active}`).toEqual(expected);
    }
  });
});

describe("copies", () => {
  it.each([
    ["", 1],
    ["0", 1],
    ["1", 1],
    ["30", 30],
    ["2.5", 2],
    ["7.99", 7],
    ["-3", 1],
    ["0.4", 1],
    ["abc", 1],
    [" 4 ", 4],
  ])("%j gives %i", (text, copies) => {
    expect(readCopies(text)).toBe(copies);
  });
});

describe("printers", () => {
  const p = (name: string, isDefault = false, status = "Sẵn sàng"): WindowsPrinterInfo => ({ name, isDefault, status });

  it("selects the default printer, else the first, else none", () => {
    expect(initialPrinter([p("A"), p("B", true), p("C")])).toBe("B");
    expect(initialPrinter([p("A"), p("B")])).toBe("A");
    expect(initialPrinter([])).toBe("");
  });

  it("names the default and the status in the option", () => {
    expect(printerOptionLabel(p("Canon LBP", true))).toBe("Canon LBP (Mặc định) — Sẵn sàng");
    expect(printerOptionLabel(p("HP", false, "Tạm dừng"))).toBe("HP — Tạm dừng");
  });

  it("loads the host's list, and turns a failure into a warning", async () => {
    const notices: [string, string][] = [];
    const view = { notify: (m: string, t: string) => void notices.push([m, t]) };
    const list = [p("A"), p("B", true)];
    const ok = fakeHost({ answers: { list_windows_printers: list } });
    expect(await loadPrinters(ok.host, view)).toEqual({ printers: list, selected: "B" });
    const bad = fakeHost({ answers: { list_windows_printers: fails("Không lấy được danh sách máy in: lpstat lỗi") } });
    expect(await loadPrinters(bad.host, view)).toBeNull();
    expect(notices).toEqual([["Không lấy được danh sách máy in: lpstat lỗi", "warning"]]);
  });
});

/** A recording view of the print dialog. */
function recorder() {
  const log: unknown[][] = [];
  const view: PrintView = {
    notify: (m, t) => void log.push(["notify", m, t]),
    setAction: (a) => void log.push(["action", a]),
    setResult: (r) => void log.push(["result", r]),
    browserPrint: () => void log.push(["browserPrint"]),
  };
  return { log, view };
}

const job = (kinds: DocKind[]) => ({
  contract,
  settings: defaultSettings,
  signatures: [],
  kinds,
  includeSignatures: false,
});

/** The text of the document body in a DOCX given as Base64. */
function docxBodyText(base64: string): string {
  return wEls(openDocx(base64).document, "t")
    .map((t) => t.textContent)
    .join("");
}

describe("printing through the host", () => {
  it("sends one merged file of the kinds, the printer and the copies, and shows the host's reply", async () => {
    const fake = fakeHost({ answers: { print_docx_with_word: "Đã gửi lệnh in (2 bản) thành công." } });
    const { log, view } = recorder();
    await runPrint({ ...job(["contract", "handover"]), printerName: "QuenlarTest", copies: 2, wordAvailable: true }, view, fake.host);
    const [args] = fake.argsOf("print_docx_with_word");
    expect({ ...args, base64Data: undefined }).toEqual({
      base64Data: undefined,
      fileName: "BoHoSo_15_2025_HDKT.docx",
      printerName: "QuenlarTest",
      copies: 2,
    });
    const text = docxBodyText(args.base64Data);
    expect(text).toContain("HỢP ĐỒNG");
    expect(text).toContain("BIÊN BẢN BÀN GIAO");
    expect(text).not.toContain("BIÊN BẢN NGHIỆM THU");
    expect(log).toEqual([
      ["action", "print"],
      ["result", null],
      ["result", "Đã gửi lệnh in (2 bản) thành công."],
      ["notify", "Đã gửi lệnh in (2 bản) thành công.", "success"],
      ["action", null],
    ]);
  });

  it("asks for the default printer when none is selected", async () => {
    const fake = fakeHost({ answers: { print_docx_with_word: "ok" } });
    await runPrint({ ...job(["contract"]), printerName: "", copies: 1, wordAvailable: true }, recorder().view, fake.host);
    expect(fake.argsOf("print_docx_with_word")[0].printerName).toBeNull();
  });

  it("reports the host's failure and ends the action", async () => {
    const fake = fakeHost({ answers: { print_docx_with_word: fails("Không in được: máy in không phản hồi") } });
    const { log, view } = recorder();
    await runPrint({ ...job(["contract"]), printerName: "A", copies: 1, wordAvailable: true }, view, fake.host);
    expect(log).toEqual([
      ["action", "print"],
      ["result", null],
      ["notify", "Không in được: máy in không phản hồi", "error"],
      ["action", null],
    ]);
  });

  it("falls back to the page's print without the host or the office program, and warns on no kind", async () => {
    const cases: [desktop: boolean, word: boolean, kinds: DocKind[], expected: unknown[][]][] = [
      [false, true, ["contract"], [["browserPrint"]]],
      [true, false, ["contract"], [["browserPrint"]]],
      [true, true, [], [["notify", printTexts.noKindPrint, "warning"]]],
    ];
    for (const [desktop, word, kinds, expected] of cases) {
      const fake = fakeHost({ desktop });
      const { log, view } = recorder();
      await runPrint({ ...job(kinds), printerName: "", copies: 1, wordAvailable: word }, view, fake.host);
      expect(log, `${desktop} ${word} ${kinds}`).toEqual(expected);
      expect(fake.argsOf("print_docx_with_word")).toEqual([]);
    }
  });
});

describe("opening in the office program", () => {
  it("hands the merged file over whether or not the program was detected", async () => {
    const fake = fakeHost({ answers: { open_docx_in_word: "/tmp/x/BoHoSo_15_2025_HDKT.docx" } });
    const { log, view } = recorder();
    await runOpenInWord(job(["quote_main"]), view, fake.host);
    expect(fake.argsOf("open_docx_in_word").map((a) => a.fileName)).toEqual(["BoHoSo_15_2025_HDKT.docx"]);
    expect(log).toEqual([["action", "word"], ["notify", "Đã mở văn bản trong Microsoft Word.", "success"], ["action", null]]);
  });

  it("warns on no kind and reports a failure", async () => {
    const fake = fakeHost({ answers: { open_docx_in_word: fails("Không mở được tệp: no soffice") } });
    const empty = recorder();
    await runOpenInWord(job([]), empty.view, fake.host);
    expect(empty.log).toEqual([["notify", printTexts.noKindOpen, "warning"]]);
    const failed = recorder();
    await runOpenInWord(job(["contract"]), failed.view, fake.host);
    expect(failed.log).toEqual([["action", "word"], ["notify", "Không mở được tệp: no soffice", "error"], ["action", null]]);
  });
});
