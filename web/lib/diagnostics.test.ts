import { describe, expect, it } from "vitest";
import { loopbackSite } from "./diagnostics";

describe("loopbackSite", () => {
  it.each([
    ["http://127.0.0.1:43667/", "http://127.0.0.1:43667/"],
    ["http://127.0.0.1:43667", "http://127.0.0.1:43667/"],
    ["http://127.0.0.1:43667/frame.html?x=1", "http://127.0.0.1:43667/"],
    ["http://127.0.0.1/", null],
    ["https://127.0.0.1:43667/", null],
    ["http://localhost:43667/", null],
    ["http://127.0.0.2:43667/", null],
    ["http://example.com:43667/", null],
    ["http://user:pw@127.0.0.1:43667/", null],
    ["javascript:alert(1)", null],
    ["velk://localhost/", null],
    ["not an address", null],
    ["", null],
    [null, null],
  ])("%s gives %s", (text, site) => {
    expect(loopbackSite(text)).toBe(site);
  });
});

describe("loopbackAttachment", () => {
  it.each([
    [
      "http://127.0.0.1:43667/attachments/pdfcheck/square%20page.pdf",
      "http://127.0.0.1:43667/attachments/pdfcheck/square%20page.pdf",
    ],
    ["http://127.0.0.1:43667/attachments/a.pdf?v=1", "http://127.0.0.1:43667/attachments/a.pdf?v=1"],
    ["http://127.0.0.1:43667/other/a.pdf", null],
    ["http://127.0.0.1:43667/", null],
    ["http://127.0.0.1/attachments/a.pdf", null],
    ["https://127.0.0.1:43667/attachments/a.pdf", null],
    ["http://example.com:43667/attachments/a.pdf", null],
    ["http://user:pw@127.0.0.1:43667/attachments/a.pdf", null],
    ["", null],
    [null, null],
  ])("%s gives %s", async (text, address) => {
    const { loopbackAttachment } = await import("./documents/pdfThumbnailCheck");
    expect(loopbackAttachment(text)).toBe(address);
  });
});
