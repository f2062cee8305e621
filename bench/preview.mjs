// The preview benchmark: chromium renders the continuous set of a typical new contract and of a large one from the
// production build of a page that lays the sheets out as the preview pane does; prints the median render time
// (React commit) and the time with the layout of the sheets. The DOCX build of the same sets follows.
import { spawnSync } from "node:child_process";
import { launchBrowser } from "../tests/browser/harness.mjs";
import { servePreviewPage } from "../tests/browser/preview-page.mjs";
import { projectFile } from "../tests/browser/store-testpage.mjs";

const runs = Number(process.env.BENCH_RUNS ?? 21);
const server = await servePreviewPage(
  `import { largeContract, typicalContract } from ${JSON.stringify(projectFile("bench/preview-contracts.ts"))};\n` +
    "window.__benchContracts = { typical: typicalContract(), large: largeContract() };\n",
);
const browser = await launchBrowser();
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  await page.goto(server.url);
  await page.waitForSelector(".a4-doc-sheet");
  for (const [key, name] of [
    ["typical", "typical new contract"],
    ["large", "large contract (200 rows, 3 phases, 4 quotations)"],
  ]) {
    for (const kinds of [null, ["contract"]]) {
      const result = await page.evaluate(
        ([key, runs, kinds]) => {
          const contract = window.__benchContracts[key];
          const render = window.__preview.time(contract, runs, false, kinds);
          const withLayout = window.__preview.time(contract, runs, true, kinds);
          return { render, withLayout, sheets: document.querySelectorAll(".a4-doc-sheet").length };
        },
        [key, runs, kinds],
      );
      const what = kinds ? "the contract alone" : "continuous set";
      console.log(
        `preview: ${name}, ${what} (${result.sheets} sheets): render ${result.render.toFixed(1)} ms, ` +
          `with layout ${result.withLayout.toFixed(1)} ms (median of ${runs}, production build, chromium)`,
      );
    }
  }
} finally {
  await browser.close();
  await server.close();
}
const docx = spawnSync(process.execPath, [projectFile("bench/docx.mjs"), "bench/preview-docx-run.ts", String(Math.min(runs, 15))], {
  cwd: projectFile(""),
  stdio: "inherit",
});
process.exitCode = docx.status ?? 1;
