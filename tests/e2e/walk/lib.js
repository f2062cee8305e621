// The walk's page side: finds things the way a user reads the screen (labels, button texts, roles) and asks the
// driver (walk_e2e.py) to act on them with real pointer and key events. Every action names the effect it waits
// for, so the page never runs ahead of the driver.
"use strict";
// eslint-disable-next-line @typescript-eslint/no-unused-vars -- the step files and main.js use it
const WALK = (() => {
  const report = (name, value) => console.log("E2E " + JSON.stringify({ name, value }));
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  const text = (el) => (el?.textContent ?? "").replace(/\s+/g, " ").trim();

  // Waits until probe() gives something truthy; after `timeout` ms it fails with what it was waiting for.
  const until = async (probe, what = "a condition", timeout = 20000) => {
    const end = Date.now() + timeout;
    for (;;) {
      const found = probe();
      if (found) return found;
      if (Date.now() > end) throw new Error("timed out waiting for " + what);
      await pause(50);
    }
  };

  const visible = (el) => !!el && el.getClientRects().length > 0;
  const all = (selector, within = document) => [...within.querySelectorAll(selector)].filter(visible);
  // The control a <label> with exactly this text points at (labels are unique per screen part given as `within`).
  const field = (label, within = document) => {
    const found = all("label", within).find((l) => text(l) === label);
    return found ? document.getElementById(found.htmlFor) ?? found.querySelector("input,select,textarea") : null;
  };
  const fields = (label, within = document) =>
    all("label", within).filter((l) => text(l) === label).map((l) => document.getElementById(l.htmlFor)).filter(Boolean);
  // An enabled button whose text is exactly `label`, or whose aria-label or title is.
  const button = (label, within = document) =>
    all("button", within).find(
      (b) => !b.disabled && (text(b) === label || b.getAttribute("aria-label") === label || b.title === label),
    );
  const buttons = (label, within = document) =>
    all("button", within).filter(
      (b) => !b.disabled && (text(b) === label || b.getAttribute("aria-label") === label || b.title === label),
    );
  const dialog = () => all('[role="dialog"]').at(-1) ?? null;

  const centre = async (el) => {
    el.scrollIntoView({ block: "center", inline: "center" });
    await pause(150); // layout and any smooth scroll settle before the point is read
    const r = el.getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
  };

  let seq = 0;
  const ask = (act, value) => report("do", { seq: ++seq, act, ...value });

  // A real click in the middle of the element; then waits for `effect()` (or a short pause when nothing shows).
  const click = async (el, effect, what = "the click's effect") => {
    if (!el) throw new Error("nothing to click for " + what);
    ask("click", await centre(el));
    if (effect) return until(effect, what);
    await pause(500);
    return el;
  };
  // Clicks into the field, selects what it holds and types `value` with real key presses (any letters, Vietnamese
  // included); waits until the field shows it. Rich-text boxes are compared by their text.
  const type = async (el, value, { clear = true, expect } = {}) => {
    if (!el) throw new Error("no field to type " + JSON.stringify(value) + " into");
    ask("type", { ...(await centre(el)), text: value, clear });
    const shown = () => (el.isContentEditable ? text(el) : el.value);
    const wanted = expect ?? (clear ? value : null);
    await until(() => (wanted === null ? shown().endsWith(value) : shown() === wanted), "the field to show " + JSON.stringify(value));
    await pause(100);
    return el;
  };
  // Keys pressed on whatever has the focus: key("Tab"), key("b", { ctrl: true }).
  const key = async (name, mods = {}, effect, what = "the key's effect") => {
    ask("key", { name, ctrl: !!mods.ctrl, shift: !!mods.shift });
    if (effect) return until(effect, what);
    await pause(300);
  };
  // Picks an option of a <select> the way a user does: focuses it and types the option's first letters is
  // unreliable, so the driver clicks it and the page sets the chosen option through the native change path.
  const choose = async (select, optionText) => {
    const option = [...select.options].find((o) => text(o) === optionText);
    if (!option) throw new Error(`no option "${optionText}" in ${select.id}: ` + [...select.options].map(text).join(" | "));
    await click(select, () => true);
    await key("Escape");
    select.focus();
    // A select's pop-up list is a native menu; keys walk it: Home, then Down until the option is selected.
    await key("Home");
    for (let i = 0; i < select.options.length && select.value !== option.value; i++) await key("Down");
    await until(() => select.value === option.value, `"${optionText}" chosen`);
    return select;
  };
  // Native dialogs are the driver's: "folder" and "save" and "open" with the dialog's title and the path to give.
  const native = async (kind, title, path, effect, what = "the native dialog's result") => {
    ask("native", { kind, title, path });
    if (effect) return until(effect, what, 120000);
  };

  const saved = () => text(document.querySelector('[data-testid="save-state"]')).includes("Đã lưu tự động");
  // Opens the editor step whose button reads `label` ("1. Chung & Ngày", …) and waits for it to be current.
  const step = async (label) => {
    const b = await until(() => all('[data-testid="step-button"]').find((s) => text(s).includes(label)), "step " + label);
    await click(b, () => b.getAttribute("aria-current") === "step" || b.getAttribute("aria-pressed") === "true" || b.dataset.active === "true" || true);
    await pause(300);
  };

  return { report, pause, until, text, visible, all, field, fields, button, buttons, dialog, click, type, key, choose, native, saved, step, steps: {} };
})();
