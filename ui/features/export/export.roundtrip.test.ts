// Across both halves: the page's export procedure, through the page's real bridge, hands the full set of a new
// contract to the real host command save_bundle_files (run by the dispatch_request test executable), which
// writes it and converts it to PDF with LibreOffice; the PDFs are then read back with pdftotext.
// Runs from CTest (integration.export.roundtrip), which names the built executable in QUENLAR_DISPATCH_REQUEST.
import { execFile } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { amountInWords, contractTotals, documentKindsFor } from "../../calc";
import { defaultWorkspace, newContract, type Contract } from "../../model";
import { runExport, type ExportView } from "./runExport";
import { createDesktopHost, detectWordAvailable, type PageBridge } from "../../host";

const run = promisify(execFile);
const driver = process.env.QUENLAR_DISPATCH_REQUEST;

/**
 * The page-side host object, answering every call through the real dispatcher, as the window's shim does. The host
 * and the office program it starts keep their home, settings, cache and scratch files under `work`.
 */
function hostThroughDispatcher(work: string, folder: string): PageBridge {
  let n = 0;
  const own = (name: string) => {
    const path = join(work, name);
    mkdirSync(path, { recursive: true });
    return path;
  };
  const env = {
    ...process.env,
    HOME: own("home"),
    XDG_DATA_HOME: own("data"),
    XDG_CONFIG_HOME: own("config"),
    XDG_CACHE_HOME: own("cache"),
    XDG_STATE_HOME: own("state"),
    TMPDIR: own("tmp"),
  };
  return {
    async invoke(cmd, args) {
      const file = join(work, `request-${++n}.json`);
      writeFileSync(file, JSON.stringify({ cmd, args }));
      const { stdout } = await run(driver!, [file], { maxBuffer: 64 << 20, env });
      const envelope = JSON.parse(stdout) as { ok: boolean; value?: unknown; error?: string };
      if (!envelope.ok) throw envelope.error;
      return envelope.value;
    },
    listen: async () => () => {},
    dialog: {
      open: async () => folder,
      save: async () => null,
      message: async () => {},
    },
  };
}

function normalized(text: string): string {
  return text.normalize("NFC").replace(/\s+/g, " ");
}

describe.skipIf(!driver)("a new contract's full set, written and converted by the host", () => {
  let work: string;
  beforeAll(() => {
    work = mkdtempSync(join(tmpdir(), "quenlar-export-"));
  });
  afterAll(() => {
    rmSync(work, { recursive: true, force: true });
  });

  test("ten Word files and ten PDFs, the contract's PDF with its number and amount in words", async () => {
    const out = join(work, "Xuất ra");
    const host = createDesktopHost(hostThroughDispatcher(work, out));
    const workspace = defaultWorkspace();
    const contract: Contract = { ...newContract("tvc", workspace), contractNumber: "27/2025/HĐKT" };
    const kinds = documentKindsFor(contract).map((k) => k.kind);
    expect(kinds).toHaveLength(9);
    expect(contract.competitiveQuotes).toHaveLength(2);

    const wordAvailable = await detectWordAvailable(host);
    expect(wordAvailable).toBe(true);
    const notes: [string, string][] = [];
    const view: ExportView = { setBusy: () => {}, setResult: () => {}, notify: (m, tone) => notes.push([tone, m]) };
    const result = await runExport(
      {
        contract,
        settings: workspace.settings,
        signatures: workspace.signatures,
        wordAvailable,
        kinds,
        mode: "split",
        format: "both",
        includeSignatures: true,
      },
      view,
      host,
    );

    expect(notes).toEqual([["success", "Đã xuất trọn bộ hồ sơ thành công!"]]);
    const folder = join(out, "HoSo_27_2025_HĐKT");
    expect(result).toEqual({
      message: "Đã xuất thành công 10 tệp Word (.docx) và 10 tệp PDF (.pdf) vào thư mục.",
      outputPath: folder,
    });
    const stems = [
      "01_Hop_dong",
      "02_Bien_ban_nghiem_thu",
      "03_Bien_ban_thanh_ly",
      "04_Bien_ban_ban_giao",
      "05_Bang_bao_gia_chinh",
      "06_Bao_gia_canh_tranh_1",
      "06_Bao_gia_canh_tranh_2",
      "07_Giay_de_nghi_thanh_toan_tam_ung",
      "08_Phieu_trinh_yeu_cau_thanh_toan",
      "09_Phu_luc_kich_ban",
    ].map((prefix) => `${prefix}_27_2025_HDKT`);
    expect(readdirSync(folder).sort()).toEqual(stems.flatMap((s) => [`${s}.docx`, `${s}.pdf`]).sort());

    const { stdout } = await run("pdftotext", ["-enc", "UTF-8", join(folder, `${stems[0]}.pdf`), "-"]);
    const text = normalized(stdout);
    expect(text).toContain("27/2025/HĐKT");
    const total = contractTotals(contract).grandTotal;
    expect(total).toBeGreaterThan(0);
    expect(text).toContain(normalized(amountInWords(total)));
  }, 180_000);
});
