// The preview's issue banner, once the set is filled and saved: a complete, consistent set shows none.
WALK.steps.issues = async () => {
  await WALK.until(() => WALK.saved(), "the autosave");
  await WALK.pause(500);
  const shown = WALK.all('[data-testid="issue-link"]').map(WALK.text);
  const more = WALK.text(document.querySelector('[data-testid="issues-banner"] span.font-semibold'));
  WALK.report("issues", { shown, more });
  if (document.querySelector('[data-testid="issues-banner"]'))
    throw new Error("the preview lists issues: " + [...shown, more].filter(Boolean).join(" | "));
};
