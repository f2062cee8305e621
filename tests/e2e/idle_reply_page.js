// Runs inside the real embedded page of the test host (tests/e2e/e2e_host.cpp): a command that runs longer than
// the web view keeps the context of incoming messages alive (about ten seconds without a message of the page),
// then a burst of calls with large answers, for @CYCLES@ cycles. Reports "E2E {json}" console lines, read by
// tests/e2e/driver.py.
(async () => {
  const host = window.__QUENLAR_HOST__;
  const out = (name, value) => console.log("E2E " + JSON.stringify({ name, value }));
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  // Filled in by the driver.
  const cycles = Number("@CYCLES@");
  const sleepMs = Number("@SLEEP_MS@");
  try {
    // The program's own store saves once after loading; wait for that first save so it cannot come between.
    for (let i = 0; i < 200 && (await host.invoke("load_workspace_data")) === null; i++) await pause(50);
    await pause(500);
    // A large answer with every character a script literal must take care of.
    const line = "Hợp đồng số 15/2025/HĐKT “trích dẫn” \\ \" ' </script> \u2028 \u2029 \t\n";
    const text = JSON.stringify({ schemaVersion: 2, note: line.repeat(6000) });
    await host.invoke("save_workspace_data", { json: text });
    out("saved", text.length);
    for (let cycle = 0; cycle < cycles; cycle++) {
      // Nothing else goes to the host while the command runs.
      const slept = await host.invoke("test_sleep", { ms: sleepMs });
      const answers = await Promise.all(Array.from({ length: 12 }, () => host.invoke("load_workspace_data")));
      const version = await host.invoke("get_app_version");
      out("cycle", { cycle, slept, identical: answers.filter((a) => a === text).length, version });
    }
  } catch (e) {
    out("crashed", String(e && e.stack ? e.stack : e));
  }
  out("done", true);
})();
