import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { makeSquarePdf } from "../lib/documents/squarePdf.ts";
import { startE2E, type App, type E2E } from "./harness.ts";

let e2e: E2E;
let app: App;

beforeAll(async () => {
  e2e = await startE2E();
  app = await e2e.newApp();
});
afterAll(() => e2e?.close());

const checkLines = () =>
  app.native
    .callsOf("log_message")
    .map((call) => String(call.args.message))
    .filter((message) => message.startsWith("[PdfCheck]"));

/** "[PdfCheck] <source>: thumbnail 128x128 with N dark pixels" gives N, else fails naming the line. */
function darkPixels(line: string | undefined, source: string): number {
  const match = new RegExp(`^\\[PdfCheck\\] ${source}: thumbnail 128x128 with (\\d+) dark pixels$`).exec(line ?? "");
  expect(match, line).not.toBeNull();
  return Number(match![1]);
}

describe("PDF thumbnails", () => {
  it("draw the first page through the worker script of the static export, from a local and a stored file", async () => {
    // A stored file on the stand-in server, with a blank in its name.
    mkdirSync(join(e2e.server.storageDir, "pdfcheck"), { recursive: true });
    writeFileSync(join(e2e.server.storageDir, "pdfcheck", "square page.pdf"), makeSquarePdf());
    const stored = `${e2e.server.url}/attachments/pdfcheck/square%20page.pdf`;
    const workerRequests: string[] = [];
    app.page.on("request", (request) => {
      if (/pdf\.worker/.test(request.url())) workerRequests.push(request.url());
    });
    await app.open(`/?pdfcheck=1&pdfsrc=${encodeURIComponent(stored)}`);
    await expect.poll(checkLines).toHaveLength(3);
    const [local, fromServer, worker] = checkLines();
    // The 100-point page at twice the target width of 64: 128 by 128 pixels, its middle 60% dark.
    for (const dark of [darkPixels(local, "made here"), darkPixels(fromServer, "stored")]) {
      expect(dark).toBeGreaterThan(0.3 * 128 * 128);
      expect(dark).toBeLessThan(0.42 * 128 * 128);
    }
    expect(worker).toBe(`[PdfCheck] worker script on the page's origin ${new URL(e2e.exportUrl).protocol}`);
    expect(workerRequests.length).toBeGreaterThan(0);
    for (const url of workerRequests) expect(new URL(url).origin).toBe(new URL(e2e.exportUrl).origin);
    expect(app.pageErrors).toEqual([]);
  });
});
