import { beforeEach, describe, expect, it } from "vitest";
import { SNOOZE_KEY, SNOOZE_MS, clearSnooze, isSnoozed, readSnooze, snooze } from "./snooze";

const NOW = Date.UTC(2026, 0, 5, 9, 0, 0);

class MemoryStorage {
  readonly items = new Map<string, string>();
  getItem = (key: string) => this.items.get(key) ?? null;
  setItem = (key: string, value: string) => void this.items.set(key, value);
  removeItem = (key: string) => void this.items.delete(key);
}

let storage: MemoryStorage;
beforeEach(() => {
  storage = new MemoryStorage();
});

describe("the snooze record", () => {
  it("puts off one version for a day", () => {
    snooze("3.3.0", NOW, storage);
    expect(JSON.parse(storage.items.get(SNOOZE_KEY)!)).toEqual({ version: "3.3.0", until: NOW + SNOOZE_MS });
    expect(isSnoozed("3.3.0", NOW + SNOOZE_MS - 1, storage)).toBe(true);
    expect(isSnoozed("3.3.1", NOW, storage)).toBe(false);
  });

  it("removes a record that has run out when it is read", () => {
    snooze("3.3.0", NOW, storage);
    expect(isSnoozed("3.3.0", NOW + SNOOZE_MS, storage)).toBe(false);
    expect(storage.items.has(SNOOZE_KEY)).toBe(false);
  });

  it.each([
    ["not JSON", "{version"],
    ["a list", '["3.3.0", 9e15]'],
    ["a number version", '{"version": 3, "until": 9e15}'],
    ["a text until", '{"version": "3.3.0", "until": "tomorrow"}'],
    ["no until", '{"version": "3.3.0"}'],
    ["null", "null"],
  ])("counts %s as no record", (_case, text) => {
    storage.items.set(SNOOZE_KEY, text);
    expect(readSnooze(NOW, storage)).toBeNull();
    expect(isSnoozed("3.3.0", NOW, storage)).toBe(false);
  });

  it("is forgotten on request, and storage that refuses is no failure", () => {
    snooze("3.3.0", NOW, storage);
    clearSnooze(storage);
    expect(readSnooze(NOW, storage)).toBeNull();

    const refusing = {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("full");
      },
      removeItem: () => {
        throw new Error("denied");
      },
    };
    expect(() => snooze("3.3.0", NOW, refusing)).not.toThrow();
    expect(() => clearSnooze(refusing)).not.toThrow();
    expect(isSnoozed("3.3.0", NOW, refusing)).toBe(false);
  });
});
