// Signature images in chromium, plain-browser build: the clean-up of an uploaded image read back pixel by pixel,
// an undecodable file, the drawing pad, and the assignment dialog with the preview; the clean-up worker against
// the clean-up on the page.
import { test } from "node:test";
import assert from "node:assert/strict";
import { browserForFileWithWorkspace, openPage, storedWorkspace } from "./harness.mjs";
import { projectFile, serveTestPage } from "./store-testpage.mjs";

/** A workspace with one new contract as the program makes it. */
const { server, browser, workspace: seed } = await browserForFileWithWorkspace(1);
seed.contracts[0].contractNumber = "07/HĐKT/2026";
seed.contracts[0].showSignatures = false;

/**
 * A 600 × 200 PNG made in the page from exact pixels: white ground, a blue line (15, 58, 150) over x 100–399,
 * y 90–94, and a grey square (200, 200, 200) over x 450–499, y 50–99.
 */
async function testPng(page) {
  return pngOf(page, 600, 200, [
    [100, 399, 90, 94, [15, 58, 150, 255]],
    [450, 499, 50, 99, [200, 200, 200, 255]],
  ]);
}

/** A white PNG of w × h with the listed rectangles [x0, x1, y0, y1, rgba] painted in, made in the page. */
async function pngOf(page, w, h, rects) {
  const base64 = await page.evaluate(async ([w, h, rects]) => {
    const img = new ImageData(w, h);
    img.data.fill(255);
    for (const [x0, x1, y0, y1, px] of rects) {
      for (let y = y0; y <= y1; y++) for (let x = x0; x <= x1; x++) img.data.set(px, (y * w + x) * 4);
    }
    const canvas = new OffscreenCanvas(w, h);
    canvas.getContext("2d").putImageData(img, 0, 0);
    const bytes = new Uint8Array(await (await canvas.convertToBlob({ type: "image/png" })).arrayBuffer());
    let text = "";
    for (const b of bytes) text += String.fromCharCode(b);
    return btoa(text);
  }, [w, h, rects]);
  return Buffer.from(base64, "base64");
}

/** Size and the RGBA of the listed pixels of an image data URL, decoded in the page. */
function readImage(page, dataUrl, points) {
  return page.evaluate(
    async ([url, pts]) => {
      const bitmap = await createImageBitmap(await (await fetch(url)).blob());
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const ctx = canvas.getContext("2d");
      ctx.drawImage(bitmap, 0, 0);
      const data = ctx.getImageData(0, 0, bitmap.width, bitmap.height).data;
      return {
        width: bitmap.width,
        height: bitmap.height,
        pixels: pts.map(([x, y]) => Array.from(data.slice((y * bitmap.width + x) * 4, (y * bitmap.width + x) * 4 + 4))),
      };
    },
    [dataUrl, points],
  );
}

/** Clicks the control and hands the file to the chooser it opens. */
async function chooseFile(page, control, file) {
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), control.click()]);
  await chooser.setFiles(file);
}

const toast = (page, text) => page.getByTestId("toast").filter({ hasText: text }).waitFor();

/** The signature library with the seeded contract open in the editor. */
async function openSignatures(workspace = seed) {
  const opened = await openPage(browser, server.url, { storage: JSON.stringify(workspace) });
  await opened.page.getByTestId("recent-contract").filter({ hasText: "07/HĐKT/2026" }).click();
  await opened.page.getByTestId("step-column").waitFor();
  await opened.page.getByTestId("nav-signatures").click();
  await opened.page.getByTestId("signatures-page").waitFor();
  return opened;
}

