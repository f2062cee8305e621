// Profile of one render of the large continuous preview from nothing: chromium's trace of the page's main thread
// (script, style, layout, paint, in thread time) and the script's heaviest functions (self time). With --out DIR
// the trace and the script profile are also written there (trace.json, profile.cpuprofile) for chromium's tools.
//   node bench/preview-profile.mjs [--cold] [--out DIR]     (--cold: item figures and rows not kept from before)
import { writeFile } from "node:fs/promises";
import { join } from "node:path";
import { launchBrowser } from "../tests/browser/harness.mjs";
import { servePreviewPage } from "../tests/browser/preview-page.mjs";
import { projectFile } from "../tests/browser/store-testpage.mjs";

const cold = process.argv.includes("--cold");
const outAt = process.argv.indexOf("--out");
const outDir = outAt >= 0 ? process.argv[outAt + 1] : null;
const server = await servePreviewPage(
  `import { largeContract } from ${JSON.stringify(projectFile("bench/preview-contracts.ts"))};\n` +
    "window.__benchContracts = { large: largeContract() };\n",
);
const browser = await launchBrowser();
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  await page.goto(server.url);
  await page.waitForSelector(".a4-doc-sheet");
  // Warm up the code once.
  await page.evaluate(() => window.__preview.time(window.__benchContracts.large, 3, true));
  await page.evaluate(() => window.__preview.show({ contract: window.__preview.newContract("design") }));
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 100 });
  await browser.startTracing(page, { categories: ["devtools.timeline", "blink", "v8"] });
  await cdp.send("Profiler.start");
  const wall = await page.evaluate(async (cold) => {
    const c = window.__benchContracts.large;
    const contract = cold ? { ...c, items: c.items.map((i) => ({ ...i })) } : c;
    const start = performance.now();
    window.__preview.time(contract, 1, true);
    const laid = performance.now() - start;
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    return { laid, framed: performance.now() - start };
  }, cold);
  const { profile } = await cdp.send("Profiler.stop");
  const trace = JSON.parse((await browser.stopTracing()).toString());
  if (outDir) await writeFile(join(outDir, "trace.json"), JSON.stringify(trace));
  const events = trace.traceEvents ?? trace;
  const main = events.find((e) => e.name === "thread_name" && e.args?.name === "CrRendererMain");
  const sums = {};
  for (const e of events) {
    if (!main || e.pid !== main.pid || e.tid !== main.tid || e.ph !== "X") continue;
    if (["FunctionCall", "EvaluateScript", "UpdateLayoutTree", "Layout", "Paint", "PrePaint", "Layerize", "HitTest", "ParseHTML", "RunTask", "ScheduleStyleRecalculation", "MajorGC", "MinorGC", "V8.GCScavenger", "V8.GC_MARK_COMPACTOR", "BlinkGC.AtomicPhase", "v8.run"].includes(e.name)) {
      sums[e.name] = sums[e.name] ?? { wall: 0, thread: 0, n: 0 };
      sums[e.name].wall += (e.dur ?? 0) / 1000;
      sums[e.name].thread += (e.tdur ?? 0) / 1000;
      sums[e.name].n++;
    }
  }
  console.log(`wall: laid out ${wall.laid.toFixed(1)} ms, to the next frame ${wall.framed.toFixed(1)} ms${cold ? " (cold caches)" : ""}`);
  for (const [name, s] of Object.entries(sums).sort((a, b) => b[1].thread - a[1].thread))
    console.log(`${name.padEnd(28)} thread ${s.thread.toFixed(1).padStart(8)} ms  wall ${s.wall.toFixed(1).padStart(8)} ms  ×${s.n}`);
  // Self time per function from the sampling profile.
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  const dt = profile.timeDeltas;
  profile.samples.forEach((id, i) => {
    const n = byId.get(id);
    const key = `${n.callFrame.functionName || "(anon)"} ${n.callFrame.url.split("/").pop()}:${n.callFrame.lineNumber}:${n.callFrame.columnNumber}`;
    self.set(key, (self.get(key) ?? 0) + (dt[i + 1] ?? 0) / 1000);
  });
  const total = [...self.values()].reduce((a, b) => a + b, 0);
  console.log(`sampled ${total.toFixed(1)} ms; heaviest self times:`);
  for (const [k, v] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 40)) console.log(`  ${v.toFixed(1).padStart(7)} ms  ${k}`);
  if (outDir) await writeFile(join(outDir, "profile.cpuprofile"), JSON.stringify(profile));
} finally {
  await browser.close();
  await server.close();
}
