// The page never loads the docx package: it stays the reference of the writer's tests. Following every import from
// the page's entry points and from the export procedure reaches the Word writer and its zip library, never docx.
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";

const ui = fileURLToPath(new URL("../..", import.meta.url));

function resolveModule(from: string, specifier: string): string {
  const base = join(dirname(from), specifier);
  for (const candidate of [base, `${base}.ts`, `${base}.tsx`, join(base, "index.ts"), join(base, "index.tsx")]) {
    if (/\.tsx?$/.test(candidate) && existsSync(candidate)) return candidate;
  }
  throw new Error(`cannot resolve ${specifier} from ${relative(ui, from)}`);
}

/** The packages reached from the entry files, with the file that imports each. */
function packagesReached(entries: string[]): Map<string, string> {
  const seen = new Set<string>();
  const packages = new Map<string, string>();
  const queue = entries.map((e) => join(ui, e));
  while (queue.length > 0) {
    const file = queue.pop()!;
    if (seen.has(file)) continue;
    seen.add(file);
    const text = readFileSync(file, "utf8");
    const specifiers = [
      ...[...text.matchAll(/^\s*(?:import|export)\b[^;]*?\bfrom\s+"([^"]+)"/gms)].map((m) => m[1]),
      ...[...text.matchAll(/^\s*import\s+"([^"]+)"/gm)].map((m) => m[1]),
      ...[...text.matchAll(/\bimport\(\s*"([^"]+)"\s*\)/g)].map((m) => m[1]),
    ];
    for (const specifier of specifiers) {
      if (specifier.startsWith(".")) {
        // Style sheets and other assets import nothing.
        if (!/\.(css|json|svg|png)$/.test(specifier)) queue.push(resolveModule(file, specifier));
      }
      else if (!packages.has(specifier)) packages.set(specifier, relative(ui, file));
    }
  }
  return packages;
}

/** The export procedure, wherever its screen keeps it. */
const exportProcedure = readdirSync(ui, { recursive: true, encoding: "utf8" }).filter((path) => /(^|\/)runExport\.ts$/.test(path));

test("the page and the export procedure reach the Word writer and fflate, and never the docx package", () => {
  expect(exportProcedure).toHaveLength(1);
  const packages = packagesReached(["main.tsx", "documents/index.ts", ...exportProcedure]);
  expect(packages.get("fflate")).toBe("documents/word/zip.ts");
  expect([...packages].filter(([name]) => name === "docx" || name.startsWith("docx/"))).toEqual([]);
});
