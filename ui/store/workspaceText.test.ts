import { defaultWorkspace, type Workspace } from "../model";
import { fixtureSignatures, fullContract, factoryContract, emptyContract } from "../test/documents/fixtures";
import { richContract, richSignatures } from "../test/documents/richFixture";
import { runInSlices, workspaceTextPartSteps, workspaceTextSteps, type WorkspaceTextCache } from "./workspaceText";

const indented = (value: unknown) => JSON.stringify(value, null, 2);

/** Runs the steps without pauses and counts the points where the page could have drawn. */
function textOf(value: unknown, cache: WorkspaceTextCache = new WeakMap()) {
  const steps = workspaceTextSteps(value, cache);
  let pauses = 0;
  for (;;) {
    const step = steps.next();
    if (step.done) return { text: step.value, pauses };
    pauses++;
  }
}

/** A workspace from the project's fixtures, with values JSON writes in its own ways tucked into every level. */
function oddWorkspace(): Record<string, unknown> {
  const ws = defaultWorkspace();
  const rich = richContract(12) as unknown as Record<string, unknown>;
  return {
    "": "empty key",
    ...ws,
    "tên \"lạ\"\n\u2028": [[1, [2, [3, []]]], {}, [], "\ud800 lone", "😀 Tiếng Việt có dấu"],
    numbers: [-0, 1e21, 1e-7, 0.1 + 0.2, Number.MAX_SAFE_INTEGER, NaN, Infinity, -Infinity],
    gone: undefined,
    fn: () => 1,
    sym: Symbol("s"),
    settings: { ...ws.settings, missing: undefined, when: new Date(Date.UTC(2025, 5, 1)), neg: -0 },
    signatures: [...fixtureSignatures, ...richSignatures],
    emptyList: [],
    emptyObject: {},
    nothing: null,
    keyed: { toJSON: (key: string) => `member ${key}` },
    contracts: [
      { ...rich, extra: undefined, nested: [[], [[{}]], [undefined, null]], big: 1e21, zero: -0 },
      fullContract(30),
      factoryContract("tvc"),
      emptyContract(),
      undefined,
      null,
      () => 1,
      Symbol("entry"),
      7,
      "chữ",
      [],
      {},
      new Date(Date.UTC(2024, 0, 2)),
      { toJSON: (key: string) => ({ atIndex: key }) },
      JSON.parse('{"__proto__": {"a": 1}, "2": "two", "1": "one", "b": [1]}'),
    ],
  };
}

describe("the stored text of a workspace", () => {
  it("is JSON.stringify's indented text to the byte, on a rich workspace and on odd values", () => {
    const odd = oddWorkspace();
    expect(textOf(odd).text).toBe(indented(odd));
    for (const value of [
      defaultWorkspace(),
      {},
      { contracts: [] },
      { a: undefined },
      [1, { b: 2 }],
      null,
      "text",
      { toJSON: () => ({ contracts: [1] }) },
      { contracts: Object.assign([{ a: 1 }], { toJSON: () => "list" }) },
    ]) {
      expect(textOf(value).text).toBe(indented(value));
    }
  });

  it("in parts: joined they are the same text, each at most the part size unless one entry is longer", () => {
    const odd = oddWorkspace();
    const whole = indented(odd);
    const entries = Object.values(odd).filter(Array.isArray).flat() as unknown[];
    // An entry's text as it stands in the workspace text: indented by four more spaces, after a comma and a line break.
    const longest = Math.max(...entries.map((c) => (indented(c) ?? "").replace(/\n/g, "\n    ").length + 6));
    for (const partChars of [1, 100, 5000, whole.length - 1, whole.length, Infinity]) {
      const steps = workspaceTextPartSteps(odd, new WeakMap(), partChars);
      let step = steps.next();
      while (!step.done) step = steps.next();
      const parts = step.value;
      expect(parts.join("")).toBe(whole);
      expect(parts.every((p) => p !== "")).toBe(true);
      expect(Math.max(...parts.map((p) => p.length))).toBeLessThanOrEqual(Math.max(partChars, longest));
      if (partChars >= whole.length) expect(parts).toEqual([whole]);
    }
  });

  it("makes each entry's text once and reuses it until the entry is a new record", () => {
    const cache: WorkspaceTextCache = new WeakMap();
    const contracts = [fullContract(30), factoryContract("design"), factoryContract("website")];
    const ws: Workspace = { ...defaultWorkspace(), contracts };
    const first = textOf(ws, cache);
    const entries = ws.partyAProfiles.length + ws.partyBDirectory.length + ws.legalBasisLibrary.length + 3;
    expect(first.pauses).toBe(entries);
    expect(first.text).toBe(indented(ws));

    const edited: Workspace = { ...ws, contracts: [contracts[0], { ...contracts[1], subjectName: "Gói thầu mới" }, contracts[2]] };
    const second = textOf(edited, cache);
    expect(second.pauses).toBe(1);
    expect(second.text).toBe(indented(edited));
    expect(second.text).toContain('"subjectName": "Gói thầu mới"');
  });

  it("gives the page a turn after each slice of work, and none once the text is needed at once", async () => {
    const ws: Workspace = { ...defaultWorkspace(), contracts: [1, 2, 3, 4, 5].map(() => factoryContract("design")) };
    const entries = textOf(ws).pauses;
    // A clock that moves one unit per reading: every step spends the budget of one unit.
    const run = async (urgentAfter: number) => {
      let clock = 0;
      let pauses = 0;
      const made = runInSlices(workspaceTextSteps(ws, new WeakMap()), {
        budgetMs: 1,
        now: () => clock++,
        urgent: () => pauses >= urgentAfter,
        pause: async () => {
          pauses++;
        },
      });
      return { text: await made, pauses };
    };
    const sliced = await run(Infinity);
    expect(sliced).toEqual({ text: indented(ws), pauses: entries });
    const hurried = await run(2);
    expect(hurried).toEqual({ text: indented(ws), pauses: 2 });
    // Needed at once from the start: the text comes back as a plain value, without a turn of the page.
    let pauses = 0;
    const atOnce = runInSlices(workspaceTextSteps(ws, new WeakMap()), {
      budgetMs: 0,
      urgent: () => true,
      pause: async () => {
        pauses++;
      },
    });
    expect(atOnce).toBe(indented(ws));
    expect(pauses).toBe(0);
  });
});
