import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
vi.mock("./bridge", () => ({ invoke: (...args: unknown[]) => invoke(...args) }));

const { formatLogLine, logger } = await import("./logger");

describe("formatLogLine", () => {
  const cyclic: Record<string, unknown> = { a: 1 };
  cyclic.self = cyclic;
  const error = new Error("boom");
  const bare = new Error("no stack");
  bare.stack = "";

  it.each<[string, unknown[], string]>([
    ["message alone", [], "Connecting"],
    ["object as JSON", [{ id: 3 }], 'Connecting {"id":3}'],
    ["several values", ["x", 2, null, [1, "a"], undefined, true], 'Connecting x 2 null [1,"a"] undefined true'],
    ["error with stack", [error], `Connecting ${error.stack}`],
    ["error without stack", [bare], "Connecting no stack"],
    ["object that JSON cannot write", [cyclic], "Connecting [object Object]"],
  ])("%s", (_name, values, expected) => {
    expect(formatLogLine("Connecting", values)).toBe(expected);
  });
});

describe("logger", () => {
  beforeEach(() => {
    invoke.mockReset();
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    vi.spyOn(console, "info").mockImplementation(() => undefined);
    vi.spyOn(console, "debug").mockImplementation(() => undefined);
  });

  afterEach(() => {
    vi.restoreAllMocks();
  });

  it("writes each level through log_message, without client_id", async () => {
    invoke.mockResolvedValue(null);
    logger.error("[Test] failed", { id: 3 });
    logger.warn("w");
    logger.info("i");
    logger.debug("d");
    expect(invoke.mock.calls).toEqual([
      ["log_message", { level: "error", message: '[Test] failed {"id":3}' }],
      ["log_message", { level: "warn", message: "w" }],
      ["log_message", { level: "info", message: "i" }],
      ["log_message", { level: "debug", message: "d" }],
    ]);
    await Promise.resolve();
    expect(console.error).not.toHaveBeenCalled();
  });

  it("falls back to the console at the same level only when log_message fails", async () => {
    invoke.mockRejectedValue("bridge gone");
    logger.warn("[WSClient] slow", 5);
    logger.debug("trace");
    await new Promise((r) => setTimeout(r, 0));
    expect(console.warn).toHaveBeenCalledWith("[log_message failed] [WSClient] slow 5");
    expect(console.debug).toHaveBeenCalledWith("[log_message failed] trace");
    expect(console.info).not.toHaveBeenCalled();
  });

  it("never throws, even when the bridge call itself throws", () => {
    invoke.mockImplementation(() => {
      throw new Error("sync failure");
    });
    expect(() => logger.info("x")).not.toThrow();
    expect(console.info).toHaveBeenCalledWith("[log_message failed] x");
  });
});
