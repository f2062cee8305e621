import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { readFileSync } from "node:fs";

// The version has one home, the host's CMake project line; the page gets it as __QUENLAR_VERSION__.
const cmake = readFileSync(new URL("./CMakeLists.txt", import.meta.url), "utf8");
const version = /project\([^)]*\bVERSION\s+([0-9.]+)/.exec(cmake)?.[1];
if (!version) throw new Error("CMakeLists.txt names no project VERSION");
/** Build-time constants of the page; the unit tests get the same. */
export const pageDefines = { __QUENLAR_VERSION__: JSON.stringify(version) };

// One page, one script, one style sheet: the host embeds exactly these files.
export default defineConfig({
  root: "ui",
  base: "./",
  plugins: [react(), tailwindcss()],
  define: pageDefines,
  server: { port: 5178, strictPort: true },
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    cssCodeSplit: false,
    assetsInlineLimit: 100_000_000,
    modulePreload: { polyfill: false },
    rolldownOptions: { output: { codeSplitting: false } },
  },
});
