// Runs inside the real embedded page of the test host (tests/e2e/e2e_host.cpp) and reports what it sees as
// "E2E {json}" console lines, read by tests/e2e/driver.py. "@TMPDIR@" is replaced by the driver. Steps that need a
// person (message boxes, file choosers) announce themselves with an "ask" line first; the driver answers them.
(async () => {
  const host = window.__QUENLAR_HOST__;
  const out = (name, value) => console.log("E2E " + JSON.stringify({ name, value }));
  const settle = (p) =>
    p.then(
      (v) => ({ ok: true, value: v === undefined ? "<undefined>" : v }),
      (e) => ({ ok: false, error: e, errorType: typeof e }),
    );
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));

  try {
    const descriptor = Object.getOwnPropertyDescriptor(window, "__QUENLAR_HOST__");
    let replaced = false;
    try {
      window.__QUENLAR_HOST__ = {};
      replaced = window.__QUENLAR_HOST__ !== host;
    } catch {
      replaced = false;
    }
    out("bridge", {
      present: typeof host === "object" && host !== null,
      frozen: Object.isFrozen(host) && Object.isFrozen(host.dialog),
      writable: descriptor.writable || descriptor.configurable,
      replaced,
      members: ["invoke", "listen", "onBeforeClose", "__emit"].map((m) => typeof host[m]),
      dialog: ["open", "save", "message"].map((m) => typeof host.dialog[m]),
      title: document.title,
      inner: [window.innerWidth, window.innerHeight],
      href: location.href,
    });

    out("version", await settle(host.invoke("get_app_version")));
    out("unknown", await settle(host.invoke("Get_app_version")));

    // The workspace travels as text: what the page saves lands in the data folder and loads back unchanged.
    // The program's own store saves once after loading; wait for that first save so it cannot come between.
    for (let i = 0; i < 200 && (await host.invoke("load_workspace_data")) === null; i++) await pause(50);
    await pause(500);
    const workspaceText =
      JSON.stringify({ schemaVersion: 2, note: "Hợp đồng số 15/2025/HĐKT\n\t“trích dẫn” ✓", pad: "ạ".repeat(20000) }, null, 2) +
      "\n  ";
    const saved = await settle(host.invoke("save_workspace_data", { json: workspaceText }));
    const loaded = await settle(host.invoke("load_workspace_data"));
    const dataDir = await settle(host.invoke("get_data_dir"));
    out("workspace", { saved, identical: loaded.ok && loaded.value === workspaceText, dataDir });
    out("layer-refused", await settle(host.invoke("window:set_title", { title: "x" })));
    out("missing-arg", await settle(host.invoke("dialog:message", { title: "no text" })));
    out("bad-arg", await settle(host.dialog.open({ directory: "yes" })));
    // A page script that hooks JSON.stringify through Object.prototype.toJSON sees no key, and arguments that
    // cannot travel as JSON are called malformed.
    const seenKeys = [];
    Object.defineProperty(Object.prototype, "toJSON", {
      configurable: true,
      value: function () {
        if (this && typeof this.key === "string") seenKeys.push(this.key);
        return this;
      },
    });
    const hookedCall = await settle(host.invoke("get_app_version", {}));
    delete Object.prototype.toJSON;
    out("tojson", { seenKeys, hookedCall });
    out("lone-surrogate", await settle(host.invoke("save_workspace_data", { json: "\ud800" })));
    const channel = window.webkit.messageHandlers.quenlar;
    out("forged", [
      await settle(channel.postMessage(JSON.stringify({ cmd: "get_app_version", args: {}, key: "0".repeat(64) }))),
      await settle(channel.postMessage(JSON.stringify({ cmd: "get_app_version", args: {} }))),
      await settle(channel.postMessage({ cmd: "get_app_version", args: {} })),
    ]);

    // Frames: one of the page's own origin gets no bridge and cannot use the channel without the key; one of
    // another origin never loads.
    const frame = async (src) => {
      const f = document.createElement("iframe");
      f.src = src;
      document.body.appendChild(f);
      await pause(1200);
      const seen = {};
      try {
        const w = f.contentWindow;
        seen.href = w.location.href;
        seen.bridge = typeof w.__QUENLAR_HOST__;
        const ch = w.webkit && w.webkit.messageHandlers && w.webkit.messageHandlers.quenlar;
        if (ch) seen.post = await settle(ch.postMessage(JSON.stringify({ cmd: "get_app_version", args: {}, key: "" })));
      } catch (e) {
        seen.error = String(e);
      }
      f.remove();
      return seen;
    };
    out("frames", { own: await frame("quenlar://app/index.html?frame=1"), outside: await frame("https://example.com/") });

    // Overlapping calls: program commands answer in arrival order, one at a time; the layer's own call and
    // workspace storage (a lane of its own) are answered while the command thread sleeps.
    const order = [];
    const track = (label, p) => p.then(() => order.push(label), () => order.push(label + "!"));
    await Promise.all([
      track("sleep", host.invoke("test_sleep", { ms: 1500 })),
      track("word", host.invoke("detect_word_available")),
      track("storage", host.invoke("load_workspace_data")),
      track("short", host.invoke("test_sleep", { ms: 1 })),
      track("listen", host.listen("unused", () => {})),
    ]);
    out("order", order);

    // Events from a worker thread: in order, to every listener, and none after unlisten.
    const first = [];
    const second = [];
    const stopFirst = await host.listen("tick", (e) => first.push(e));
    const stopSecond = await host.listen("tick", (e) => second.push(e.payload));
    const emitted = await settle(host.invoke("test_emit", { event: "tick", count: 50 }));
    stopFirst();
    await host.invoke("test_emit", { event: "tick", count: 3 });
    stopSecond();
    await host.invoke("test_emit", { event: "tick", count: 2 });
    await pause(100);
    out("events", { emitted, first: first.map((e) => e.payload), envelope: first[0], second });

    // Native message boxes for the page's alert and confirm.
    out("ask", "alert");
    alert("Thông báo thử");
    out("ask", "confirm-ok");
    const yes = confirm("Đồng ý chứ?");
    out("ask", "confirm-cancel");
    const no = confirm("Huỷ chứ?");
    out("confirm", { yes, no });

    out("ask", "message");
    out("message", await settle(host.dialog.message("Đã lưu", { title: "Thử hộp thoại", kind: "warning" })));

    // File choosers: a save answered with its default name, a folder choice cancelled.
    out("ask", "save");
    out("save", await settle(host.dialog.save({ title: "E2E save", defaultPath: "@TMPDIR@/hợp đồng.docx",
      filters: [{ name: "Word", extensions: ["docx"] }] })));
    out("ask", "folder");
    out("folder", await settle(host.dialog.open({ title: "E2E folder", directory: true, defaultPath: "@TMPDIR@" })));

    // Links and navigation: only _blank links to external schemes go to the default program; the page stays.
    const link = (href, target) => {
      const a = document.createElement("a");
      a.href = href;
      if (target) a.target = target;
      a.textContent = "link";
      document.body.appendChild(a);
      a.click();
      a.remove();
    };
    link("https://example.com/mo-lien-ket?x=1", "_blank");
    link("https://example.com/same-tab", "");
    link("file:///etc/hostname", "_blank");
    location.href = "https://example.com/away";
    await pause(1200);
    out("shell-refused", [
      await settle(host.invoke("shell:open", { path: "file:///etc/passwd" })),
      await settle(host.invoke("shell:open", { path: "javascript:alert(1)" })),
    ]);
    out("navigation", { href: location.href, stillHere: window.__QUENLAR_HOST__ === host });

    let evalResult = "allowed";
    try {
      eval("1");
    } catch (e) {
      evalResult = e.name;
    }
    out("csp", evalResult);

    host.onBeforeClose(async () => {
      await host.invoke("test_sleep", { ms: 300 });
      out("close-hook", "done");
    });
  } catch (e) {
    out("crashed", String(e && e.stack ? e.stack : e));
  }
  out("done", true);
})();
