// How many test files of the browser suites run side by side. Each file
// drives its own browser pages against its own stand-in server, which keeps
// about two cores busy while a page works; running more files than that on a
// small or busy machine only makes every file's waits run out.

import { availableParallelism } from "node:os";

/** The files run side by side on `cores` cores (those this process may use): one per two cores, one to four. */
export function browserSuiteWorkers(cores: number = availableParallelism()): number {
  return Math.min(4, Math.max(1, Math.floor(cores / 2)));
}