test("an uploaded scan is stored cropped to its ink with an 8-pixel margin, white clear and grey faded", async () => {
  const { page, context, errors } = await openSignatures();
  const png = await testPng(page);
  await chooseFile(page, page.getByRole("button", { name: "Bấm để chọn ảnh chữ ký hoặc con dấu (PNG / JPG)" }), {
    name: "chu-ky-giam-doc.png",
    mimeType: "image/png",
    buffer: png,
  });
  await page.getByAltText("Xem trước chữ ký").waitFor();
  assert.equal(await page.getByLabel("Tên gọi chữ ký / con dấu").inputValue(), "chu-ky-giam-doc");
  await page.getByRole("button", { name: "Lưu vào Kho chữ ký" }).click();
  await toast(page, 'Đã lưu "chu-ky-giam-doc" và tự động gắn vào hồ sơ đang mở.');
  await page.waitForFunction(() => JSON.parse(localStorage.getItem("quenlar_studio_workspace_v1")).signatures.length === 1);
  const ws = await storedWorkspace(page);
  const [image] = ws.signatures;
  assert.equal(image.roleHint, "partyA");
  assert.equal(image.widthMm, 36);
  assert.match(image.dataUrl, /^data:image\/png;base64,/);
  // The grey square counts as ink (alpha 140), so the box is x 100–499, y 50–99; with the margin: left 92, top 42.
  const read = await readImage(page, image.dataUrl, [
    [5, 5], // white paper
    [108 + 100, 92 - 42], // the blue line
    [470 - 92, 70 - 42], // the grey square
  ]);
  assert.equal(read.width, 499 - 100 + 17);
  assert.equal(read.height, 99 - 50 + 17);
  const [white, blue, grey] = read.pixels;
  assert.equal(white[3], 0);
  assert.equal(blue[3], 255);
  for (const [channel, expected] of [[0, 14], [1, 52], [2, 135]]) assert.ok(Math.abs(blue[channel] - expected) <= 1, `blue ${blue}`);
  assert.ok(Math.abs(grey[3] - 140) <= 1, `grey alpha ${grey[3]}`);
  // Saved with the contract open: attached to the Party A signature slot.
  assert.equal(ws.contracts[0].partyA.signatureId, image.id);
  assert.equal(ws.contracts[0].showSignatures, true);
  assert.deepEqual(errors, []);
  await context.close();
});

test("a large image is scaled to 1,000 pixels on its longer side before the clean-up", async () => {
  const { page, context, errors } = await openSignatures();
  // 4000 × 1000 with a blue band over the whole width at y 400–599: scaled to 1000 × 250, the band is y 100–149.
  const png = await pngOf(page, 4000, 1000, [[0, 3999, 400, 599, [15, 58, 150, 255]]]);
  await chooseFile(page, page.getByRole("button", { name: "Bấm để chọn ảnh chữ ký hoặc con dấu (PNG / JPG)" }), {
    name: "rong.png",
    mimeType: "image/png",
    buffer: png,
  });
  await page.getByAltText("Xem trước chữ ký").waitFor();
  await page.getByRole("button", { name: "Lưu vào Kho chữ ký" }).click();
  await page.waitForFunction(() => JSON.parse(localStorage.getItem("quenlar_studio_workspace_v1")).signatures.length === 1);
  const [image] = (await storedWorkspace(page)).signatures;
  const read = await readImage(page, image.dataUrl, [[500, 2], [500, 33]]);
  assert.deepEqual([read.width, read.height], [1000, 149 - 100 + 17]);
  assert.equal(read.pixels[0][3], 0, "above the band: paper");
  assert.equal(read.pixels[1][3], 255, "inside the band: ink");
  assert.deepEqual(errors, []);
  await context.close();
});

test("a .png that is no image shows the error, keeps no preview and stores nothing", async () => {
  const { page, context, errors } = await openSignatures();
  await chooseFile(page, page.getByRole("button", { name: "Bấm để chọn ảnh chữ ký hoặc con dấu (PNG / JPG)" }), {
    name: "hong.png",
    mimeType: "image/png",
    buffer: Buffer.from("this is not a picture at all"),
  });
  await toast(page, "Không thể tải ảnh chữ ký.");
  assert.equal(await page.getByAltText("Xem trước chữ ký").count(), 0);
  await page.getByRole("button", { name: "Lưu vào Kho chữ ký" }).click();
  await toast(page, "Vui lòng chọn ảnh chữ ký trước.");
  assert.equal((await storedWorkspace(page)).signatures.length, 0);
  assert.deepEqual(errors, []);
  await context.close();
});

