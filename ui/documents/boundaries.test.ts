// Where the Word writer may be used: only the Word renderer knows it; the tree, the kit and the builders are plain,
// and the calculations know neither the writer nor React.
import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import { fileURLToPath } from "node:url";

const ui = fileURLToPath(new URL("..", import.meta.url));

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) && entry.name !== "test-harness.ts" ? [path] : [];
  });
}

/** The modules a source file imports (static imports and re-exports). */
function imports(path: string): string[] {
  return [...readFileSync(path, "utf8").matchAll(/^\s*(?:import|export)\b[^;]*?\bfrom\s+"([^"]+)"/gms)].map((m) => m[1]);
}

const files = sources(ui).map((path) => ({ path: relative(ui, path), modules: imports(path) }));

test("only the Word renderer imports the Word writer", () => {
  const users = files.filter((f) => f.modules.includes("docx")).map((f) => f.path);
  expect(users.length).toBeGreaterThan(0);
  expect(users.filter((path) => !path.startsWith("documents/word/"))).toEqual([]);
});

test("the calculations import neither the Word writer nor React", () => {
  const calc = files.filter((f) => f.path.startsWith("calc/"));
  expect(calc.length).toBeGreaterThan(0);
  expect(calc.filter((f) => f.modules.some((m) => m === "docx" || m === "react" || m.startsWith("react/"))).map((f) => f.path)).toEqual([]);
});
