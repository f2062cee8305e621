// The built page as the host embeds it: one script, one style sheet, no inline script.
import { readFileSync, readdirSync } from "node:fs";
import { fileURLToPath } from "node:url";

const dist = fileURLToPath(new URL("../dist/", import.meta.url));

describe("built page", () => {
  const html = readFileSync(dist + "index.html", "utf8");

  it("has the document head the host and the web view rely on", () => {
    expect(html).toMatch(/^<!doctype html>/i);
    expect(html).toContain('<html lang="vi">');
    expect(html).toContain('<meta charset="UTF-8" />');
    expect(html).toContain('content="width=device-width, initial-scale=1.0"');
    expect(html).toContain("<title>Quenlar Studio — Soạn Thảo Bộ Hồ Sơ Hợp Đồng</title>");
    expect(html).toMatch(/<script type="module" crossorigin src="\.\/assets\/[^"]+\.js"><\/script>/);
    expect(html).toMatch(/<link rel="stylesheet" crossorigin href="\.\/assets\/[^"]+\.css">/);
    expect(html).toContain('<div id="root"></div>');
    expect(html).not.toMatch(/<script(?![^>]*\bsrc=)[^>]*>/);
  });

  it("ships exactly one script and one style sheet", () => {
    const files = readdirSync(dist + "assets");
    expect(files.filter((f) => f.endsWith(".js"))).toHaveLength(1);
    expect(files.filter((f) => f.endsWith(".css"))).toHaveLength(1);
    expect(files).toHaveLength(2);
  });

  it("carries the base and print rules in the style sheet", () => {
    const css = readFileSync(dist + "assets/" + readdirSync(dist + "assets").find((f) => f.endsWith(".css"))!, "utf8");
    expect(css).toContain(".no-scrollbar");
    expect(css).toMatch(/@page\s*\{\s*size:\s*A4 portrait;?\s*margin:\s*0/);
    expect(css).toContain(".print-only-container");
    expect(css).toContain("Segoe UI");
  });
});
