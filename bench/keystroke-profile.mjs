// Profile of keystrokes in the editor (continuous view): per key, the React commits that follow it (with the
// components that rendered in each, read through the devtools hook), the main thread's tasks from the key to the
// frame after, the medians of the key tasks and of the frames (wall and thread time), and the script's heaviest
// functions over all keys. Best run on an unminified build, so components keep their names:
//   npx vite build --minify false --outDir DIR && node bench/keystroke-profile.mjs DIR [typical|subject200|price]
// KEYS (12) keys GAP (150) ms apart; HOOK=0 leaves React's commits unread (the reading costs time of its own);
// HOOKS_OF=Name also names the hooks of that component that changed; CSS=... adds a style sheet; TREE=n prints the
// trace events of n key tasks (with FRAMES=1 of n frames, with FRAMES=other of n tasks that neither take a key nor
// paint) longer than MINUS µs (100); TOP=n inclusive times (50); KEY_ONLY=1 counts only the samples inside the key
// tasks (and prints their script time per key); CALLERS=a,b names the callers of those functions; ALL_EVENTS=1 lists
// every trace event of a task;
// SAMPLES=0 leaves the script's sampling profiler off (it slows the script down), for task times nearer the real.
import { launchBrowser, openPage, serveDist } from "../tests/browser/harness.mjs";
import { makeKeystrokeWorkspace } from "./keystroke-workspace.mjs";

const dir = process.argv[2];
const mode = process.argv[3] ?? "typical";
const keys = Number(process.env.KEYS ?? 12);
const server = await serveDist(dir);
const browser = await launchBrowser();

const hook = (hooksOf) => {
  window.__commits = [];
  window.__hooksOf = hooksOf;
  window.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    supportsFiber: true,
    isDisabled: false,
    renderers: new Map(),
    inject: () => 1,
    checkDCE() {},
    onScheduleFiberRoot() {},
    onCommitFiberUnmount() {},
    onPostCommitFiberRoot() {},
    onCommitFiberRoot(_id, root) {
      if (!window.__recording) {
        window.__lastTree = null;
        return;
      }
      const rendered = new Map();
      const tree = new WeakSet();
      const last = window.__lastTree;
      const walk = (fiber) => {
        for (let f = fiber; f; f = f.sibling) {
          if ([0, 1, 11, 14, 15].includes(f.tag)) {
            tree.add(f);
            const alt = f.alternate;
            // A fiber of the last commit's tree that is still there was not worked on.
            const did = !(last && last.has(f)) && (!alt || alt.memoizedProps !== f.memoizedProps || alt.memoizedState !== f.memoizedState);
            if (did) {
              const name = f.type?.displayName || f.type?.name || f.type?.render?.name || f.type?.type?.name || "?";
              rendered.set(name, (rendered.get(name) ?? 0) + 1);
              if (name === window.__hooksOf && alt) {
                const changed = [];
                for (let h = f.memoizedState, g = alt.memoizedState, i = 0; h && g; h = h.next, g = g.next, i++) if (h.memoizedState !== g.memoizedState) changed.push(i);
                rendered.set(`${name}-hooks[${changed.join(",")}]${alt.memoizedProps !== f.memoizedProps ? "+props" : ""}`, 1);
              }
            }
          }
          if (f.child) walk(f.child);
        }
      };
      walk(root.current);
      window.__lastTree = tree;
      window.__commits.push({ at: performance.now(), rendered: [...rendered].map(([n, c]) => (c > 1 ? `${n}×${c}` : n)).join(" ") });
    },
  };
};

