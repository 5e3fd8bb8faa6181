import { describe, expect, it } from "vitest";
import { generateMobileUploadUrl, hasConnectionScheme, hostOfUrl, httpBaseFromSocketUrl, normalizeWsUrl } from "./urlRules";

describe("normalizeWsUrl", () => {
  it.each([
    ["192.168.1.10:2577", "ws://192.168.1.10:2577/ws"],
    ["  https://h:1/  ", "wss://h:1/ws"],
    ["http://h:2577", "ws://h:2577/ws"],
    ["https://h/path", "wss://h/path/ws"],
    ["wss://example.test/", "wss://example.test/ws"],
    ["ws://h/ws", "ws://h/ws"],
    ["wss://h/gate/ws", "wss://h/gate/ws"],
    ["HTTP://h", "ws://HTTP://h/ws"],
    ["h/", "ws://h/ws"],
    ["", ""],
    ["   ", ""],
  ])("%j gives %j", (address, expected) => {
    expect(normalizeWsUrl(address)).toBe(expected);
  });
});

describe("httpBaseFromSocketUrl", () => {
  it.each([
    ["ws://10.0.0.5:2577/ws", "http://10.0.0.5:2577"],
    ["wss://wsbox.test/ws", "https://wsbox.test"],
    ["ws://h/ws/ws", "http://h/ws"],
    ["wss://h/gate/ws", "https://h/gate"],
    ["ws://h:1/socket", "http://h:1/socket"],
    ["http://h/ws", "http://h"],
    [null, null],
    ["", null],
  ])("%j gives %j", (url, expected) => {
    expect(httpBaseFromSocketUrl(url)).toBe(expected);
  });
});

describe("generateMobileUploadUrl and hasConnectionScheme", () => {
  it("joins the base and the session id unchanged", () => {
    expect(generateMobileUploadUrl("http://h:2577", "a b/1")).toBe("http://h:2577/m-upload.html?sessionId=a b/1");
  });

  it.each([
    ["ws://h", true],
    ["WSS://h", true],
    ["Http://h", true],
    ["https://h", true],
    ["h:2577", false],
    ["ftp://h", false],
    ["wsx://h", false],
  ])("%j has a scheme: %s", (address, expected) => {
    expect(hasConnectionScheme(address)).toBe(expected);
  });
});

describe("hostOfUrl", () => {
  it.each([
    ["ws://nohost.invalid:2577/ws", "nohost.invalid:2577"],
    ["wss://box.tail1234.ts.net/ws", "box.tail1234.ts.net"],
    ["ws://192.168.1.100:80/ws", "192.168.1.100"],
    ["ws://[::1]:2577/ws", "[::1]:2577"],
    ["not a url", "not a url"],
    ["", ""],
  ])("%j gives %j", (url, expected) => {
    expect(hostOfUrl(url)).toBe(expected);
  });
});
