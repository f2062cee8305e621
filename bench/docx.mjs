// Bundles a bench entry (bench/docx-run.ts by default) with Vite for Node (the project's TypeScript, as the page gets
// it) and calls its run() with the remaining arguments.
import { mkdtempSync, rmSync } from "node:fs";
import { basename, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { build } from "vite";

const root = fileURLToPath(new URL("..", import.meta.url));
const [entry = "bench/docx-run.ts", ...args] = process.argv.slice(2);
// Inside the project, so that the bundle's bare imports resolve from its node_modules.
const out = mkdtempSync(join(root, "node_modules", ".docx-bench-"));
try {
  await build({
    configFile: false,
    root,
    logLevel: "warn",
    build: { ssr: entry, outDir: out, emptyOutDir: true, minify: false },
  });
  const { run } = await import(pathToFileURL(join(out, basename(entry).replace(/\.ts$/, ".js"))).href);
  await run(...args);
} finally {
  rmSync(out, { recursive: true, force: true });
}
