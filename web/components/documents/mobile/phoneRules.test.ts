import { describe, expect, it } from "vitest";
import { hasExpired, phoneApiOrigin, phoneEndpoint, sessionIdOf, sessionLoadError, uploadError } from "./phoneRules";

describe("phone page address rules", () => {
  it.each([
    ["?sessionId=abc", "abc"],
    ["?x=1&sessionId=a%20b", "a b"],
    ["", null],
    ["?sessionId=", null],
    ["?sessionId=%20", null],
    ["?session=abc", null],
  ])("reads the session id of %j as %j", (search, id) => {
    expect(sessionIdOf(search)).toBe(id);
  });

  it.each([
    ["http://192.168.1.5:3000", "http://192.168.1.5:2577"],
    ["http://localhost:3000", "http://localhost:2577"],
    ["http://[fe80::3000]:3000", "http://[fe80::3000]:2577"],
    ["http://192.168.1.5:30000", "http://192.168.1.5:30000"],
    ["http://box:3000.example:8080", "http://box:3000.example:8080"],
    ["http://[fe80::3000]:8080", "http://[fe80::3000]:8080"],
    ["http://host3000.lan:2577", "http://host3000.lan:2577"],
    ["https://velk.example", "https://velk.example"],
    ["not an origin", "not an origin"],
  ])("calls the API of %s at %s", (origin, api) => {
    expect(phoneApiOrigin(origin)).toBe(api);
  });

  it("encodes the session id into the endpoints", () => {
    expect(phoneEndpoint("http://h:2577", "session", "a/../b")).toBe("http://h:2577/api/session/a%2F..%2Fb");
    expect(phoneEndpoint("http://h:2577", "upload", "s1")).toBe("http://h:2577/api/upload/s1");
  });
});

describe("phone page errors", () => {
  it.each([
    [404, "Session not found - please request a new QR code from your computer"],
    [410, "Session expired - please request a new QR code"],
    [500, "Server unavailable at http://h:2577. Please make sure the back-end server is running, then try again."],
    [503, "Server unavailable at http://h:2577. Please make sure the back-end server is running, then try again."],
    [0, "Server unavailable at http://h:2577. Please make sure the back-end server is running, then try again."],
    [400, "Failed to load session"],
    [403, "Failed to load session"],
  ])("a session answered %i reads %j", (status, text) => {
    expect(sessionLoadError(status, "http://h:2577")).toBe(text);
  });

  const now = Date.parse("2026-01-10T10:00:00Z");
  it.each([
    ["2026-01-10T09:59:59Z", true],
    ["2026-01-10T10:00:00Z", true],
    ["2026-01-10T10:00:01Z", false],
    ["not a time", false],
    ["", false],
    [undefined, false],
  ])("expiresAt %j has passed: %s", (expiresAt, passed) => {
    expect(hasExpired(expiresAt, now)).toBe(passed);
  });

  it.each([
    ["Upload session expired", "Upload session expired"],
    ["  ", "Upload failed"],
    ["", "Upload failed"],
    ["x".repeat(400), "x".repeat(300)],
  ])("an upload refused with %j reads %j", (body, text) => {
    expect(uploadError(body)).toBe(text);
  });
});
