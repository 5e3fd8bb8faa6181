import { afterAll, beforeAll, describe, expect, it } from "vitest";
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

describe("PDF thumbnails", () => {
  it("draw the first page through the worker script of the static export", async () => {
    const workerRequests: string[] = [];
    app.page.on("request", (request) => {
      if (/pdf\.worker/.test(request.url())) workerRequests.push(request.url());
    });
    await app.open("/?pdfcheck=1");
    await expect.poll(checkLines).toHaveLength(2);
    const [drawn, worker] = checkLines();
    // The 100-point page at twice the target width of 64: 128 by 128 pixels, its middle 60% dark.
    const match = /^\[PdfCheck\] thumbnail 128x128 with (\d+) dark pixels$/.exec(drawn);
    expect(match, drawn).not.toBeNull();
    expect(Number(match![1])).toBeGreaterThan(0.3 * 128 * 128);
    expect(Number(match![1])).toBeLessThan(0.42 * 128 * 128);
    expect(worker).toBe(`[PdfCheck] worker script on the page's origin ${new URL(e2e.exportUrl).protocol}`);
    expect(workerRequests.length).toBeGreaterThan(0);
    for (const url of workerRequests) expect(new URL(url).origin).toBe(new URL(e2e.exportUrl).origin);
    expect(app.pageErrors).toEqual([]);
  });
});
