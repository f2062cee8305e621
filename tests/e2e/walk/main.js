// The walk's order. WALK_TYPE (the contract type), WALK_PHASE and WALK_OUT (the export folder) are set above this
// by walk_e2e.py. Each step file fills WALK.steps.<name>; a phase other than "fill" is WALK.phases.<phase>.
(async () => {
  const ctx = { type: WALK_TYPE, out: WALK_OUT, phase: WALK_PHASE };
  const order = ["start", "general", "legal", "parties", "items", "clauses", "handover", "signature", "issues",
    "previewText", "export", "print"];
  try {
    if (WALK_PHASE === "fill") {
      for (const name of order) {
        const run = WALK.steps[name];
        if (!run) continue;
        WALK.report("step", name);
        await run(ctx);
      }
    } else {
      const run = WALK.phases?.[WALK_PHASE];
      if (!run) throw new Error("no phase " + WALK_PHASE);
      await run(ctx);
    }
    WALK.report("done", WALK_PHASE);
  } catch (error) {
    WALK.report("crashed", String(error?.stack ?? error));
  }
})();
