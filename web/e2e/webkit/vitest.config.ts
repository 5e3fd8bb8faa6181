import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import { browserSuiteWorkers } from "../workers";

// The WebKitGTK lane: the shared scenarios in the engine the window uses.
export default defineConfig({
  root: fileURLToPath(new URL("../..", import.meta.url)),
  test: {
    environment: "node",
    include: ["e2e/webkit/**/*.webkit.ts"],
    globalSetup: ["e2e/webkit/globalSetup.ts"],
    reporters: ["default", "./e2e/summaryReporter.ts"],
    // Each window is a browser of its own, and the scenarios type at a person's pace.
    testTimeout: 120_000,
    hookTimeout: 60_000,
    expect: { poll: { timeout: 15_000 } },
    maxWorkers: browserSuiteWorkers(2),
    minWorkers: 1,
  },
});
