// The clean-up of a 4000 × 3000 photo of a signature in chromium: decode, smooth scaling to 1000 × 750, the pixel
// pass, the crop and PNG encoding, in the clean-up worker as the program does it, production build, and the same
// clean-up on the page alone (where no worker can do it). The photo is a data URL as the host reads it; in the
// worker also a file as the browser's chooser gives it. Prints for each the median and slowest time of the whole
// clean-up, the median of the same photo cleaned again with another threshold (as the threshold slider does), and
// the longest stretch the page's main thread was busy in one piece (long tasks and gaps between frames) during it. With --table the medians and the longest stretches are also printed as "table" lines for
// bench/table.sh: the worker's beside the page's. Last, the browser's decoding of the photo alone in a worker (its
// blob to a full-size bitmap), the part of the clean-up no change to the program can shorten.
import { launchBrowser } from "../tests/browser/harness.mjs";
import { serveTestPage, projectFile } from "../tests/browser/store-testpage.mjs";

const runs = Number(process.env.BENCH_RUNS ?? 11);
const table = process.argv.includes("--table");
const server = await serveTestPage(`
import { cleanSignatureImage } from ${JSON.stringify(projectFile("ui/components/signatureWorker.ts"))};
import { processSignatureImage } from ${JSON.stringify(projectFile("ui/components/signatureImage.ts"))};
// In the clean-up worker, which runs this same script, there is no window.
if (typeof window !== "undefined") window.__clean = { worker: cleanSignatureImage, page: processSignatureImage };
`);
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => window.__clean !== undefined);
  await page.evaluate(async () => {
    // A photo: greyish paper with a light gradient and grain, a blue signature and a red stamp ring; JPEG.
    const w = 4000;
    const h = 3000;
    const canvas = new OffscreenCanvas(w, h);
    const ctx = canvas.getContext("2d");
    const paper = ctx.createLinearGradient(0, 0, w, h);
    paper.addColorStop(0, "#f4f2ee");
    paper.addColorStop(1, "#d9d6d0");
    ctx.fillStyle = paper;
    ctx.fillRect(0, 0, w, h);
    const grain = ctx.getImageData(0, 0, w, h);
    for (let i = 0; i < grain.data.length; i += 4) {
      const d = (Math.random() - 0.5) * 18;
      grain.data[i] += d;
      grain.data[i + 1] += d;
      grain.data[i + 2] += d;
    }
    ctx.putImageData(grain, 0, 0);
    ctx.strokeStyle = "#1a3f9c";
    ctx.lineWidth = 14;
    ctx.beginPath();
    for (let x = 800; x < 3200; x += 40) ctx.lineTo(x, 1500 + Math.sin(x / 90) * 300);
    ctx.stroke();
    ctx.strokeStyle = "#d0303a";
    ctx.lineWidth = 24;
    ctx.beginPath();
    ctx.arc(2600, 1400, 500, 0, Math.PI * 2);
    ctx.stroke();
    const blob = await canvas.convertToBlob({ type: "image/jpeg", quality: 0.9 });
    window.__photo = await new Promise((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result);
      reader.readAsDataURL(blob);
    });
    window.__photoBytes = blob.size;
    window.__photoFile = new File([blob], "chu-ky.jpg", { type: "image/jpeg" });
  });
  for (const [where, input] of [["worker", "dataUrl"], ["worker", "file"], ["page", "dataUrl"]]) {
    // Each run a photo the clean-up has not seen (the worker keeps the last one it decoded): the same bytes as
    // another file, or the data URL with a media type parameter of its own, made in a task before the timing starts.
    await page.evaluate(([n, where, input]) => {
      window.__photos = Array.from({ length: n }, (_, i) => {
        if (input === "file") return new File([window.__photoFile], `chu-ky-${i}.jpg`, { type: "image/jpeg" });
        const url = window.__photo.replace("data:image/jpeg;", `data:image/jpeg;run=${where}${i};`);
        /,/.test(url);
        return url;
      });
    }, [runs, where, input]);
    const result = await page.evaluate(async ([n, where]) => {
    const photos = window.__photos;

    let longest = 0;
    const observer = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) longest = Math.max(longest, entry.duration);
    });
    observer.observe({ type: "longtask" });
    let frameGap = 0;
    let probing = false;
    const probe = () => {
      let last = performance.now();
      const tick = () => {
        const now = performance.now();
        frameGap = Math.max(frameGap, now - last);
        last = now;
        if (probing) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    };
    const times = [];
    const again = [];
    let size = "";
    for (let i = 0; i < n; i++) {
      probing = true;
      probe();
      const start = performance.now();
      const out = await window.__clean[where](photos[i], { whiteThreshold: 222, enhanceInk: true, autoTrim: true });
      times.push(performance.now() - start);
      // The clerk moves the threshold slider: the same photo again with another threshold.
      const moved = performance.now();
      await window.__clean[where](photos[i], { whiteThreshold: 200 + i, enhanceInk: true, autoTrim: true });
      again.push(performance.now() - moved);
      probing = false;
      await new Promise((r) => setTimeout(r, 50));
      if (i === 0) {
        const bitmap = await createImageBitmap(await (await fetch(out)).blob());
        size = `${bitmap.width} × ${bitmap.height}`;
      }
    }
    observer.disconnect();
    times.sort((a, b) => a - b);
    again.sort((a, b) => a - b);
    return { median: times[Math.floor(n / 2)], slowest: times[n - 1], again: again[Math.floor(n / 2)], longest, frameGap, size, bytes: window.__photoBytes };
    }, [runs, where, input]);
    const how = where === "page" ? "on the page alone" : input === "file" ? "in the worker, from a file (browser)" : "in the worker";
    console.log(
      `signature clean-up ${how}: 4000 × 3000 JPEG (${(result.bytes / 1e6).toFixed(1)} MB) → ${result.size} PNG: ` +
        `median ${result.median.toFixed(0)} ms, slowest ${result.slowest.toFixed(0)} ms (${runs} runs, chromium)`,
    );
    console.log(`signature clean-up ${how}: the same photo again with another threshold: median ${result.again.toFixed(0)} ms`);
    console.log(
      `signature clean-up ${how}: main thread busy in one piece at most ${result.longest.toFixed(0)} ms (long tasks), ` +
        `largest gap between frames ${result.frameGap.toFixed(0)} ms`,
    );
    if (table && input === "dataUrl") {
      const side = where === "worker" ? "program" : "baseline";
      console.log(`table\tsignature.${side}\t${result.median.toFixed(1)}\t${runs}`);
      console.log(`table\tsignatureblock.${side}\t${Math.max(result.longest, result.frameGap).toFixed(1)}\t${runs}`);
    }
  }
  const decoding = await page.evaluate(async (n) => {
    const script = `onmessage = async (event) => {
      const times = [];
      for (let i = 0; i < event.data.n; i++) {
        const start = performance.now();
        const bitmap = await createImageBitmap(event.data.blob);
        times.push(performance.now() - start);
        bitmap.close();
      }
      postMessage(times);
    };`;
    const worker = new Worker(URL.createObjectURL(new Blob([script], { type: "text/javascript" })));
    const times = await new Promise((resolve) => {
      worker.onmessage = (event) => resolve(event.data);
      worker.postMessage({ n, blob: window.__photoFile });
    });
    worker.terminate();
    return times.sort((a, b) => a - b)[Math.floor(n / 2)];
  }, runs);
  console.log(`signature clean-up: decoding the photo alone in a worker (createImageBitmap of its file): median ${decoding.toFixed(0)} ms`);
} finally {
  await browser.close();
  await server.close();
}
