// Test support: LibreOffice converts Word files to PDF in one run, and poppler reads the text of each page back.
import { execFile } from "node:child_process";
import { existsSync } from "node:fs";
import { basename, join } from "node:path";
import { promisify } from "node:util";

export const run = promisify(execFile);

/**
 * Converts the Word files to PDF next to outDir's other files, with a private LibreOffice profile under outDir, and
 * its home, settings and cache there too: nothing of its run lands in the home of the person running the tests.
 */
export async function convertToPdf(outDir: string, files: readonly string[], profile = "profile"): Promise<void> {
  const home = join(outDir, `${profile}-home`);
  await run(
    "soffice",
    [`-env:UserInstallation=file://${join(outDir, profile)}`, "--headless", "--convert-to", "pdf", "--outdir", outDir, ...files],
    {
      timeout: 240_000,
      env: { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, ".config"), XDG_CACHE_HOME: join(home, ".cache"), XDG_DATA_HOME: join(home, ".local/share") },
    },
  );
}

/** The PDF LibreOffice writes for a Word file in outDir. */
export function pdfOf(outDir: string, file: string): string {
  return join(outDir, basename(file).replace(/\.docx$/, ".pdf"));
}

/**
 * Converts many Word files: a run of LibreOffice takes a few dozen at most (a run of a few hundred stops short of
 * the last), two runs at a time, each with a profile of its own. Fails when a PDF is missing.
 */
export async function convertManyToPdf(outDir: string, files: readonly string[], perRun = 60): Promise<void> {
  const runs: string[][] = [];
  for (let i = 0; i < files.length; i += perRun) runs.push(files.slice(i, i + perRun));
  const lanes = [0, 1].map(async (lane) => {
    for (let r = lane; r < runs.length; r += 2) await convertToPdf(outDir, runs[r], `profile-${lane}`);
  });
  await Promise.all(lanes);
  const missing = files.filter((file) => !existsSync(pdfOf(outDir, file)));
  if (missing.length > 0) throw new Error(`LibreOffice made no PDF of ${missing.map((f) => basename(f)).join(", ")}`);
}

/** The text of each page of a PDF, lines trimmed, empty lines dropped. */
export async function pages(pdf: string): Promise<string[][]> {
  // One run of pdftotext for the whole file; a form feed ends each page.
  const { stdout } = await run("pdftotext", ["-layout", pdf, "-"], { maxBuffer: 64 * 1024 * 1024 });
  const texts = stdout.normalize("NFC").split("\f");
  texts.pop();
  return texts.map((text) =>
    text
      .split("\n")
      .map((line) => line.trim().replace(/\s+/g, " "))
      .filter((line) => line !== ""),
  );
}

/** The pictures of each page of a PDF: their pixel sizes, page by page (poppler's list). */
export async function picturesByPage(pdf: string): Promise<{ width: number; height: number }[][]> {
  const { stdout: info } = await run("pdfinfo", [pdf]);
  const count = Number(/^Pages:\s+(\d+)/m.exec(info)?.[1]);
  const out: { width: number; height: number }[][] = Array.from({ length: count }, () => []);
  const { stdout } = await run("pdfimages", ["-list", pdf]);
  for (const line of stdout.split("\n").slice(2)) {
    const [page, , type, width, height] = line.trim().split(/\s+/);
    // Soft masks list the picture a second time.
    if (type === "image" && out[Number(page) - 1]) out[Number(page) - 1].push({ width: Number(width), height: Number(height) });
  }
  return out;
}
