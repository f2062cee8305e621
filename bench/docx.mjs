// Bundles bench/docx-run.ts with Vite for Node (the project's TypeScript, as the page gets it) and runs it.
import { mkdtempSync, rmSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { build } from "vite";

const root = fileURLToPath(new URL("..", import.meta.url));
// Inside the project, so that the bundle's bare imports resolve from its node_modules.
const out = mkdtempSync(join(root, "node_modules", ".docx-bench-"));
try {
  await build({
    configFile: false,
    root,
    logLevel: "warn",
    build: { ssr: "bench/docx-run.ts", outDir: out, emptyOutDir: true, minify: false },
  });
  const { run } = await import(pathToFileURL(join(out, "docx-run.js")).href);
  await run();
} finally {
  rmSync(out, { recursive: true, force: true });
}
