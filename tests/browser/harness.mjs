// Shared pieces of the browser tests: a static server for dist/ on the loopback address and Debian's chromium
// driven by playwright-core.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

export const distDir = fileURLToPath(new URL("../../dist/", import.meta.url));

const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css" };

// Serves dist/ (or another built folder, such as a test page built by a test).
export async function serveDist(dir = distDir) {
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname);
    const rel = normalize(path === "/" ? "index.html" : path.slice(1));
    if (rel.startsWith("..")) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(join(dir, rel));
      res.writeHead(200, { "content-type": `${types[extname(rel)] ?? "application/octet-stream"}; charset=utf-8` });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}/`, close: () => new Promise((r) => server.close(r)) };
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

/** The key under which the plain-browser build keeps the workspace. */
export const workspaceStorageKey = "quenlar_studio_workspace_v1";

/**
 * A fresh context and page on `url`. `storage`, when given, is put under the workspace key before the page first
 * loads (a reload keeps what the page wrote since); `host` is an init script {script, arg} that places a host object.
 * Page errors are collected in `errors`.
 */
export async function openPage(browser, url, { storage, host, viewport = { width: 1440, height: 900 } } = {}) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  if (storage !== undefined) {
    await context.addInitScript(
      ([key, text]) => {
        if (!sessionStorage.getItem("seeded")) {
          localStorage.setItem(key, text);
          sessionStorage.setItem("seeded", "1");
        }
      },
      [workspaceStorageKey, storage],
    );
  }
  if (host) await context.addInitScript(host.script, host.arg);
  await page.goto(url);
  return { page, context, errors };
}

/** The workspace the page has stored. */
export async function storedWorkspace(page) {
  return JSON.parse(await page.evaluate((key) => localStorage.getItem(key), workspaceStorageKey));
}
