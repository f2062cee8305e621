// Runs inside the real page of update_e2e_app and reports as "E2E {json}" console lines, read by
// tests/e2e/update_e2e.py. "@MODE@", "@ENDPOINT@", "@ENDPOINT_SAME@" and "@MARKER@" are replaced by the driver.
// Mode "install" checks, downloads and installs; mode "close" starts a download that stalls and reports its
// first progress event, after which the driver closes the window.
(async () => {
  const host = window.__QUENLAR_HOST__;
  const out = (name, value) => console.log("E2E " + JSON.stringify({ name, value }));
  const settle = (p) => p.then((v) => ({ ok: true, value: v === undefined ? null : v }), (e) => ({ ok: false, error: e }));
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  try {
    // Let the program's own store load and register its close hook; ours comes after it.
    for (let i = 0; i < 200 && (await host.invoke("load_workspace_data")) === null; i++) await pause(50);
    await pause(500);

    const mode = "@MODE@";
    if (mode === "close") {
      let reported = false;
      await host.listen("update-download-progress", () => {
        if (!reported) out("downloading", true);
        reported = true;
      });
      host.onBeforeClose(async () => out("close-hook", "done"));
      out("download", await settle(host.invoke("download_and_install_update", { endpointUrl: "@ENDPOINT@" })));
      return;
    }
    out("check", await settle(host.invoke("check_for_update", { endpointUrl: "@ENDPOINT@" })));
    out("check-none", await settle(host.invoke("check_for_update", { endpointUrl: "@ENDPOINT_SAME@" })));

    const events = [];
    const stop = await host.listen("update-download-progress", (e) => events.push(e.payload));
    host.onBeforeClose(async () => {
      out("events", events);
      // The close path still serves the page's save.
      out("close-save", await settle(host.invoke("save_workspace_data", { json: "@MARKER@" })));
      out("close-hook", "done");
    });
    // Other commands answer while the download runs.
    const download = settle(host.invoke("download_and_install_update", { endpointUrl: "@ENDPOINT@" }));
    out("during", await settle(host.invoke("get_app_version")));
    out("download", await download);
    stop();
  } catch (e) {
    out("crashed", String(e && e.stack ? e.stack : e));
  }
})();
