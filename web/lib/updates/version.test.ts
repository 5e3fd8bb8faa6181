import { describe, expect, it } from "vitest";
import { isNewerVersion, parseVersion } from "./version";

describe("reading a version", () => {
  it.each([
    ["3.2.8", { core: ["3", "2", "8"], preRelease: null }],
    ["  v3.2.8  ", { core: ["3", "2", "8"], preRelease: null }],
    ["3.2.8-rc.1", { core: ["3", "2", "8"], preRelease: "rc.1" }],
    ["3.2.8-beta-2+build.7", { core: ["3", "2", "8"], preRelease: "beta-2" }],
    ["3.2.8+42", { core: ["3", "2", "8"], preRelease: null }],
    ["03.002.0", { core: ["3", "2", "0"], preRelease: null }],
  ])("%j", (text, version) => {
    expect(parseVersion(text)).toEqual(version);
  });

  it.each(["", "3.2", "3.2.8.1", "V3.2.8", "vv3.2.8", "3.2.8-", "3.2.8+", "3.2.8-rc_1", "3. 2.8", "x.y.z", "3.2.8 beta"])(
    "refuses %j",
    (text) => {
      expect(parseVersion(text)).toBeNull();
    },
  );
});

describe("which version is newer", () => {
  it.each([
    ["3.2.9", "3.2.8", true],
    ["v3.2.9", "3.2.8", true],
    ["3.2.9", "v3.2.8", true],
    ["3.10.0", "3.9.9", true],
    ["4.0.0", "3.99.99", true],
    ["3.2.8", "3.2.8-rc.1", true],
    ["3.2.8+build.2", "3.2.8-rc.1", true],
    ["123456789012345678901.0.0", "123456789012345678900.9.9", true],
    ["3.2.8", "3.2.8", false],
    ["3.2.8+build.2", "3.2.8+build.1", false],
    ["3.2.8-beta", "3.2.8", false],
    ["3.2.8-rc.2", "3.2.8-rc.1", false],
    ["3.2.8-rc.1", "3.2.8-rc.2", false],
    ["3.2.7", "3.2.8", false],
    ["3.9.9", "3.10.0", false],
    ["3.3", "3.2.8", false],
    ["3.3.0", "unknown", false],
  ])("%s against %s: %s", (announced, current, newer) => {
    expect(isNewerVersion(announced, current)).toBe(newer);
  });
});
