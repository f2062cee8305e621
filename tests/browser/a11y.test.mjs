// Every page and every dialog in both themes through the axe accessibility checker in chromium: no serious or
// critical finding. Also the dialogs' keyboard behaviour: the focus goes in, Tab stays inside, Escape closes and
// the focus returns to the button that opened it. The program runs with the harness's desktop host object (so the
// update dialog and the desktop-only controls are drawn too).
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { browserForFile, fakeDesktopHost } from "./harness.mjs";

const axePath = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

const { server, browser } = await browserForFile();

/** The desktop host, with an update announced or none. */
const hostWith = (update) => ({
  answers: {
    check_for_update: update
      ? { available: true, currentVersion: "1.3.0", version: "1.4.0", notes: "Sửa lỗi" }
      : { available: false, currentVersion: "1.3.0" },
  },
});

/** The serious and critical findings of axe on the page as it is now, one line each. */
async function findings(page, where) {
  if (!(await page.evaluate(() => "axe" in window))) await page.addScriptTag({ path: axePath });
  // Colours read while a transition runs (after the theme switch) are neither theme's.
  await page.waitForFunction(() => document.getAnimations().every((a) => !(a instanceof CSSTransition)));
  const violations = await page.evaluate(async () => (await window.axe.run(document, { resultTypes: ["violations"] })).violations);
  return violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .flatMap((v) => v.nodes.map((n) => `${where}: ${v.id} — ${n.target.join(" ")} — ${n.failureSummary?.split("\n")[1] ?? ""}`));
}

/** Opens a dialog with its button, checks it, checks the keyboard, closes it with Escape. */
async function dialogFindings(page, where, opener) {
  await opener.focus();
  await opener.press("Enter");
  const dialog = page.getByRole("dialog");
  await dialog.waitFor();
  const found = await findings(page, where);
  // The focus is inside; Tab and Shift+Tab go round inside.
  const inside = () => page.evaluate(() => !!document.activeElement?.closest('[role="dialog"]'));
  assert.ok(await inside(), `${where}: the focus moves into the dialog`);
  for (let i = 0; i < 40; i++) {
    await page.keyboard.press("Tab");
    assert.ok(await inside(), `${where}: Tab stays inside`);
  }
  for (let i = 0; i < 5; i++) {
    await page.keyboard.press("Shift+Tab");
    assert.ok(await inside(), `${where}: Shift+Tab stays inside`);
  }
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });
  assert.ok(await opener.evaluate((el) => el === document.activeElement), `${where}: the focus returns to its button`);
  return found;
}

for (const theme of ["light", "dark"]) {
  test(`${theme} theme: every page and dialog passes the accessibility check`, async () => {
    const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
    await context.addInitScript(fakeDesktopHost, hostWith(true));
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(server.url);
    const all = [];

    // The update dialog comes by itself after the automatic check; the focus is in it; only its buttons close it.
    const update = page.getByTestId("update-modal");
    await update.waitFor();
    all.push(...(await findings(page, "update dialog")));
    assert.ok(await update.evaluate((el) => el.contains(document.activeElement)));
    await update.getByRole("button", { name: "Để sau" }).click();
    await update.waitFor({ state: "detached" });

    if (theme === "dark") await page.getByRole("button", { name: "Chuyển sang giao diện Tối" }).click();
    await page.waitForFunction((dark) => document.documentElement.classList.contains("dark") === dark, theme === "dark");

    all.push(...(await findings(page, "dashboard, empty")));
    await page.getByTestId("new-contract").click();
    for (const label of ["1. Chung", "2. Căn cứ", "3. Bên A", "4. Hạng mục", "5. Điều khoản", "6. BG"]) {
      await page.getByTestId("step-button").filter({ hasText: label }).click();
      await page.getByTestId("step-button").filter({ hasText: label }).and(page.locator('[aria-pressed="true"]')).waitFor();
      all.push(...(await findings(page, `editor, step ${label}`)));
    }
    all.push(...(await dialogFindings(page, "export dialog", page.getByRole("button", { name: "Xuất Word / PDF" }))));
    all.push(...(await dialogFindings(page, "print dialog", page.getByRole("button", { name: "In", exact: true }))));
    all.push(...(await dialogFindings(page, "signature dialog", page.getByRole("button", { name: "Gắn ký/dấu" }))));
    all.push(...(await dialogFindings(page, "template prompt", page.getByRole("button", { name: "Lưu mẫu" }))));

    for (const id of ["parties", "templates", "signatures", "settings", "dashboard"]) {
      await page.getByTestId(`nav-${id}`).click();
      await page.getByTestId(`nav-${id}`).and(page.locator('[aria-current="page"]')).waitFor();
      all.push(...(await findings(page, `page ${id}`)));
    }
    // The directory's tabs move with the arrow keys, as tabs do.
    await page.getByTestId("nav-parties").click();
    const tabA = page.getByRole("tab", { name: /Hồ sơ Bên A/ });
    const tabB = page.getByRole("tab", { name: /Danh bạ Bên B/ });
    await tabA.focus();
    await page.keyboard.press("ArrowRight");
    assert.equal(await tabB.getAttribute("aria-selected"), "true");
    assert.ok(await tabB.evaluate((el) => el === document.activeElement));
    await page.keyboard.press("ArrowRight");
    assert.equal(await tabA.getAttribute("aria-selected"), "true");
    assert.ok(await tabA.evaluate((el) => el === document.activeElement));
    await page.getByTestId("nav-dashboard").click();

    const remove = page.getByRole("button", { name: /^Xóa bộ hồ sơ / }).first();
    all.push(...(await dialogFindings(page, "delete confirmation", remove)));

    assert.deepEqual(all, []);
    assert.deepEqual(errors, []);
    await context.close();
  });
}

test("a notification raised inside a dialog is shown above the dialog's dim layer", async () => {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  await context.addInitScript(fakeDesktopHost, hostWith(false));
  const page = await context.newPage();
  await page.goto(server.url);
  await page.getByTestId("new-contract").click();
  await page.getByRole("button", { name: "Xuất Word / PDF" }).click();
  const dialog = page.getByRole("dialog");
  // Every document unticked, then the export started: a warning from inside the dialog.
  for (const box of await dialog.locator("section").first().getByRole("checkbox").all()) await box.uncheck();
  await dialog.getByRole("button", { name: "Bắt đầu xuất" }).click();
  const toast = page.getByTestId("toast").filter({ hasText: "Vui lòng chọn ít nhất 1 văn bản để xuất." });
  await toast.waitFor();
  const onTop = await toast.evaluate((el) => {
    const r = el.getBoundingClientRect();
    return el.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));
  });
  assert.ok(onTop, "the notification is drawn over the dialog's dim layer");
  await context.close();
});
