import { availableParallelism } from "node:os";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

const EXCLUDE = ["node_modules/**", "out/**", ".next/**", "e2e/**"];

// Statement files and the dashboard's years carry calendar dates that must
// not move with the computer's time zone, so their tests run in Node once
// per zone: either side of UTC, and one more than twelve hours ahead of it.
const STATEMENT_TESTS = "lib/{statements,dashboard}/**/*.test.ts";
const statementProject = (timeZone: string) => ({
  extends: true as const,
  test: {
    name: `statements ${timeZone}`,
    environment: "node",
    include: [STATEMENT_TESTS],
    exclude: EXCLUDE,
    env: { TZ: timeZone },
  },
});

export default defineConfig({
  esbuild: { jsx: "automatic" },
  resolve: {
    alias: { "@": fileURLToPath(new URL("./", import.meta.url)) },
  },
  test: {
    globals: true,
    setupFiles: ["./tests/setup.ts"],
    // Drawing pages in jsdom is honest work that a busy two-core machine makes
    // several times slower; a test that waits on nothing still ends in time.
    testTimeout: 30_000,
    // One test file per core this run may use. Vitest's own default leaves one
    // core for its main process, which idles while the files run: on a two-core
    // machine that halves the suite's speed.
    maxWorkers: availableParallelism(),
    projects: [
      {
        extends: true,
        test: {
          name: "web",
          environment: "jsdom",
          include: ["**/*.test.{ts,tsx}"],
          exclude: [...EXCLUDE, STATEMENT_TESTS],
        },
      },
      statementProject("Asia/Dubai"),
      statementProject("America/New_York"),
      statementProject("Pacific/Kiritimati"),
    ],
  },
});
