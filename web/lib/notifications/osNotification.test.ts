import { beforeEach, describe, expect, it, vi } from "vitest";

const native = vi.hoisted(() => ({
  granted: true as boolean | Error,
  answer: "granted" as string,
  sent: [] as { title: string; body?: string }[],
  asked: 0,
}));
vi.mock("@/lib/native", () => ({
  isPermissionGranted: async () => {
    if (native.granted instanceof Error) throw native.granted;
    return native.granted;
  },
  requestPermission: async () => {
    native.asked++;
    return native.answer;
  },
  sendNotification: async (options: { title: string; body?: string }) => {
    native.sent.push(options);
  },
}));

const { logger } = await import("@/lib/logger");
const { OS_BODY_MAX, osNotificationText, sendOsNotification } = await import("./osNotification");

describe("sendOsNotification", () => {
  beforeEach(() => {
    native.granted = true;
    native.answer = "granted";
    native.sent = [];
    native.asked = 0;
    vi.restoreAllMocks();
  });

  it.each<[string, boolean, string, number, number]>([
    ["permitted", true, "granted", 0, 1],
    ["asked and granted", false, "granted", 1, 1],
    ["asked and denied", false, "denied", 1, 0],
    ["asked and left open", false, "default", 1, 0],
  ])("when %s: asks %i time(s), shows %i", async (_name, granted, answer, asked, sent) => {
    native.granted = granted;
    native.answer = answer;
    await sendOsNotification("Title", "Body");
    expect(native.asked).toBe(asked);
    expect(native.sent).toEqual(Array(sent).fill({ title: "Title", body: "Body" }));
  });

  it.each([
    [undefined, "Failed to send OS notification:"],
    ["Failed to send test OS notification:", "Failed to send test OS notification:"],
  ])("logs a failure (the caller's text: %j) and does not pass it on", async (text, logged) => {
    const error = vi.spyOn(logger, "error").mockImplementation(() => undefined);
    native.granted = new Error("bridge gone");
    await expect(sendOsNotification("T", "B", text)).resolves.toBeUndefined();
    expect(error).toHaveBeenCalledWith(logged, native.granted);
  });

  it("passes on text from the server without control characters, cut to size", async () => {
    await sendOsNotification("T\u0007itle", "a".repeat(OS_BODY_MAX + 10));
    expect(native.sent[0].title).toBe("T itle");
    expect(Array.from(native.sent[0].body!)).toHaveLength(OS_BODY_MAX);
  });

  it.each([
    ["plain", 10, "plain"],
    ["two\r\nlines\rhere", 20, "two\nlines\nhere"],
    ["tab\there\u001b[31m\u0085", 20, "tab here [31m "],
    ["exactly10!", 10, "exactly10!"],
    ["eleven chars", 10, "eleven ch…"],
    ["😀😀😀😀", 3, "😀😀…"],
  ])("%j (at most %i) → %j", (given, max, expected) => {
    expect(osNotificationText(given, max)).toBe(expected);
  });
});
