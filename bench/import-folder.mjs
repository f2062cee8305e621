// Runs the page side of the import benchmark (TypeScript, as the page gets it) through Vite's module runner:
//   node bench/import-folder.mjs REPLY.json [RUNS]
import { fileURLToPath } from "node:url";
import { runnerImport } from "vite";

const root = fileURLToPath(new URL("..", import.meta.url));
const { module } = await runnerImport(fileURLToPath(new URL("./import-folder-run.ts", import.meta.url)), {
  configFile: false,
  root,
  logLevel: "warn",
});
module.run(process.argv[2], Number(process.argv[3] ?? 5));
