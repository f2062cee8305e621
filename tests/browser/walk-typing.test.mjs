// The walk's page library (tests/e2e/walk/lib.js) in chromium, with a stand-in for its driver that presses the keys
// it is asked for in order, as the X driver does. On a busy machine the page runs its timers between the Shift held
// for a capital and the capital itself; typing must not count as done before the typed keys have arrived, even when
// the field already shows the text being typed (a default typed over), or the walk's next click takes the rest.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { launchBrowser } from "./harness.mjs";

const lib = await readFile(new URL("../e2e/walk/lib.js", import.meta.url), "utf8");
const browser = await launchBrowser();
after(() => browser.close());

/** How long the stand-in driver's keys take after a held Shift, as a loaded machine's may. */
const lag = 400;
const keyNames = { Shift_L: "ShiftLeft", Shift_R: "ShiftRight" };

/** A page with the library and two fields; what the page asks for is done in order, as the driver does it. */
async function walkPage(fields) {
  const page = await browser.newPage();
  await page.setContent(fields);
  await page.addScriptTag({ content: lib });
  let queue = Promise.resolve();
  const act = async ({ act, ...value }) => {
    if (act === "click") await page.mouse.click(value.x, value.y);
    else if (act === "key") await page.keyboard.press(keyNames[value.name] ?? value.name);
    else if (act === "type") {
      if (value.clear) await page.keyboard.press("Control+A");
      const [first, ...rest] = [...value.text];
      const capital = first !== first.toLowerCase();
      if (capital) await page.keyboard.down("ShiftLeft");
      await new Promise((resolve) => setTimeout(resolve, lag));
      await page.keyboard.type(first);
      if (capital) await page.keyboard.up("ShiftLeft");
      await page.keyboard.type(rest.join(""));
    }
  };
  page.on("console", (message) => {
    const at = message.text().indexOf("E2E {");
    if (at < 0) return;
    const { name, value } = JSON.parse(message.text().slice(at + 4));
    if (name === "do") queue = queue.then(() => act(value));
  });
  return page;
}

test("typing returns once every typed key has arrived, also over the same text and with a capital first", async () => {
  const page = await walkPage(
    '<label for="title">Chức vụ</label><input id="title" value="Giám đốc">' +
      '<label for="name">Người đại diện</label><input id="name" value="">',
  );
  for (const [label, text] of [
    ["Chức vụ", "Giám đốc"],
    ["Người đại diện", "lê thị mai"],
  ]) {
    const arrived = await page.evaluate(async ([label, text]) => {
      const el = WALK.field(label);
      const inputs = [];
      el.addEventListener("input", () => inputs.push(el.value));
      await WALK.type(el, text);
      return inputs;
    }, [label, text]);
    const seen = JSON.stringify(arrived);
    assert.equal(arrived.length, [...text].length, `${label}: what the field showed before typing returned: ${seen}`);
    assert.equal(arrived.at(-1), text);
  }
  await page.close();
});
