import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { resolveExportPath } from "./staticServer.ts";
import { startE2E, type App, type E2E } from "./harness.ts";
import { browserSuiteWorkers } from "./workers.ts";

let e2e: E2E;
let app: App;

beforeAll(async () => {
  e2e = await startE2E();
  app = await e2e.newApp();
});
afterAll(() => e2e?.close());

describe("harness", () => {
  it("serves the export and records the page's native calls", async () => {
    app.native.config.server_url = e2e.server.wsUrl;
    await app.open("/");
    await expect.poll(() => app.native.callsOf("get_app_config").length).toBeGreaterThan(0);
    expect(app.pageErrors).toEqual([]);
  });

  it("maps route paths to the export's files and keeps requests inside it", () => {
    const root = "/srv/out";
    expect(resolveExportPath(root, "/../etc/passwd")).toBeNull();
    expect(resolveExportPath(root, "/%2e%2e/secret")).toBeNull();
    expect(resolveExportPath(root, "/%E0%A4%A")).toBeNull();
  });

  it("reaches the stand-in server from the page's origin", async () => {
    const answer = await app.page.evaluate(async (url) => (await fetch(`${url}/probe`)).json(), e2e.server.url);
    expect(answer).toEqual({ ws_url: e2e.server.wsUrl });
  });
});

describe("the browser suite's workers", () => {
  it("follow the cores this run may use and the cores a file keeps busy, one to four", () => {
    const cases = [
      // [cores per file, cores, workers]
      [1, 1, 1],
      [1, 2, 2],
      [1, 3, 3],
      [1, 8, 4],
      [2, 1, 1],
      [2, 2, 1],
      [2, 3, 1],
      [2, 4, 2],
      [2, 6, 3],
      [2, 64, 4],
    ] as const;
    expect(cases.map(([perFile, cores]) => browserSuiteWorkers(perFile, cores))).toEqual(cases.map(([, , workers]) => workers));
  });
});
