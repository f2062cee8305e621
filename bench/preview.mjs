// The preview benchmark: chromium renders the continuous set of a typical new contract and of a large one from the
// production build of a page that lays the sheets out as the preview pane does; prints the median render time
// (React commit), the time with the layout of the sheets on screen, and, from nothing, the time to the end of the
// first frame, to the last sheet laid out (sheets off screen follow the first frame one a frame) and the longest
// frame on the way. The DOCX build of the same sets follows. With --table the large set's first frame is also
// printed as "table" lines for bench/table.sh, beside the typical contract's, and the DOCX build is left out.
import { spawnSync } from "node:child_process";
import { launchBrowser } from "../tests/browser/harness.mjs";
import { servePreviewPage } from "../tests/browser/preview-page.mjs";
import { projectFile } from "../tests/browser/store-testpage.mjs";

const runs = Number(process.env.BENCH_RUNS ?? 21);
const table = process.argv.includes("--table");
const server = await servePreviewPage(
  `import { largeContract, typicalContract } from ${JSON.stringify(projectFile("bench/preview-contracts.ts"))};\n` +
    "window.__benchContracts = { typical: typicalContract(), large: largeContract() };\n",
);
const browser = await launchBrowser();
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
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
        async ([key, runs, kinds]) => {
          const contract = window.__benchContracts[key];
          const render = window.__preview.time(contract, runs, false, kinds);
          const withLayout = window.__preview.time(contract, runs, true, kinds);
          const settled = [];
          for (let i = 0; i < runs; i++) settled.push(await window.__preview.settle(contract, kinds));
          return { render, withLayout, settled, sheets: document.querySelectorAll(".a4-doc-sheet").length };
        },
        [key, runs, kinds],
      );
      const what = kinds ? "the contract alone" : "continuous set";
      const first = median(result.settled.map((s) => s.firstFrame));
      console.log(
        `preview: ${name}, ${what} (${result.sheets} sheets): render ${result.render.toFixed(1)} ms, ` +
          `with layout ${result.withLayout.toFixed(1)} ms; from nothing to the first frame ${first.toFixed(1)} ms, ` +
          `to every sheet laid out ${median(result.settled.map((s) => s.all)).toFixed(1)} ms, longest frame ` +
          `${median(result.settled.map((s) => s.longest)).toFixed(1)} ms (median of ${runs}, production build, chromium)`,
      );
      if (table && !kinds) {
        const side = key === "large" ? "program" : "baseline";
        console.log(`table\tpreview.${side}\t${first.toFixed(1)}\t${runs}`);
      }
    }
  }
} finally {
  await browser.close();
  await server.close();
}
if (!table) {
  const docx = spawnSync(process.execPath, [projectFile("bench/docx.mjs"), "bench/preview-docx-run.ts", String(Math.min(runs, 15))], {
    cwd: projectFile(""),
    stdio: "inherit",
  });
  process.exitCode = docx.status ?? 1;
}
