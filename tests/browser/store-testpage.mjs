// Builds a page for browser tests into a temporary folder, so that test handles never reach the shipped build.
// `entry` is the page's module source; it may import files of the project by absolute path.
import { mkdtemp, writeFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { build, loadConfigFromFile } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { serveDist } from "./harness.mjs";

export const projectFile = (rel) => fileURLToPath(new URL(`../../${rel}`, import.meta.url));

/** The page's build-time constants (its version), as the product's own build defines them. */
async function pageDefines() {
  const loaded = await loadConfigFromFile({ command: "build", mode: "production" }, projectFile("vite.config.ts"));
  return loaded?.config.define ?? {};
}

export async function serveTestPage(entry) {
  const dir = await mkdtemp(join(tmpdir(), "quenlar-test-page-"));
  await writeFile(
    join(dir, "index.html"),
    '<!doctype html><html lang="vi"><head><meta charset="UTF-8"><script type="module" src="./entry.js"></script></head>' +
      '<body class="bg-canvas text-slate-900 dark:bg-canvas-dark dark:text-ink-dark"><div id="root"></div></body></html>',
  );
  // The style sheet of the product, with the classes of every file under ui/ (the build root is elsewhere).
  await writeFile(join(dir, "test.css"), `@import ${JSON.stringify(projectFile("ui/styles.css"))};\n@source ${JSON.stringify(projectFile("ui"))};\n`);
  await writeFile(join(dir, "entry.js"), `import "./test.css";\n${entry}`);
  await build({
    configFile: false,
    root: dir,
    base: "./",
    logLevel: "warn",
    plugins: [react(), tailwindcss()],
    define: await pageDefines(),
    // As the product's build: no preload helper, which needs a document, so that the script also runs in a worker.
    build: { outDir: join(dir, "out"), emptyOutDir: true, modulePreload: { polyfill: false } },
  });
  const server = await serveDist(join(dir, "out"));
  return {
    url: server.url,
    close: async () => {
      await server.close();
      await rm(dir, { recursive: true, force: true });
    },
  };
}
