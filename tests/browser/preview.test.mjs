// The preview's sheets in chromium: their measures and type on screen, and how a continuous set prints.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { browserForFile } from "./harness.mjs";
import { servePreviewPage } from "./preview-page.mjs";

const { server, browser } = await browserForFile(servePreviewPage);
const dir = await mkdtemp(join(tmpdir(), "quenlar-preview-print-"));
after(() => rm(dir, { recursive: true, force: true }));

const mmToPx = (mm) => (mm / 25.4) * 96;
const mmToPt = (mm) => (mm / 25.4) * 72;

async function openPreview(patch) {
  const page = await browser.newPage({ viewport: { width: 1000, height: 1200 } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(server.url);
  await page.waitForSelector(".a4-doc-sheet");
  if (patch) {
    await page.evaluate((p) => {
      const settings = { ...window.__previewDefaults, ...p.settings };
      window.__preview.show({ ...p, settings, contract: p.contractType ? window.__preview.newContract(p.contractType) : undefined });
    }, patch);
  }
  // Documents out of view are built in the frames after the first.
  await page.waitForFunction(() => window.__preview.settled());
  return { page, errors };
}

test("a sheet is 210 mm wide with the settings' margins, size and line height, in Liberation Serif for Times New Roman", async () => {
  const cases = [
    { marginTopMm: 20, marginRightMm: 15, marginBottomMm: 20, marginLeftMm: 30, fontSizePt: 13.5, lineSpacing: 1.2 },
    { marginTopMm: 25, marginRightMm: 20, marginBottomMm: 15, marginLeftMm: 35, fontSizePt: 12, lineSpacing: 1.5 },
  ];
  for (const settings of cases) {
    const { page, errors } = await openPreview({ settings, contractType: "design", kinds: ["contract"] });
    const m = await page.$eval(".a4-doc-sheet", (el) => {
      const s = getComputedStyle(el);
      const r = el.getBoundingClientRect();
      const px = (v) => Number.parseFloat(v);
      return {
        width: r.width,
        minHeight: px(s.minHeight),
        padding: [s.paddingTop, s.paddingRight, s.paddingBottom, s.paddingLeft].map(px),
        fontSize: px(s.fontSize),
        lineHeight: px(s.lineHeight),
        family: s.fontFamily,
        textWidth: el.clientWidth - px(s.paddingLeft) - px(s.paddingRight),
        kind: el.dataset.docKind,
      };
    });
    const near = (a, b, label) => assert.ok(Math.abs(a - b) < 0.5, `${label}: ${a} is not ${b}`);
    near(m.width, mmToPx(210), "width");
    near(m.minHeight, mmToPx(297), "minimum height");
    [settings.marginTopMm, settings.marginRightMm, settings.marginBottomMm, settings.marginLeftMm].forEach((mm, i) =>
      near(m.padding[i], mmToPx(mm), `margin ${i}`),
    );
    near(m.textWidth, mmToPx(210 - settings.marginLeftMm - settings.marginRightMm), "text width");
    near(m.fontSize, (settings.fontSizePt * 96) / 72, "font size");
    near(m.lineHeight, (settings.fontSizePt * 96 * settings.lineSpacing) / 72, "line height");
    assert.match(m.family, /^"Times New Roman", Times, serif$/);
    assert.equal(m.kind, "contract");

    // The font the text is really drawn in.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("DOM.enable");
    await cdp.send("CSS.enable");
    const { root } = await cdp.send("DOM.getDocument");
    const { nodeId } = await cdp.send("DOM.querySelector", { nodeId: root.nodeId, selector: ".a4-doc-sheet p:nth-of-type(5)" });
    const { fonts } = await cdp.send("CSS.getPlatformFontsForNode", { nodeId });
    assert.deepEqual(
      fonts.map((f) => f.familyName),
      ["Liberation Serif"],
    );
    assert.deepEqual(errors, []);
    await page.close();
  }
});

/** The words of each page of a PDF with their boxes, from poppler. */
function pdfPages(file) {
  const html = execFileSync("pdftotext", ["-bbox", file, "-"], { encoding: "utf8" });
  return [...html.matchAll(/<page width="([\d.]+)" height="([\d.]+)">([\s\S]*?)<\/page>/g)].map((m) => ({
    width: Number(m[1]),
    height: Number(m[2]),
    words: [...m[3].matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)<\/word>/g)].map((w) => ({
      x: Number(w[1]),
      y: Number(w[2]),
      text: w[3].replace(/&amp;/g, "&"),
    })),
  }));
}

