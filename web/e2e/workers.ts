// How many test files of the browser suites run side by side. A Chromium file
// drives its own pages against its own stand-in server and keeps a core and a
// half busy while a page works, then waits on the page: two files on two cores
// finish sooner than one after the other (measured: 158 s against 189 s for
// four files). WebKitGTK runs the page's scripts without a JIT and keeps two
// cores busy for the whole of a file, so its files get two cores each. More
// files than that only stretch every wait.

import { availableParallelism } from "node:os";

/** The files run side by side on `cores` cores (those this process may use): one per `coresPerFile`, one to four. */
export function browserSuiteWorkers(coresPerFile: number, cores: number = availableParallelism()): number {
  return Math.min(4, Math.max(1, Math.floor(cores / coresPerFile)));
}
