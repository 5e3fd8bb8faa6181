import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import { browserSuiteWorkers } from "./workers";

export default defineConfig({
  root: fileURLToPath(new URL("..", import.meta.url)),
  test: {
    environment: "node",
    include: ["e2e/**/*.e2e.ts"],
    globalSetup: ["e2e/globalSetup.ts"],
    reporters: ["default", "./e2e/summaryReporter.ts"],
    testTimeout: 30_000,
    // Conditions polled in the page get the same time as the page's own waits.
    expect: { poll: { timeout: 10_000 } },
    hookTimeout: 60_000,
    // Each file starts its own stand-in server and browser contexts, so files run side by side,
    // as many as the cores this run may use carry.
    maxWorkers: browserSuiteWorkers(),
    minWorkers: 1,
  },
});
