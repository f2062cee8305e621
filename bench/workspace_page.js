// Runs in the real program's page (e2e_host) over a stored large workspace; reports "E2E {name, value}" lines.
// The web view offers no long-task entries, so a block of the page is the lag of a timer that asks to run every
// 10 ms. Measured: the dashboard, opening the last set (its editor, then its preview's first sheet), typing into its
// subject with pauses (each pause an automatic save through the bridge), the stored text loaded as one command and in
// parts, and sent back as one command and as a save in parts: the part of the call that holds the page, the whole round trip, and how late a
// small command is answered while the large one is on its way; then a backup written and read back (a restore) as one
// command and in parts.
(function () {
  const out = (name, value) => console.log("E2E " + JSON.stringify({ name, value }));
  const lags = [];
  let expected = performance.now() + 10;
  (function tick() {
    const now = performance.now();
    lags.push({ at: now, lag: Math.max(0, now - expected) });
    expected = now + 10;
    setTimeout(tick, 10);
  })();
  const longest = (from, to) => lags.filter((l) => l.at > from && l.at - l.lag < to).reduce((m, l) => Math.max(m, l.lag), 0);
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  const until = (test) =>
    new Promise((resolve) => {
      (function look() {
        const value = test();
        if (value) resolve(value);
        else setTimeout(look, 5);
      })();
    });
  const saveState = () => document.querySelector('[data-testid="save-state"]')?.textContent ?? "";
  const saved = () => saveState().includes("Đã lưu tự động");
  const setText = (input, text) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  };

  (async () => {
    await until(() => document.querySelector('[data-testid="contract-row"]'));
    await frame();
    out("dashboard", performance.now());
    out("dashboard-epoch", Date.now());
    // The first save after loading writes the whole workspace (it may be done already).
    const firstFrom = performance.now();
    await until(saved);
    out("first-save-block", longest(firstFrom, performance.now()));

    const rows = document.querySelectorAll('[data-testid="contract-row"]');
    const openFrom = performance.now();
    rows[rows.length - 1].click();
    const subject = await until(() =>
      [...document.querySelectorAll("label")].find((l) => l.textContent.includes("Tên gói thầu / Đối tượng hợp đồng"))?.querySelector("input") ??
      document.getElementById(
        [...document.querySelectorAll("label")].find((l) => l.textContent.includes("Tên gói thầu / Đối tượng hợp đồng"))?.htmlFor ?? "-",
      ),
    );
    await frame();
    out("open", performance.now() - openFrom);
    await until(() => document.querySelector('[data-testid="sheet-column"] .a4-doc-sheet'));
    await frame();
    out("sheets", performance.now() - openFrom);
    await new Promise((r) => setTimeout(r, 1500));

    let typingBlock = 0;
    let savedAfter = 0;
    for (let round = 0; round < 4; round++) {
      const from = performance.now();
      let lastKey = from;
      for (const key of "abcd") {
        setText(subject, subject.value + key);
        lastKey = performance.now();
        await new Promise((r) => setTimeout(r, 60));
      }
      await until(() => saveState().includes("Đang lưu"));
      await until(saved);
      savedAfter = Math.max(savedAfter, performance.now() - lastKey);
      await frame();
      typingBlock = Math.max(typingBlock, longest(from, performance.now()));
      await new Promise((r) => setTimeout(r, 300));
    }
    out("typing-block", typingBlock);
    // From the last key to "saved": the autosave's delay, making the text and the whole trip to the disk.
    out("typing-saved", savedAfter);

    // The bridge alone: the stored text back to the page, then the same text as one save command.
    const host = window.__QUENLAR_HOST__;
    // The text in parts of 2^18 UTF-16 units as the page sends a save, never between the halves of a surrogate
    // pair, each answered before the next; gives the number of parts.
    const sendParts = async (write) => {
      let index = 0;
      for (let at = 0; at < text.length; index++) {
        let end = Math.min(at + (1 << 18), text.length);
        const last = text.charCodeAt(end - 1);
        if (end < text.length && last >= 0xd800 && last <= 0xdbff) end--;
        await write(index, text.slice(at, end));
        at = end;
      }
      return index;
    };
    // A block that ends with the answer shows as the lag of the next timer tick: wait for it before looking.
    const tick = () => new Promise((r) => setTimeout(r, 20));
    const loadFrom = performance.now();
    const text = await host.invoke("load_workspace_data", {});
    const loadMs = performance.now() - loadFrom;
    await tick();
    out("load-command", { ms: loadMs, block: longest(loadFrom, performance.now()), chars: text.length });

    // The load as the page makes it at start: begin, the parts two at a time, the end.
    await new Promise((r) => setTimeout(r, 500));
    const partedFrom = performance.now();
    const begun = await host.invoke("begin_workspace_load", {});
    const begunMs = performance.now() - partedFrom;
    const partTexts = [];
    let next = 0;
    let longestPart = 0;
    const reader = async () => {
      while (next < begun.parts) {
        const index = next++;
        const from = performance.now();
        partTexts[index] = await host.invoke("read_workspace_load_part", { loadId: begun.loadId, index });
        longestPart = Math.max(longestPart, performance.now() - from);
      }
    };
    await Promise.all([reader(), reader()]);
    const joined = partTexts.join("");
    const partedMs = performance.now() - partedFrom;
    await host.invoke("end_workspace_load", { loadId: begun.loadId });
    await tick();
    if (joined !== text) throw new Error("the parted load differs from the whole load");
    out("parted-load", { parts: begun.parts, begin: begunMs, ms: partedMs, longestPart, block: longest(partedFrom, performance.now()) });
    await new Promise((r) => setTimeout(r, 500));
    const from = performance.now();
    const saving = host.invoke("save_workspace_data", { json: text });
    const held = performance.now() - from;
    const smallFrom = performance.now();
    const small = host.invoke("get_app_version", {}).then(() => performance.now() - smallFrom);
    await saving;
    const total = performance.now() - from;
    out("save-command", { held, total, block: longest(from, performance.now()), smallAnswer: await small });

    // The same text as the page sends a large save: parts of 2^20 UTF-16 units, each answered before the next,
    // then the commit; a small command sent just after the save began.
    await new Promise((r) => setTimeout(r, 500));
    const partsFrom = performance.now();
    const saveId = await host.invoke("begin_workspace_save", {});
    const smallPartsFrom = performance.now();
    const smallInParts = host.invoke("get_app_version", {}).then(() => performance.now() - smallPartsFrom);
    const index = await sendParts((i, part) => host.invoke("write_workspace_save_part", { saveId, index: i, text: part }));
    await host.invoke("commit_workspace_save", { saveId, parts: index });
    out("parted-save", {
      parts: index,
      total: performance.now() - partsFrom,
      block: longest(partsFrom, performance.now()),
      smallAnswer: await smallInParts,
    });

    // The same text as a backup export: the whole text as one command, then in parts as the page sends it.
    await new Promise((r) => setTimeout(r, 500));
    const exportPath = (await host.invoke("get_data_dir", {})) + "/bench-export.json";
    const wholeFrom = performance.now();
    await host.invoke("export_backup_file", { path: exportPath, json: text });
    const wholeMs = performance.now() - wholeFrom;
    await tick();
    const wholeBlock = longest(wholeFrom, performance.now());
    await new Promise((r) => setTimeout(r, 500));
    const exportFrom = performance.now();
    const exportId = await host.invoke("begin_backup_export", { path: exportPath });
    const exportParts = await sendParts((index, part) => host.invoke("write_backup_export_part", { exportId, index, text: part }));
    await host.invoke("commit_backup_export", { exportId, parts: exportParts });
    const exportMs = performance.now() - exportFrom;
    await tick();
    out("export", { wholeMs, wholeBlock, parts: exportParts, ms: exportMs, block: longest(exportFrom, performance.now()) });

    // The backup read back as a restore reads it: the whole text as one command, then in parts as the page reads it
    // (begin, the parts two at a time, the end).
    await new Promise((r) => setTimeout(r, 500));
    const importFrom = performance.now();
    const imported = await host.invoke("import_backup_file", { path: exportPath });
    const importMs = performance.now() - importFrom;
    await tick();
    const importBlock = longest(importFrom, performance.now());
    await new Promise((r) => setTimeout(r, 500));
    const restoreFrom = performance.now();
    const restoreBegun = await host.invoke("begin_backup_import", { path: exportPath });
    const restoreTexts = [];
    let nextRestore = 0;
    const restoreReader = async () => {
      while (nextRestore < restoreBegun.parts) {
        const index = nextRestore++;
        restoreTexts[index] = await host.invoke("read_backup_import_part", { importId: restoreBegun.importId, index });
      }
    };
    await Promise.all([restoreReader(), restoreReader()]);
    const restored = restoreTexts.join("");
    const restoreMs = performance.now() - restoreFrom;
    await host.invoke("end_backup_import", { importId: restoreBegun.importId });
    await tick();
    if (restored !== text || imported !== text) throw new Error("the backup read back differs from the text written");
    out("restore", { wholeMs: importMs, wholeBlock: importBlock, parts: restoreBegun.parts, ms: restoreMs, block: longest(restoreFrom, performance.now()) });

    out("done", true);
  })().catch((error) => out("error", String(error)));
})();