test("a design contract's continuous set prints one sheet per page start, A4 portrait, with the settings' margins on every page", async () => {
  const settings = { marginTopMm: 25, marginRightMm: 15, marginBottomMm: 20, marginLeftMm: 30 };
  const { page, errors } = await openPreview({ settings, contractType: "design" });
  // The first words of each sheet, in order.
  const starts = await page.$$eval(".a4-doc-sheet", (sheets) =>
    sheets.map((s) => (s.querySelector("p")?.textContent ?? "").split(/\s+/).filter(Boolean).slice(0, 3).join(" ")),
  );
  assert.ok(starts.length >= 8, `only ${starts.length} sheets`);
  await page.emulateMedia({ media: "print" });
  const file = join(dir, "set.pdf");
  await writeFile(file, await page.pdf({ preferCSSPageSize: true, printBackground: true }));
  await page.close();
  assert.deepEqual(errors, []);

  const pages = pdfPages(file);
  assert.ok(pages.length > starts.length, "the contract runs over more than one page");
  for (const p of pages) {
    assert.ok(Math.abs(p.width - 595.3) < 1 && Math.abs(p.height - 841.9) < 1, `page ${p.width} × ${p.height} is not A4 portrait`);
  }
  // Every page has text, the last one included; no page starts above the top margin or left of the left one.
  pages.forEach((p, i) => {
    assert.ok(p.words.length > 0, `page ${i + 1} is blank`);
    const top = Math.min(...p.words.map((w) => w.y));
    const left = Math.min(...p.words.map((w) => w.x));
    assert.ok(top >= mmToPt(settings.marginTopMm) - 1, `page ${i + 1} starts ${top} pt from the top`);
    assert.ok(left >= mmToPt(settings.marginLeftMm) - mmToPt(8) - 1, `page ${i + 1} starts ${left} pt from the left`);
  });
  // Each sheet starts a page of its own, in order: the pages that begin with a sheet's first words are exactly the
  // sheets, one each.
  const firstWords = pages.map((p) =>
    [...p.words]
      .sort((a, b) => a.y - b.y || a.x - b.x)
      .slice(0, 3)
      .map((w) => w.text)
      .join(" "),
  );
  const startPages = firstWords.map((w, i) => (starts.includes(w) ? i : -1)).filter((i) => i >= 0);
  assert.equal(startPages[0], 0);
  assert.deepEqual(
    startPages.map((i) => firstWords[i]),
    starts,
  );
});

test("the guides across each sheet mark where its printed pages begin: the text a signature grid closes and the headings go over with what follows", async () => {
  // Sets without the advance request, whose signature row reaches into the margins and makes the print shrink.
  const kinds = ["contract", "acceptance", "liquidation", "handover", "quote_main", "quotes_competitive", "payment_proposal"];
  for (const [type, count] of [
    ["website", 1],
    ["tvc", 8],
  ]) {
    const { page, errors } = await openPreview();
    await page.evaluate(
      ([type, count, kinds]) => {
        const contract = window.__preview.newContract(type);
        const own = contract.items.filter((item) => !item.isGroupHeader);
        contract.items = Array.from({ length: count }, (_, i) => ({ ...own[i % own.length], id: `item-${i}` }));
        window.__preview.show({ contract, kinds });
      },
      [type, count, kinds],
    );
    await page.waitForFunction(() => window.__preview.settled());
    // The first word of each sheet, and the first word of the line under each of its guides, in order. A sheet's
    // guides are measured once it is in view and has stayed unchanged for a moment; it then tells its page count.
    const expected = [];
    const sheets = await page.$$(".a4-doc-sheet");
    for (const sheet of sheets) {
      await sheet.evaluate((s) => s.scrollIntoView());
      await page.waitForFunction(
        (s) => Number(s.getAttribute("data-pages")) === s.querySelectorAll(".doc-page-guide").length + 1,
        sheet,
      );
      expected.push(
        ...(await sheet.evaluate((s) => {
          const out = [(s.querySelector("p")?.textContent ?? "").trim().split(/\s+/)[0]];
          for (const guide of s.querySelectorAll(".doc-page-guide")) {
            guide.scrollIntoView({ block: "center" });
            const left = s.getBoundingClientRect().left + Number.parseFloat(getComputedStyle(s).paddingLeft) + 1;
            const range = document.caretRangeFromPoint(left, guide.getBoundingClientRect().top + 10);
            const text = range?.startContainer.textContent ?? "";
            let at = range?.startOffset ?? 0;
            while (at > 0 && !/\s/.test(text[at - 1])) at--;
            out.push(text.slice(at).trim().split(/\s+/)[0]);
          }
          return out;
        })),
      );
    }
    await page.emulateMedia({ media: "print" });
    const file = join(dir, `${type}-${count}.pdf`);
    await writeFile(file, await page.pdf({ preferCSSPageSize: true }));
    await page.close();
    assert.deepEqual(errors, []);
    const printed = pdfPages(file).map((p) => [...p.words].sort((a, b) => a.y - b.y || a.x - b.x)[0]?.text);
    assert.deepEqual(printed, expected, `${type} with ${count} items`);
    assert.ok(expected.length > kinds.length + 4, `${type}: ${expected.length} pages`);
  }
});

