// The page's command map against the table both halves share: the host checks its own table against the same file.
import { readFileSync } from "node:fs";
import { commandArgKeys } from "./commands";

const shared = JSON.parse(readFileSync(new URL("./commandTable.json", import.meta.url), "utf8")) as Record<string, string[]>;

describe("command table", () => {
  it("names the same commands as the shared table", () => {
    expect(Object.keys(commandArgKeys).sort()).toEqual(Object.keys(shared).sort());
    expect(Object.keys(shared)).toHaveLength(30);
  });

  it.each(Object.keys(shared))("%s takes the argument keys of the shared table", (name) => {
    expect(commandArgKeys[name as keyof typeof commandArgKeys]).toEqual(shared[name]);
  });
});
