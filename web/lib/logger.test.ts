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

describe("formatLogLine with errors", () => {
  /** An error as this web view makes it: the stack holds code locations only. */
  function webKitError(message: string, stack: string, name?: string, cause?: unknown): Error {
    const error = cause === undefined ? new Error(message) : new Error(message, { cause });
    if (name) error.name = name;
    error.stack = stack;
    return error;
  }
  const frames =
    "handleClose@velk://localhost/_next/static/chunks/app.js:1:200\nsignIn@velk://localhost/_next/static/chunks/app.js:1:90";
  const v8 = new Error("boom");
  const renamed = new Error("disk full");
  renamed.name = "SaveError";
  renamed.stack = "Error: disk full\n    at save (store.ts:4:9)";
  const multiLine = new Error("line one\nline two");
  const cyclicA = webKitError("a", "a@velk://x:1:1");
  const cyclicB = webKitError("b", "b@velk://x:2:2", undefined, cyclicA);
  cyclicA.cause = cyclicB;

  it.each<[string, unknown, string]>([
    ["a stack of code locations gets the message first", webKitError("Invalid PIN", frames), `Error: Invalid PIN\n${frames}`],
    ["with the error's own name", webKitError("x is undefined", frames, "TypeError"), `TypeError: x is undefined\n${frames}`],
    ["an error without a message gets its name first", webKitError("", frames), `Error\n${frames}`],
    ["a stack that begins with the message is not repeated", v8, v8.stack!],
    ["nor one that names the error as it was when thrown", renamed, renamed.stack!],
    ["nor one whose message has several lines", multiLine, multiLine.stack!],
    ["a thrown text", "bridge gone", "bridge gone"],
    ["a thrown number", 42, "42"],
    ["a thrown object", { code: 7, reason: "closed" }, '{"code":7,"reason":"closed"}'],
    ["a thrown null", null, "null"],
    ["a thrown undefined", undefined, "undefined"],
    [
      "a nested cause follows the error",
      webKitError("Failed to save", frames, undefined, webKitError("Connection closed", "onclose@velk://x:3:4", "SocketError")),
      `Error: Failed to save\n${frames}\nCaused by: SocketError: Connection closed\nonclose@velk://x:3:4`,
    ],
    [
      "a cause that is not an error",
      webKitError("Failed to save", frames, undefined, { status: 503 }),
      `Error: Failed to save\n${frames}\nCaused by: {"status":503}`,
    ],
  ])("%s", (_name, value, expected) => {
    expect(formatLogLine("[Test] failed", [value])).toBe(`[Test] failed ${expected}`);
  });

  it("ends a cycle of causes", () => {
    const text = formatLogLine("[Test]", [cyclicA]);
    expect(text.startsWith("[Test] Error: a\na@velk://x:1:1\nCaused by: Error: b\nb@velk://x:2:2\nCaused by: Error: a")).toBe(
      true,
    );
    expect(text.endsWith("\nCaused by: …")).toBe(true);
    expect(text.split("Caused by:")).toHaveLength(7);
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
    // Once the writes have answered, nothing went to the console.
    await Promise.all(invoke.mock.results.map((result) => result.value));
    expect(console.error).not.toHaveBeenCalled();
  });

  it("falls back to the console at the same level only when log_message fails", async () => {
    invoke.mockRejectedValue("bridge gone");
    logger.warn("[WSClient] slow", 5);
    logger.debug("trace");
    await vi.waitFor(() => expect(console.debug).toHaveBeenCalledWith("[log_message failed] trace"));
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
