// Bundles the page's export procedure (the builders, the Word writer and the host calls behind the export dialog)
// for the browser, minified as the page's build does, and prints its size, raw and gzip-compressed. Given a
// folder, it bundles that checkout's export procedure instead, to compare two versions.
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";
import { build } from "vite";

const here = fileURLToPath(new URL("..", import.meta.url));
const root = resolve(process.argv[2] ?? here);
// Inside the project, so that the bundle's bare imports resolve from its node_modules.
const out = mkdtempSync(join(here, "node_modules", ".export-bundle-"));
try {
  const entry = join(out, "entry.ts");
  // The export procedure, wherever its screen keeps it.
  const [procedure] = readdirSync(join(root, "ui"), { recursive: true, encoding: "utf8" }).filter((p) => /(^|\/)runExport\.ts$/.test(p));
  if (!procedure) throw new Error(`no runExport.ts under ${root}/ui`);
  writeFileSync(entry, `export { runExport } from ${JSON.stringify(join(root, "ui", procedure))};\n`);
  await build({
    configFile: false,
    root: here,
    logLevel: "warn",
    build: {
      outDir: join(out, "dist"),
      emptyOutDir: true,
      minify: true,
      lib: { entry, formats: ["es"], fileName: "export" },
    },
  });
  let raw = 0;
  let gz = 0;
  for (const name of readdirSync(join(out, "dist"))) {
    const bytes = readFileSync(join(out, "dist", name));
    raw += bytes.length;
    gz += gzipSync(bytes, { level: 9 }).length;
  }
  const kb = (n) => `${(n / 1024).toFixed(1)} KiB`;
  console.log(`export-bundle: the export procedure of ${root} minified: ${kb(raw)} (${kb(gz)} gzip)`);
} finally {
  rmSync(out, { recursive: true, force: true });
}
