// @vitest-environment jsdom
// A stored contract that lacks members (a file written by hand or by an older program) opens on every step.
import { act } from "react";
import { stubLayout } from "../../test/dom";
import { pageOverStored } from "../../test/storedPage";
import { EditorPage } from "./EditorPage";

stubLayout();

test("a contract stored with little more than its id shows each of the six steps", async () => {
  const bare = { id: "hd_bare", contractType: "event_media", useMultiPhase: true, useEventSchedule: true, useScriptAnnex: true, useSplitAccounts: true, items: [{ id: "i1" }], phases: [{ id: "p1" }], competitiveQuotes: [{ id: "q1" }] };
  const failures: string[] = [];
  const spy = vi.spyOn(console, "error").mockImplementation((...args: unknown[]) => void failures.push(args.map(String).join(" ")));
  const { container, store, close } = await pageOverStored({ schemaVersion: 2, contracts: [bare] }, <EditorPage />);
  try {
    act(() => store.actions.openContract("hd_bare"));
    const steps = () => [...container.querySelectorAll<HTMLButtonElement>('[data-testid="step-button"]')];
    expect(steps()).toHaveLength(6);
    for (let i = 0; i < 6; i++) {
      act(() => steps()[i].click());
      // Let the work that waits for a frame (the sheets, the rest of the item cards) run.
      await act(async () => {
        for (let n = 0; n < 5; n++) await new Promise((r) => setTimeout(r, 20));
      });
      expect(failures.filter((f) => f.includes("Screen failed") || f.includes("TypeError"))).toEqual([]);
      expect(steps()[i].getAttribute("aria-pressed")).toBe("true");
    }
  } finally {
    spy.mockRestore();
    close();
  }
});
