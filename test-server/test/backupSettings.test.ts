import { describe, expect, it } from "vitest";
import { nextDailyRun } from "../src/commands/backupSettings.ts";

describe("schedule", () => {
  it.each([
    ["0 3 * * *", new Date(2025, 5, 15, 1, 0), new Date(2025, 5, 15, 3, 0)],
    ["0 3 * * *", new Date(2025, 5, 15, 3, 0), new Date(2025, 5, 16, 3, 0)],
    ["59 23 * * *", new Date(2025, 11, 31, 23, 59, 30), new Date(2026, 0, 1, 23, 59)],
    ["0 3 * * 1", new Date(2025, 5, 15, 1, 0), null],
    ["0 24 * * *", new Date(2025, 5, 15, 1, 0), null],
  ])("%s after %s runs next at %s", (schedule, now, next) => {
    expect(nextDailyRun(schedule, now)).toEqual(next);
  });
});
