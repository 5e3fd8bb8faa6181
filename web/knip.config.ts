import type { KnipConfig } from "knip";

// Unused files, exports and dependencies of the interface (`npx knip`, run by
// scripts/check). The Next.js and Vitest plugins find the entry points
// themselves: the app routes and next.config.ts; the unit tests, their set-up
// and the browser suites from the three Vitest configs named below (their
// global set-up and reporter included).
const config: KnipConfig = {
  vitest: { config: ["vitest.config.ts", "e2e/vitest.config.ts", "e2e/webkit/vitest.config.ts"] },
  // An export its own file also uses is live code; what is reported is an
  // export nothing uses at all.
  ignoreExportsUsedInFile: true,
  // The web benchmarks (bench/web/) lie outside this package, where knip does
  // not follow imports: their scripts bundle with esbuild, and the benchmarks'
  // type check (in scripts/check) guards what they import from here.
  ignoreDependencies: ["esbuild"],
};

export default config;