test("drawing pad: a stroke and a lone click are saved cropped with a 10-pixel margin; an empty pad warns", async () => {
  const { page, context, errors } = await openSignatures();
  await page.getByRole("button", { name: "Ký trực tiếp" }).click();
  await page.getByLabel("Phân loại vai trò").selectOption("accountant");
  const save = page.getByRole("button", { name: "Lưu vào Kho chữ ký" });
  await save.click();
  await toast(page, "Vui lòng vẽ chữ ký vào khung trước khi lưu.");

  const pad = page.getByTestId("signature-pad");
  const box = await pad.boundingBox();
  const toPad = (x, y) => [box.x + (x / 640) * box.width, box.y + (y / 220) * box.height];
  await page.mouse.move(...toPad(100, 100));
  await page.mouse.down();
  for (let x = 110; x <= 300; x += 10) await page.mouse.move(...toPad(x, 100 + (x % 40)));
  await page.mouse.up();
  await page.getByLabel("Tên gọi chữ ký / con dấu").fill("Kế toán ký tay");
  await save.click();
  await toast(page, 'Đã lưu "Kế toán ký tay" và tự động gắn vào hồ sơ đang mở.');

  await page.mouse.click(...toPad(320, 110));
  await save.click();
  await page.waitForFunction(() => JSON.parse(localStorage.getItem("quenlar_studio_workspace_v1")).signatures.length === 2);
  const ws = await storedWorkspace(page);
  const [dot, stroke] = ws.signatures;
  const strokeImage = await readImage(page, stroke.dataUrl, []);
  // 200 pad pixels of line plus the margins and the round caps, on a pad 640 wide.
  assert.ok(strokeImage.width >= 200 + 20 && strokeImage.width <= 200 + 28, `stroke width ${strokeImage.width}`);
  const dotImage = await readImage(page, dot.dataUrl, [[0, 0]]);
  assert.ok(dotImage.width >= 21 && dotImage.width <= 26, `dot width ${dotImage.width}`);
  assert.ok(dotImage.height >= 21 && dotImage.height <= 26, `dot height ${dotImage.height}`);
  const centre = await readImage(page, dot.dataUrl, [[Math.floor(dotImage.width / 2), Math.floor(dotImage.height / 2)]]);
  assert.ok(centre.pixels[0][3] > 200, "the dot is ink");
  assert.equal(dotImage.pixels[0][3], 0, "the margin is clear");
  // Role "accountant" attaches to the payment accountant, not the chief accountant.
  assert.equal(ws.contracts[0].partyA.paymentAccountantSignatureId, dot.id);
  assert.equal(ws.contracts[0].partyA.chiefAccountantSignatureId, undefined);
  assert.deepEqual(errors, []);
  await context.close();
});

