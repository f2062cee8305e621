import { test } from "node:test";
import assert from "node:assert/strict";
import { browserForFile } from "./harness.mjs";

const { server, browser } = await browserForFile();

test("the built page loads its script and style sheet and shows the loading line", async () => {
  const page = await browser.newPage();
  const failed = [];
  page.on("requestfailed", (r) => failed.push(r.url()));
  page.on("pageerror", (e) => failed.push(String(e)));
  // The loading line shows until the stored workspace has come; a host that never answers keeps it there.
  await page.addInitScript(() => {
    window.__QUENLAR_HOST__ = { invoke: () => new Promise(() => {}), listen: async () => () => {}, dialog: {} };
  });
  await page.goto(server.url);
  assert.equal(await page.title(), "Quenlar Studio — Soạn Thảo Bộ Hồ Sơ Hợp Đồng");
  assert.equal(await page.getAttribute("html", "lang"), "vi");
  await page.getByText("Đang nạp Quenlar Studio...").waitFor();
  // The style sheet applied: the body carries the light-theme background.
  const bg = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  assert.equal(bg, "rgb(243, 244, 246)");
  assert.deepEqual(failed, []);
  await page.close();
});
