// The rich-text editor's cost per keystroke in chromium: a clauses step whose Article 4 body is typical (the default
// wording) or large (120 formatted paragraphs), one character inserted at a time at the end of the body. Prints the
// median time of the keystroke's own work (hand-out: the area to mini-markup, the body's paragraphs, the store
// update) and the median time until the next frame is drawn, production build.
import { launchBrowser } from "../tests/browser/harness.mjs";
import { serveRichTextPage } from "../tests/browser/richtext-page.mjs";

const runs = Number(process.env.BENCH_RUNS ?? 41);
const server = await serveRichTextPage();
const browser = await launchBrowser();
try {
  const page = await browser.newPage({ viewport: { width: 1200, height: 1000 } });
  await page.goto(server.url);
  await page.waitForFunction(() => window.__clauses !== undefined);
  const large = Array.from(
    { length: 120 },
    (_, i) => `- Bên B có trách nhiệm <b>thực hiện đúng</b> hạng mục số ${i + 1} theo <i>tiến độ</i> đã thống nhất, bảo đảm chất lượng và <u>an toàn</u> lao động.`,
  );
  for (const [name, patch] of [
    ["typical Article 4 body", {}],
    ["large Article 4 body (120 formatted paragraphs)", { article4PartyB: large }],
  ]) {
    await page.evaluate((p) => window.__clauses.mount(p), patch);
    const result = await page.evaluate(async (n) => {
      const area = document.querySelector('section[data-article="4"] .rich-text-area');
      area.focus();
      const range = document.createRange();
      range.selectNodeContents(area);
      range.collapse(false);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      const own = [];
      const frame = [];
      for (let i = 0; i < n; i++) {
        const start = performance.now();
        document.execCommand("insertText", false, "x");
        own.push(performance.now() - start);
        await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
        frame.push(performance.now() - start);
      }
      const median = (list) => list.sort((a, b) => a - b)[Math.floor(list.length / 2)];
      return { own: median(own), frame: median(frame), updates: window.__clauses.updates() };
    }, runs);
    console.log(
      `rich text: ${name}: keystroke ${result.own.toFixed(2)} ms, to next frame ${result.frame.toFixed(1)} ms ` +
        `(median of ${runs}, ${result.updates} store updates, chromium)`,
    );
  }
} finally {
  await browser.close();
  await server.close();
}
