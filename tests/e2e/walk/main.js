// The walk's order. WALK_TYPE (the contract type), WALK_PHASE, WALK_OUT (the export folder) and WALK_TMP (the run's
// temporary folder) are set above this by walk_e2e.py. Each step file fills WALK.steps.<name>; a phase other than
// "fill" is WALK.phases.<phase>.
(async () => {
  const ctx = { type: WALK_TYPE, out: WALK_OUT, tmp: WALK_TMP, phase: WALK_PHASE };
  const order = ["start", "general", "legal", "parties", "items", "clauses", "handover", "signature", "issues",
    "previewText", "export", "print"];
  let current = WALK_PHASE;
  try {
    if (WALK_PHASE === "fill") {
      for (const name of order) {
        const run = WALK.steps[name];
        if (!run) continue;
        current = name;
        WALK.report("step", name);
        await run(ctx);
      }
      await WALK.keepWorkspace("workspace-before-close");
    } else {
      const run = WALK.phases?.[WALK_PHASE];
      if (!run) throw new Error("no phase " + WALK_PHASE);
      await run(ctx);
    }
    WALK.report("done", WALK_PHASE);
  } catch (error) {
    // Which step, and what the screen showed when it gave up (the driver keeps a picture of it too).
    WALK.report("screen", WALK.screen());
    WALK.report("crashed", `step "${current}": ` + String(error) + (error?.stack ? "\n" + error.stack : ""));
  }
})();