try {
  const ws = await makeKeystrokeWorkspace(browser, server.url);
  const { page, context } = await openPage(browser, server.url, {
    storage: JSON.stringify(ws),
    host: process.env.HOOK === "0" ? undefined : { script: hook, arg: process.env.HOOKS_OF ?? null },
    viewport: { width: 1600, height: 900 },
  });
  await page.getByTestId("recent-contract").filter({ hasText: mode === "typical" ? "THUONG/01" : "LON/200" }).click();
  await page.getByRole("button", { name: "Xem cả bộ" }).click();
  let seq;
  if (mode === "price") {
    await page.getByTestId("step-button").filter({ hasText: "4. Hạng mục & Giá" }).click();
    const price = page.getByTestId("item-card").nth(98).getByLabel("Đơn giá (VNĐ)");
    await price.scrollIntoViewIfNeeded();
    await price.click();
    await price.press("End");
    seq = ["5", "Backspace"];
  } else {
    await page.getByLabel("Tên gói thầu / Đối tượng hợp đồng *").fill("Gói thầu đo ");
    seq = "abcdefghij";
  }
  if (process.env.CSS) await page.addStyleTag({ content: process.env.CSS });
  await page.waitForTimeout(1500);
  await page.evaluate(() => {
    window.__recording = true;
    window.__keys = [];
    document.activeElement.addEventListener("keydown", (e) => window.__keys.push(e.timeStamp));
  });
  const cdp = await context.newCDPSession(page);
  const sampling = process.env.SAMPLES !== "0";
  if (sampling) {
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.setSamplingInterval", { interval: 100 });
  }
  await browser.startTracing(page, { categories: ["devtools.timeline", "blink", "v8", "disabled-by-default-devtools.timeline"] });
  if (sampling) await cdp.send("Profiler.start");
  const gap = Number(process.env.GAP ?? 150);
  for (let i = 0; i < keys; i++) {
    await page.keyboard.press(seq[i % seq.length]);
    await page.waitForTimeout(gap);
  }
  await page.waitForTimeout(800);
  const { profile } = sampling ? await cdp.send("Profiler.stop") : { profile: { nodes: [], samples: [], timeDeltas: [] } };
  const trace = JSON.parse((await browser.stopTracing()).toString());
  const { commits, keyTimes } = await page.evaluate(() => ({ commits: window.__commits ?? [], keyTimes: window.__keys }));
  const events = trace.traceEvents ?? trace;
  const main = events.find((e) => e.name === "thread_name" && e.args?.name === "CrRendererMain");
  const mainEvents = events.filter((e) => main && e.pid === main.pid && e.tid === main.tid && e.ph === "X");
  // Trace times are in µs of a monotonic clock; map page times by the keydown's EventDispatch.
  const dispatches = mainEvents.filter((e) => e.name === "EventDispatch" && e.args?.data?.type === "keydown");
  const offset = dispatches.length ? dispatches[0].ts / 1000 - keyTimes[0] : 0;
  for (let k = 0; k < keyTimes.length; k++) {
    const start = keyTimes[k];
    const end = keyTimes[k + 1] ?? start + gap + 800;
    const inKey = (t) => t >= start - 1 && t < end - 1;
    console.log(`key ${k}:`);
    for (const c of commits.filter((c) => inKey(c.at))) console.log(`  commit +${(c.at - start).toFixed(1)} ms: ${c.rendered}`);
    for (const t of mainEvents.filter((e) => e.name === "RunTask" && inKey(e.ts / 1000 - offset) && e.dur > 1000)) {
      const t0 = t.ts;
      const t1 = t.ts + t.dur;
      const kids = {};
      for (const e of mainEvents) {
        if (e.ts < t0 || e.ts + (e.dur ?? 0) > t1 || e === t) continue;
        if (process.env.ALL_EVENTS !== "1" && !["FunctionCall", "UpdateLayoutTree", "Layout", "Paint", "PrePaint", "Layerize", "EventDispatch", "TimerFire", "FireAnimationFrame", "MinorGC", "MajorGC", "V8.GC_SCAVENGER", "ParseHTML", "IntersectionObserverController::computeIntersections", "ResizeObserverController::BroadcastObserverations", "v8.callFunction", "RunMicrotasks", "FireIdleCallback", "HitTest", "Commit", "UpdateLayer", "Animation Frame Fired"].includes(e.name)) continue;
        const key = e.name === "EventDispatch" ? `Event:${e.args?.data?.type}` : e.name === "FunctionCall" ? `Fn:${e.args?.data?.functionName || "?"}` : e.name;
        kids[key] = (kids[key] ?? 0) + e.dur / 1000;
      }
      const list = Object.entries(kids).sort((a, b) => b[1] - a[1]).slice(0, 8).map(([n, d]) => `${n} ${d.toFixed(1)}`).join(", ");
      console.log(`  task +${(t.ts / 1000 - offset - start).toFixed(1)} ms ${(t.dur / 1000).toFixed(1)} ms: ${list}`);
    }
  }
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  // KEY_ONLY=1 counts only the samples taken inside the key tasks (those that dispatch an input event).
  const keyTaskSpans = mainEvents
    .filter((t) => t.name === "RunTask" && mainEvents.some((e) => e.name === "EventDispatch" && e.args?.data?.type === "input" && e.ts >= t.ts && e.ts < t.ts + t.dur))
    .map((t) => [t.ts, t.ts + t.dur]);
  const sampleTimes = [];
  profile.samples.reduce((at, _id, i) => (sampleTimes[i] = at + (profile.timeDeltas[i] ?? 0)), profile.startTime ?? 0);
  if (process.env.KEY_ONLY === "1") {
    const kept = profile.samples.map((id, i) => (keyTaskSpans.some(([a, b]) => sampleTimes[i] >= a && sampleTimes[i] < b) ? id : null));
    profile.samples = kept.map((id) => id ?? profile.nodes[0].id);
  }
  const self = new Map();
  profile.samples.forEach((id, i) => {
    const n = byId.get(id);
    const key = `${n.callFrame.functionName || "(anon)"} ${n.callFrame.url.split("/").pop()}:${n.callFrame.lineNumber}`;
    self.set(key, (self.get(key) ?? 0) + (profile.timeDeltas[i + 1] ?? 0) / 1000);
  });
  const sum = (name) => {
    const list = mainEvents.filter((e) => e.name === name && e.ts / 1000 - offset >= keyTimes[0] - 1).map((e) => e.dur / 1000);
    const sorted = list.sort((a, b) => a - b);
    return `${name} n=${sorted.length} median ${sorted[Math.floor(sorted.length / 2)]?.toFixed(2)} total ${sorted.reduce((a, b) => a + b, 0).toFixed(1)}`;
  };
  for (const name of ["Paint", "Layout", "UpdateLayoutTree", "PrePaint", "Layerize"]) console.log(sum(name));
  // The frames: tasks that paint, and the key tasks (those with a keypress).
  const tasks = mainEvents.filter((e) => e.name === "RunTask" && e.ts / 1000 - offset >= keyTimes[0] - 1);
  const within = (t, name) => mainEvents.some((e) => e.name === name && e.ts >= t.ts && e.ts < t.ts + t.dur);
  const stat = (label, list) => {
    for (const [what, of] of [["wall", (t) => t.dur], ["thread", (t) => t.tdur ?? t.dur]]) {
      const sorted = list.map((t) => of(t) / 1000).sort((a, b) => a - b);
      console.log(`${label}, ${what}: n=${sorted.length} median ${sorted[Math.floor(sorted.length / 2)]?.toFixed(2)} p90 ${sorted[Math.floor(sorted.length * 0.9)]?.toFixed(2)}`);
    }
  };
  stat("frame tasks (with Paint)", tasks.filter((t) => within(t, "Paint")));
  stat("key tasks (with keypress or keydown input)", tasks.filter((t) => mainEvents.some((e) => e.name === "EventDispatch" && e.args?.data?.type === "input" && e.ts >= t.ts && e.ts < t.ts + t.dur)));
  if (process.env.TREE) {
    // The event tree of a few key tasks.
    const hasInput = (t) => mainEvents.some((e) => e.name === "EventDispatch" && e.args?.data?.type === "input" && e.ts >= t.ts && e.ts < t.ts + t.dur);
    // FRAMES=other: the tasks longer than 1.5 ms that neither take a key nor paint.
    const keyTasks = process.env.FRAMES === "other"
      ? tasks.filter((t) => t.dur > 1500 && !within(t, "Paint") && !hasInput(t))
      : process.env.FRAMES
      ? tasks.filter((t) => within(t, "Paint"))
      : tasks.filter((t) => mainEvents.some((e) => e.name === "EventDispatch" && e.args?.data?.type === "input" && e.ts >= t.ts && e.ts < t.ts + t.dur));
    for (const t of keyTasks.slice(5, 5 + Number(process.env.TREE))) {
      const inside = mainEvents.filter((e) => e.ts >= t.ts && e.ts + (e.dur ?? 0) <= t.ts + t.dur && (e.dur ?? 0) >= Number(process.env.MINUS ?? 100)).sort((a, b) => a.ts - b.ts || b.dur - a.dur);
      const stack = [];
      console.log("key task tree:");
      for (const e of inside) {
        while (stack.length && stack.at(-1).ts + stack.at(-1).dur <= e.ts) stack.pop();
        const name = e.name === "EventDispatch" ? `Event:${e.args?.data?.type}` : e.name === "FunctionCall" ? `Fn:${e.args?.data?.functionName}` : e.name;
        console.log(`${"  ".repeat(stack.length + 1)}${name} ${(e.dur / 1000).toFixed(2)} (thread ${((e.tdur ?? e.dur) / 1000).toFixed(2)})`);
        stack.push(e);
      }
    }
  }
  const scriptTotal = [...self].filter(([k]) => !/^\((root|program|idle)\) /.test(k)).reduce((sum, [, v]) => sum + v, 0);
  console.log(`script (and garbage collection) time sampled: ${scriptTotal.toFixed(1)} ms, ${(scriptTotal / keys).toFixed(2)} ms per key`);
  console.log("heaviest self times over all keys:");
  for (const [k, v] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 30)) console.log(`  ${v.toFixed(1).padStart(7)} ms  ${k}`);
  // Inclusive time per function (each sample counts once per function on its stack).
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children ?? []) parent.set(c, n.id);
  const incl = new Map();
  profile.samples.forEach((id, i) => {
    const seen = new Set();
    for (let cur = id; cur !== undefined; cur = parent.get(cur)) {
      const n = byId.get(cur);
      const key = `${n.callFrame.functionName || "(anon)"} ${n.callFrame.url.split("/").pop()}:${n.callFrame.lineNumber}`;
      if (seen.has(key)) continue;
      seen.add(key);
      incl.set(key, (incl.get(key) ?? 0) + (profile.timeDeltas[i + 1] ?? 0) / 1000);
    }
  });
  if (process.env.CALLERS) {
    // CALLERS=a,b: the callers (two frames up) of the samples whose own function is one of these.
    const names = new Set(process.env.CALLERS.split(","));
    const callers = new Map();
    profile.samples.forEach((id, i) => {
      const n = byId.get(id);
      if (!names.has(n.callFrame.functionName)) return;
      const up = [];
      for (let cur = parent.get(id); cur !== undefined && up.length < 2; cur = parent.get(cur)) {
        const f = byId.get(cur).callFrame;
        up.push(`${f.functionName || "(anon)"}:${f.lineNumber}`);
      }
      const key = `${n.callFrame.functionName} ← ${up.join(" ← ")}`;
      callers.set(key, (callers.get(key) ?? 0) + (profile.timeDeltas[i + 1] ?? 0) / 1000);
    });
    console.log("callers:");
    for (const [k, v] of [...callers].sort((a, b) => b[1] - a[1]).slice(0, 15)) console.log(`  ${v.toFixed(1).padStart(7)} ms  ${k}`);
  }
  console.log("heaviest inclusive times:");
  for (const [k, v] of [...incl].sort((a, b) => b[1] - a[1]).filter(([k]) => !k.startsWith("(root)") && !k.startsWith("(program)") && !k.startsWith("(idle)")).slice(0, Number(process.env.TOP ?? 50))) console.log(`  ${v.toFixed(1).padStart(7)} ms  ${k}`);
  await context.close();
} finally {
  await browser.close();
  await server.close();
}