test("assignment dialog: upload into a slot, choose and clear, and the preview shows the images", async () => {
  const { page, context, errors } = await openPage(browser, server.url, { storage: JSON.stringify(seed) });
  await page.getByTestId("recent-contract").filter({ hasText: "07/HĐKT/2026" }).click();
  await page.getByRole("button", { name: "Gắn ký/dấu" }).click();
  const dialog = page.getByTestId("signature-assign-dialog");
  await dialog.getByText("Kho chữ ký hiện đang trống.").waitFor();
  assert.equal(await dialog.getByTestId("assigned-count").innerText(), "Hiện đã gắn 0 vị trí cho bộ hợp đồng này.");

  // A cancelled chooser gives the button back.
  const stampCard = dialog.getByTestId("slot-partyBStamp");
  const upload = stampCard.getByRole("button", { name: "Tải ảnh" });
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), upload.click()]);
  assert.equal(await upload.isDisabled(), true);
  await chooser.element().evaluate((input) => input.dispatchEvent(new Event("cancel")));
  await page.waitForFunction(() => !document.querySelector('[data-testid="slot-partyBStamp"] button[aria-busy="true"]'));
  assert.equal(await upload.isDisabled(), false);

  await chooseFile(page, upload, { name: "dau-cong-ty.png", mimeType: "image/png", buffer: await testPng(page) });
  await toast(page, 'Đã tải & gắn "dau-cong-ty" (đã tự động tách nền trắng).');
  await stampCard.getByText("Đã gắn").waitFor();
  await page.waitForFunction(() => JSON.parse(localStorage.getItem("quenlar_studio_workspace_v1")).signatures.length === 1);
  let ws = await storedWorkspace(page);
  const [stamp] = ws.signatures;
  assert.equal(stamp.roleHint, "stamp");
  assert.equal(stamp.widthMm, 34);
  assert.equal(ws.contracts[0].partyB.stampId, stamp.id);
  assert.equal(ws.contracts[0].showSignatures, true);

  await dialog.getByLabel("Chữ ký Đại diện Bên A (Thủ trưởng đơn vị)").selectOption({ label: "dau-cong-ty (34mm)" });
  assert.equal(await dialog.getByTestId("assigned-count").innerText(), "Hiện đã gắn 2 vị trí cho bộ hợp đồng này.");
  const sheetImages = page.locator(".doc-sig-box img");
  await page.waitForFunction(() => document.querySelectorAll(".doc-sig-box img").length >= 2);
  assert.equal(await sheetImages.first().getAttribute("src"), stamp.dataUrl);

  await dialog.getByLabel("Chữ ký Đại diện Bên A (Thủ trưởng đơn vị)").selectOption({ label: "-- Không gắn --" });
  await page.waitForFunction(() => {
    const c = JSON.parse(localStorage.getItem("quenlar_studio_workspace_v1")).contracts[0];
    return !("signatureId" in c.partyA) && c.showSignatures === true;
  });

  // Signatures off: the sheets draw no image.
  await dialog.getByLabel("Hiển thị chữ ký & con dấu trên bản xem trước và khi xuất Word / PDF").uncheck();
  await page.waitForFunction(() => document.querySelectorAll(".doc-sig-box img").length === 0);

  await dialog.getByRole("button", { name: "Áp dụng & Đóng" }).click();
  await dialog.waitFor({ state: "detached" });
  await page.waitForFunction(() => JSON.parse(localStorage.getItem("quenlar_studio_workspace_v1")).contracts[0].showSignatures === false);
  ws = await storedWorkspace(page);
  assert.equal(ws.contracts[0].showSignatures, false);
  assert.deepEqual(errors, []);
  await context.close();
});

