// Ends the e2e output with one plain line: "e2e: N passed, N failed".

import type { Reporter } from "vitest/reporters";
import type { RunnerTask, RunnerTestFile } from "vitest";

function count(tasks: readonly RunnerTask[], totals: { passed: number; failed: number; skipped: number }): void {
  for (const task of tasks) {
    if (task.type === "suite") {
      count(task.tasks, totals);
      continue;
    }
    const state = task.result?.state;
    if (state === "pass") totals.passed++;
    else if (state === "fail") totals.failed++;
    else totals.skipped++;
  }
}

export default class SummaryReporter implements Reporter {
  onFinished(files: RunnerTestFile[] = [], errors: unknown[] = []): void {
    const totals = { passed: 0, failed: 0, skipped: 0 };
    for (const file of files) {
      count(file.tasks, totals);
      // A file that failed to load counts as a failure too.
      if (file.result?.state === "fail" && file.tasks.length === 0) totals.failed++;
    }
    totals.failed += errors.length;
    const skipped = totals.skipped ? `, ${totals.skipped} skipped` : "";
    console.log(`e2e: ${totals.passed} passed, ${totals.failed} failed${skipped}`);
  }
}