test("a long continuous set: only the documents in view are built before the first frame, the others and the sheets off screen follow, ending at every sheet's full height", async () => {
  const { page, errors } = await openPreview();
  const early = await page.evaluate(() => {
    const contract = window.__preview.newContract("website");
    const items = Array.from({ length: 120 }, (_, i) => ({
      ...contract.items[0],
      id: `row-${i}`,
      title: `Hạng mục ${i + 1}`,
      specs: "- Quy cách: khổ A3",
      quantity: 1 + (i % 5),
      unitPrice: 100000 + i * 1000,
    }));
    window.__long = { ...contract, items };
    // From nothing, as the render hands back, before any frame.
    window.__preview.time(window.__long, 1, false);
    const state = () => ({
      built: [...document.querySelectorAll(".a4-doc-sheet")].map((s) => s.dataset.docKind),
      waiting: [...document.querySelectorAll(".doc-sheet-waiting")].map((s) => s.dataset.docKind),
    });
    const first = state();
    // A print builds whatever still waits.
    window.__preview.time(window.__long, 1, false);
    window.dispatchEvent(new Event("beforeprint"));
    return { first, printed: state() };
  });
  // The window is 1,200 pixels high: the contract's blank page and the top of the next one are in view.
  assert.deepEqual(early.first.built, ["contract", "acceptance"]);
  assert.ok(early.first.waiting.length >= 6 && !early.first.waiting.some((k) => early.first.built.includes(k)), `waiting ${early.first.waiting}`);
  assert.deepEqual(early.printed.waiting, []);
  assert.deepEqual(new Set(early.printed.built), new Set([...early.first.built, ...early.first.waiting]));

  await page.evaluate(() => window.__preview.settle(window.__long));
  await page.waitForFunction(() => window.__preview.settled());
  const heights = () => page.$$eval(".a4-doc-sheet", (sheets) => sheets.map((s) => Math.round(s.getBoundingClientRect().height)));
  const laidOut = await heights();
  assert.ok(laidOut.length >= 8 && laidOut.some((h) => h > 3 * 1123), `sheets ${laidOut}`);
  // The same sheets with nothing ever skipped.
  await page.addStyleTag({ content: ".a4-doc-sheet { content-visibility: visible !important; }" });
  assert.deepEqual(laidOut, await heights());
  assert.deepEqual(errors, []);
  await page.close();
});

test("a round stamp held to 26 mm under a signature: 78 % of what is drawn lies left of the box's centre line", async () => {
  const { page, errors } = await openPreview();
  await page.evaluate(() => {
    const picture = (colour) => {
      const canvas = document.createElement("canvas");
      canvas.width = canvas.height = 200;
      const g = canvas.getContext("2d");
      if (colour) {
        g.fillStyle = colour;
        g.beginPath();
        g.arc(100, 100, 100, 0, 2 * Math.PI);
        g.fill();
      }
      return canvas.toDataURL("image/png");
    };
    const image = (id, dataUrl, widthMm) => ({ id, name: id, roleHint: "other", dataUrl, widthMm, createdAt: "2025-01-01T00:00:00.000Z" });
    const signatures = [image("sig", picture(null), 36), image("stamp", picture("#ff0000"), 34)];
    const contract = window.__preview.newContract("design");
    contract.showSignatures = true;
    contract.partyA = { ...contract.partyA, signatureId: "sig", stampId: "stamp" };
    window.__preview.show({ contract, signatures, kinds: ["contract"] });
  });
  const box = page.locator(".doc-sig-box.has-images").first();
  const shot = (await box.screenshot()).toString("base64");
  // The shot read back in the page: the columns that hold the stamp's red.
  const [from, to, width] = await page.evaluate(async (data) => {
    const img = new Image();
    img.src = `data:image/png;base64,${data}`;
    await img.decode();
    const canvas = document.createElement("canvas");
    canvas.width = img.width;
    canvas.height = img.height;
    const g = canvas.getContext("2d");
    g.drawImage(img, 0, 0);
    const { data: px } = g.getImageData(0, 0, img.width, img.height);
    let first = -1;
    let last = -1;
    for (let x = 0; x < img.width; x++) {
      for (let y = 0; y < img.height; y++) {
        const i = (y * img.width + x) * 4;
        if (px[i] > 200 && px[i + 1] < 120 && px[i + 2] < 120) {
          if (first < 0) first = x;
          last = x;
          break;
        }
      }
    }
    return [first, last, img.width];
  }, shot);
  assert.ok(from >= 0, "the stamp is drawn");
  const drawn = to - from + 1;
  assert.ok(Math.abs(drawn / mmToPx(26) - 1) < 0.05, `drawn ${drawn} px wide, 26 mm is ${mmToPx(26)} px`);
  const leftShare = (width / 2 - from) / drawn;
  assert.ok(Math.abs(leftShare - 0.78) < 0.02, `share left of the centre line: ${leftShare}`);
  assert.deepEqual(errors, []);
  await page.close();
});