test("the clean-up worker gives the PNG the page gives, the page's text for an undecodable file, and the page steps in when the worker fails", async () => {
  const pageServer = await serveTestPage(`
import { cleanSignatureImage } from ${JSON.stringify(projectFile("ui/components/signatureWorker.ts"))};
import { processSignatureImage } from ${JSON.stringify(projectFile("ui/components/signatureImage.ts"))};
// The worker runs this same script, and has no window.
if (typeof window !== "undefined") Object.assign(window, { cleanSignatureImage, processSignatureImage });
`);
  try {
    for (const broken of [false, true]) {
      const context = await browser.newContext();
      // A worker whose script fails at once: the clean-up has to happen on the page.
      if (broken) await context.addInitScript(() => (window.Worker = class extends Worker { constructor(_url, options) { super("data:text/javascript,throw new Error('broken')", options); } }));
      const page = await context.newPage();
      const workers = [];
      page.on("worker", (w) => workers.push(w));
      await page.goto(pageServer.url);
      await page.waitForFunction(() => window.cleanSignatureImage !== undefined);
      const result = await page.evaluate(async () => {
        // A photo-like JPEG: a lit grey ground, a blue stroke and a red ring, larger than the clean-up size.
        const canvas = new OffscreenCanvas(1800, 1200);
        const ctx = canvas.getContext("2d");
        const ground = ctx.createLinearGradient(0, 0, 1800, 1200);
        ground.addColorStop(0, "#f4f2ee");
        ground.addColorStop(1, "#d9d6d0");
        ctx.fillStyle = ground;
        ctx.fillRect(0, 0, 1800, 1200);
        // Grain, so that the data URL is long enough to go to the worker in parts.
        const grain = ctx.getImageData(0, 0, 1800, 1200);
        let seed = 1;
        for (let i = 0; i < grain.data.length; i += 4) {
          seed = (seed * 1103515245 + 12345) % 2147483648;
          const d = (seed % 19) - 9;
          grain.data[i] += d;
          grain.data[i + 1] += d;
          grain.data[i + 2] += d;
        }
        ctx.putImageData(grain, 0, 0);
        ctx.strokeStyle = "#1a3f9c";
        ctx.lineWidth = 9;
        ctx.beginPath();
        for (let x = 300; x < 1400; x += 25) ctx.lineTo(x, 600 + Math.sin(x / 60) * 150);
        ctx.stroke();
        ctx.strokeStyle = "#d0303a";
        ctx.lineWidth = 14;
        ctx.beginPath();
        ctx.arc(1200, 560, 220, 0, Math.PI * 2);
        ctx.stroke();
        const blob = await canvas.convertToBlob({ type: "image/jpeg", quality: 0.9 });
        const source = await new Promise((resolve) => {
          const reader = new FileReader();
          reader.onload = () => resolve(reader.result);
          reader.readAsDataURL(blob);
        });
        const options = { whiteThreshold: 222, enhanceInk: true, autoTrim: true };
        const lighter = { whiteThreshold: 180, enhanceInk: false, autoTrim: true };
        const failure = (promise) => promise.then(() => "cleaned", (e) => `${e.name}: ${e.failure} ${e.message}`);
        return {
          sourceLength: source.length,
          inWorker: await window.cleanSignatureImage(source, options),
          onPage: await window.processSignatureImage(source, options),
          // The same image again with other settings: the worker cleans the pixels it kept.
          againInWorker: await window.cleanSignatureImage(source, lighter),
          againOnPage: await window.processSignatureImage(source, lighter),
          // A file as the browser's chooser gives it.
          fileInWorker: await window.cleanSignatureImage(blob, options),
          fileOnPage: await window.processSignatureImage(blob, options),
          undecodable: await failure(window.cleanSignatureImage("data:image/png;base64,AAAA", options)),
          undecodableOnPage: await failure(window.processSignatureImage("data:image/png;base64,AAAA", options)),
        };
      });
      assert.ok(result.sourceLength > 1 << 19, `a data URL of ${result.sourceLength} characters`);
      assert.match(result.onPage, /^data:image\/png;base64,/);
      assert.equal(result.inWorker, result.onPage, broken ? "the page's own clean-up" : "the worker's clean-up");
      assert.notEqual(result.againOnPage, result.onPage);
      assert.equal(result.againInWorker, result.againOnPage, "the same image with other settings");
      assert.equal(result.fileOnPage, result.onPage, "the file gives what its data URL gives");
      assert.equal(result.fileInWorker, result.onPage, "the file in the worker");
      assert.equal(result.undecodable, "SignatureImageError: decode Không thể tải ảnh chữ ký.");
      assert.equal(result.undecodable, result.undecodableOnPage);
      if (!broken) {
        // The answer came from a worker that runs the page's script.
        assert.equal(workers.length, 1);
        assert.equal(await workers[0].evaluate(() => typeof document), "undefined");
      }
      await context.close();
    }
  } finally {
    await pageServer.close();
  }
});
