import { availableParallelism } from "node:os";
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["test/**/*.test.ts"],
    testTimeout: 15000,
    hookTimeout: 15000,
    // One test file per core this run may use (Vitest's default keeps one back for its idle main process).
    maxWorkers: availableParallelism(),
  },
});
