// Building a large set takes longer than a frame or two on the page's one thread. The exporters call a pace
// function between documents; it hands the thread back to the page (so the busy state keeps drawing) once the
// work since the last pause has taken longer than the budget, and returns at once otherwise.

/** Called between documents; resolves when the exporter may go on. */
export type Pace = () => Promise<void>;

/** About two frames at 60 Hz. */
export const paceBudgetMs = 30;

/** A macrotask: the page may draw before it runs. */
export function nextTask(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

export function framePace(budgetMs = paceBudgetMs, now: () => number = () => performance.now(), pause: () => Promise<void> = nextTask): Pace {
  let since = now();
  return async () => {
    if (now() - since < budgetMs) return;
    await pause();
    since = now();
  };
}
