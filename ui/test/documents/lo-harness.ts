// Test support: LibreOffice converts Word files to PDF in one run, and poppler reads the text of each page back.
import { execFile } from "node:child_process";
import { join } from "node:path";
import { promisify } from "node:util";

export const run = promisify(execFile);

/**
 * Converts the Word files to PDF next to outDir's other files, with a private LibreOffice profile under outDir, and
 * its home, settings and cache there too: nothing of its run lands in the home of the person running the tests.
 */
export async function convertToPdf(outDir: string, files: readonly string[]): Promise<void> {
  const home = join(outDir, "home");
  await run(
    "soffice",
    [`-env:UserInstallation=file://${join(outDir, "profile")}`, "--headless", "--convert-to", "pdf", "--outdir", outDir, ...files],
    {
      timeout: 240_000,
      env: { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, ".config"), XDG_CACHE_HOME: join(home, ".cache"), XDG_DATA_HOME: join(home, ".local/share") },
    },
  );
}

/** The text of each page of a PDF, lines trimmed, empty lines dropped. */
export async function pages(pdf: string): Promise<string[][]> {
  const { stdout: info } = await run("pdfinfo", [pdf]);
  const count = Number(/^Pages:\s+(\d+)/m.exec(info)?.[1]);
  const out: string[][] = [];
  for (let page = 1; page <= count; page++) {
    const { stdout } = await run("pdftotext", ["-f", String(page), "-l", String(page), "-layout", pdf, "-"]);
    out.push(
      stdout
        .normalize("NFC")
        .split("\n")
        .map((line) => line.trim().replace(/\s+/g, " "))
        .filter((line) => line !== ""),
    );
  }
  return out;
}
