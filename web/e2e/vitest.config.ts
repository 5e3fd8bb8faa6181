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
    // A file's first page load and a second signed-in window take seconds each on a quiet
    // two-core machine, and four to five times that when every other core is busy too: a test
    // gets two minutes, and each wait a quarter of that. A passing test never waits them out.
    testTimeout: 120_000,
    // Conditions polled in the page get the same time as the page's own waits.
    expect: { poll: { timeout: 30_000 } },
    hookTimeout: 120_000,
    // Each file starts its own stand-in server and browser contexts, so files run side by side,
    // as many as the cores this run may use carry.
    maxWorkers: browserSuiteWorkers(1),
    minWorkers: 1,
  },
});
