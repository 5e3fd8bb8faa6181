import { availableParallelism } from "node:os";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

const EXCLUDE = ["node_modules/**", "out/**", ".next/**", "e2e/**"];

// The socket client against the stand-in server in this process: the
// server's timers must be Node's own, which a page's VM context (below) lacks.
const LIVE_SERVER_TESTS = "lib/liveServer.test.ts";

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
    // Next.js's CommonJS client modules require @swc/helpers, which Node
    // resolves to that package's ES modules while it can require those; a VM
    // context's require cannot, and takes its CommonJS files once Node is
    // told not to.
    poolOptions: { vmForks: { execArgv: ["--no-experimental-require-module"] } },
    projects: [
      {
        extends: true,
        test: {
          name: "web",
          environment: "jsdom",
          include: ["**/*.test.{ts,tsx}"],
          exclude: [...EXCLUDE, STATEMENT_TESTS, LIVE_SERVER_TESTS],
          // Each test file still gets a page and modules of its own, in a VM
          // context of a worker process that lives on, rather than a new
          // process that loads jsdom and the test framework again: that
          // loading took more processor time than the tests themselves.
          pool: "vmForks",
        },
      },
      {
        extends: true,
        test: {
          name: "web (live server)",
          environment: "jsdom",
          include: [LIVE_SERVER_TESTS],
        },
      },
      statementProject("Asia/Dubai"),
      statementProject("America/New_York"),
      statementProject("Pacific/Kiritimati"),
    ],
  },
});
