// Runs the import-parser benchmark (TypeScript, as the page gets it) through Vite's module runner.
import { fileURLToPath } from "node:url";
import { runnerImport } from "vite";

const root = fileURLToPath(new URL("..", import.meta.url));
const { module } = await runnerImport(fileURLToPath(new URL("./import-parse-run.ts", import.meta.url)), {
  configFile: false,
  root,
  logLevel: "warn",
});
module.run();
