// The walk's page side: finds things the way a user reads the screen (labels, button texts, roles) and asks the
// driver (walk_e2e.py) to act on them with real pointer and key events. Every action names the effect it waits
// for, so the page never runs ahead of the driver.
"use strict";
// eslint-disable-next-line @typescript-eslint/no-unused-vars -- used by the step files joined after this one
const WALK = (() => {
  const report = (name, value) => console.log("E2E " + JSON.stringify({ name, value }));
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  const text = (el) => (el?.textContent ?? "").replace(/\s+/g, " ").trim();

  // Waits until probe() gives something truthy; after `timeout` ms it fails with what it was waiting for. The
  // default holds on two busy cores: it only costs time when something is really wrong.
  const until = async (probe, what = "a condition", timeout = 60000) => {
    const end = Date.now() + timeout;
    for (;;) {
      const found = probe();
      if (found) return found;
      if (Date.now() > end) throw new Error("timed out waiting for " + what);
      await pause(50);
    }
  };

  // Waits until probe() gives something truthy for as long as progress() keeps changing: typing a long text on a
  // busy machine may take minutes, but `stall` ms without any change fails with what it was waiting for.
  const untilProgress = async (probe, progress, what, stall = 60000) => {
    let last = progress();
    let end = Date.now() + stall;
    for (;;) {
      const found = probe();
      if (found) return found;
      const now = progress();
      if (now !== last) {
        last = now;
        end = Date.now() + stall;
      }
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

  const middle = (el) => {
    const r = el.getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
  };
  const centre = async (el) => {
    el.scrollIntoView({ block: "center", inline: "center" });
    await pause(150); // layout and any smooth scroll settle before the point is read
    return middle(el);
  };
  // The next drawn frame (a timer stands in should the page draw none).
  const frame = () =>
    new Promise((resolve) => {
      const timer = setTimeout(resolve, 200);
      requestAnimationFrame(() => {
        clearTimeout(timer);
        resolve();
      });
    });
  // True once the element has kept its place over two drawn frames. A card that was off screen takes its real
  // size only in the frame after it came into view, and what is below it moves then: a point read before that
  // frame may meet another element when the driver's click arrives.
  const stillOverFrames = async (el) => {
    const place = () => {
      const r = el.getBoundingClientRect();
      return [r.left, r.top, r.width, r.height].join();
    };
    const before = place();
    await frame();
    await frame();
    return place() === before;
  };

  let seq = 0;
  const ask = (act, value) => report("do", { seq: ++seq, act, ...value });

  // A real click in the middle of the element; then waits for `effect()` (or a short pause when nothing shows).
  // A notification over the element (they fade after a few seconds) is waited out, as a user would.
  const click = async (el, effect, what = "the click's effect") => {
    if (!el) throw new Error("nothing to click for " + what);
    // The point is read again on every look: a busy page may still be moving things after the scroll.
    let point = await centre(el);
    const hit = () => {
      point = middle(el);
      return el.contains(document.elementFromPoint(point.x, point.y));
    };
    const ready = async () => hit() && (await stillOverFrames(el)) && hit();
    for (let round = 1; !(await ready()); round++) {
      const free = await until(hit, "", 10000).then(() => true, () => false);
      if (free && (await ready())) break;
      if (round === 3) throw new Error("timed out waiting for the element to stand still with nothing over it, to click for " + what);
      point = await centre(el);
    }
    ask("click", point);
    if (effect) return until(effect, what);
    await pause(500);
    return el;
  };
  // Clicks into the field, selects what it holds and types `value` with real key presses (any letters, Vietnamese
  // included); waits until the field shows it. Rich-text boxes are compared by their text. The click's effect (the
  // click handled, the focus in the field) is seen before the first key is asked for: the web view may otherwise
  // handle Ctrl+A before the click.
  const type = async (el, value, { clear = true, expect } = {}) => {
    if (!el) throw new Error("no field to type " + JSON.stringify(value) + " into");
    const focused = () => document.activeElement === el || el.contains(document.activeElement);
    if (!focused()) {
      let clicked = false; // the whole click (press and release) has been handled, not only the focus it gives
      const heard = () => {
        clicked = true;
      };
      el.addEventListener("click", heard, true);
      try {
        await click(el, () => clicked && focused(), "the field to take the focus");
      } finally {
        el.removeEventListener("click", heard, true);
      }
    }
    const shown = () => (el.isContentEditable ? text(el) : el.value);
    const wanted = expect ?? (clear ? value : null);
    await typeKeys(value, clear, shown);
    await untilProgress(() => (wanted === null ? shown().endsWith(value) : shown() === wanted), shown, "the field to show " + JSON.stringify(value))
      .catch((error) => {
        throw new Error(error.message + ", it shows " + JSON.stringify(shown()));
      });
    await pause(100);
    return el;
  };
  // Types `value` where the focus is, in parts of at most SPARE_KEYS different letters the keyboard map lacks: the
  // driver binds each such letter to one of a few spare key codes for the press, and a code is bound anew only
  // once every key before it has arrived (the toolkit reads the map when it meets a key, not when the map
  // changed). After each part the page waits until its keys have arrived.
  const SPARE_KEYS = 12;
  const keyParts = (value) => {
    const parts = [];
    let part = "";
    let unusual = new Set();
    for (const ch of value) {
      const fresh = ch > "~" && !unusual.has(ch);
      if (fresh && unusual.size === SPARE_KEYS) {
        parts.push(part);
        part = "";
        unusual = new Set();
      }
      if (ch > "~") unusual.add(ch);
      part += ch;
    }
    if (part || !parts.length) parts.push(part);
    return parts;
  };
  const typeKeys = async (value, clear, progress) => {
    const parts = keyParts(value);
    for (const [i, part] of parts.entries()) {
      ask("type", { text: part, clear: clear && i === 0 });
      await shiftHeard(document, progress); // long texts take a while to type
    }
  };
  // Keys pressed on whatever has the focus: key("Tab"), key("b", { ctrl: true }).
  const key = async (name, mods = {}, effect, what = "the key's effect") => {
    ask("key", { name, ctrl: !!mods.ctrl, shift: !!mods.shift });
    if (effect) return until(effect, what);
    await pause(300);
  };
  // Picks an option of a <select> the way a user does. Without a label, a click opens its pop-up list with the
  // current option highlighted, Down/Up walk to the wanted one and Return takes it; on a busy machine the list can
  // show after the first keys went by, so it is closed with Escape and walked again from what the select shows.
  const choose = async (select, optionText) => {
    if (!select) throw new Error(`no list to choose "${optionText}" from`);
    const options = [...select.options];
    const target = options.findIndex((o) => text(o) === optionText);
    if (target < 0) throw new Error(`no option "${optionText}" in ${select.id || select.getAttribute("aria-label")}: ` + options.map(text).join(" | "));
    // A list with a label: a click on the label gives the list the focus without opening it, and each arrow key
    // moves the choice by one.
    const label = (select.id && all("label").find((l) => l.htmlFor === select.id)) || select.closest("label");
    if (label && select.selectedIndex !== target) {
      await click(label, () => document.activeElement === select, "the list to take the focus from its label");
      while (select.selectedIndex !== target) {
        const at = select.selectedIndex;
        await key(target > at ? "Down" : "Up", {}, () => select.selectedIndex !== at, `the list to move towards "${optionText}"`);
      }
    }
    for (let attempt = 1; select.selectedIndex !== target; attempt++) {
      await click(select, () => document.activeElement === select, "the list to take the focus");
      await pause(300 * attempt); // the pop-up list shows
      const steps = target - select.selectedIndex;
      for (let i = 0; i < Math.abs(steps); i++) await key(steps > 0 ? "Down" : "Up", {}, () => true);
      await pause(200 * attempt);
      await key("Return");
      const chosen = await until(() => select.selectedIndex === target, "", 3000 * attempt).then(() => true, () => false);
      if (chosen) break;
      if (attempt === 4) {
        throw new Error(`timed out waiting for "${optionText}" chosen, the list shows ` + JSON.stringify(text(select.selectedOptions[0])));
      }
      report("choose-again", { wanted: optionText, shown: text(select.selectedOptions[0]), attempt });
      await key("Escape");
      await pause(500);
    }
    return select;
  };
  // Native dialogs are the driver's: "folder" and "save" and "open" with the dialog's title and the path to give.
  // What follows one may be a whole export through LibreOffice: on two busy cores that takes minutes.
  const native = async (kind, title, path, effect, what = "the native dialog's result") => {
    ask("native", { kind, title, path });
    if (effect) return until(effect, what, 600000);
  };

  const saved = () => text(document.querySelector('[data-testid="save-state"]')).includes("Đã lưu tự động");
  // The preview's desk has settled: every sheet on it built, laid out and showing the contract as it is now.
  const previewSettled = () => document.querySelector('[data-testid="preview-desk"]')?.getAttribute("aria-busy") === "false";
  // Opens the editor step whose button reads `label` ("1. Chung & Ngày", …) and waits for it to be current.
  const step = async (label) => {
    const b = await until(() => all('[data-testid="step-button"]').find((s) => text(s).includes(label)), "step " + label);
    await click(b, () => b.getAttribute("aria-pressed") === "true", "step " + label + " open");
    await pause(300);
  };

  // A stored calendar date ("2026-03-05") as a date field shows it and a clerk types it: "05/03/2026".
  const shownDate = (iso) => iso.split("-").reverse().join("/");
  // A calendar date ("2026-03-05") typed into a date field as the page shows it, day/month/year, then Tab out of
  // the field, which then shows the date it stored in the same form.
  const date = async (el, iso) => {
    if (!el) throw new Error("no date field for " + iso);
    const wanted = shownDate(iso);
    await type(el, wanted);
    await key("Tab", {}, () => document.activeElement !== el, "the date field to lose the focus");
    await until(() => el.value === wanted, `the date field to show ${wanted}, it shows ${JSON.stringify(el.value)}`);
    return el;
  };
  // Presses the right Shift and tells whether `target` (an element, or the document for the whole page) heard it: a
  // harmless key that shows where the keys go and, once heard, that every key asked before it has arrived. An
  // element waits a moment; the document waits for the driver to catch up, as long as `progress()` (what the keys
  // change) keeps changing. Only the right Shift counts: the driver holds the left one for capitals, so a text
  // starting with one would count as arrived at its first key; a field already showing that text (a default typed
  // over) would then pass as typed, and the next click would take the focus from the keys still on their way.
  const shiftHeard = async (target, progress = () => 0) => {
    let heard = false;
    const listen = (e) => {
      if (e.key === "Shift" && e.code === "ShiftRight") heard = true;
    };
    target.addEventListener("keydown", listen, true);
    try {
      ask("key", { name: "Shift_R", ctrl: false, shift: false });
      const wait = target === document ? untilProgress(() => heard, progress, "Shift heard") : until(() => heard, "Shift heard", 1500);
      return await wait.then(() => true, () => false);
    } finally {
      target.removeEventListener("keydown", listen, true);
    }
  };

  // What the screen shows, as a user would tell it: the open dialog, the notifications and the headings, then
  // the rest of the visible text, shortened.
  const screen = () => {
    const clip = (t, n) => (t.length > n ? t.slice(0, n) + "…" : t);
    const shown = (selector) => all(selector).map((el) => clip(text(el), 300)).filter(Boolean);
    return {
      dialog: dialog() ? clip(text(dialog()), 600) : null,
      notices: shown('[role="alert"], [role="status"]'),
      headings: shown("h1, h2, h3").slice(0, 12),
      focus: document.activeElement ? clip(document.activeElement.getAttribute("aria-label") || text(document.activeElement) || document.activeElement.tagName, 120) : null,
      text: clip((document.body?.innerText ?? "").replace(/\s+/g, " ").trim(), 1500),
    };
  };

  // A picture of the whole screen written to `path` (for looking into a failing walk).
  const shot = async (path) => {
    ask("shot", { path });
    await pause(1000);
  };

  // Once the autosave has written the newest state, the driver keeps the stored workspace file as the finding `name`.
  const keepWorkspace = async (name) => {
    await until(saved, "the autosave");
    ask("keep", { name });
    await pause(300);
  };

  return { keepWorkspace, typeKeys, screen, shot, report, pause, until, untilProgress, text, visible, all, field, fields, button, buttons, dialog, click, type, key, choose, date, shownDate, native, saved, previewSettled, step, steps: {}, phases: {} };
})();
