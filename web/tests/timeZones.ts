import { afterAll, beforeAll, describe, expect } from "vitest";

/** A zone east and a zone west of UTC, with their offsets on 1 January 2025 (minutes behind UTC). */
export const TEST_TIME_ZONES = [
  { zone: "Asia/Dubai", offset: -240 },
  { zone: "America/New_York", offset: 300 },
] as const;

/**
 * Runs the suite once per test zone with the process's local time zone set to
 * it. Node picks up a changed TZ for every later Date operation.
 */
export function describeInTimeZones(name: string, suite: (zone: string) => void): void {
  for (const { zone, offset } of TEST_TIME_ZONES) {
    describe(`${name} (TZ=${zone})`, () => {
      const saved = process.env.TZ;
      beforeAll(() => {
        process.env.TZ = zone;
        expect(new Date(2025, 0, 1).getTimezoneOffset()).toBe(offset);
      });
      afterAll(() => {
        if (saved === undefined) delete process.env.TZ;
        else process.env.TZ = saved;
      });
      suite(zone);
    });
  }
}
