import { describe, expect, it } from "vitest";
import { forLog } from "./logText";

describe("texts from outside made safe for a log line or a one-line display", () => {
  it.each<[string, unknown, string]>([
    ["plain text stays", "Disk full", "Disk full"],
    ["an error gives its message", new Error("Host key changed"), "Host key changed"],
    ["line breaks and escapes are spelled out", "a\nb\r\u001b[31m", "a\\u000ab\\u000d\\u001b[31m"],
    ["C1 controls too", "x\u0085y", "x\\u0085y"],
    ["exactly 300 characters are kept", "z".repeat(300), "z".repeat(300)],
    ["a longer text is cut after 300 with an ellipsis", "z".repeat(301), `${"z".repeat(300)}…`],
    ["characters beyond the basic plane count once", "😀".repeat(301), `${"😀".repeat(300)}…`],
  ])("%s", (_case, value, expected) => expect(forLog(value)).toBe(expected));
});
