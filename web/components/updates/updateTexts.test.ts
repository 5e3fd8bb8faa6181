import { describe, expect, it } from "vitest";
import { bannerTexts, cardStatusText } from "./updateTexts";
import { INITIAL_UPDATE_STATE, type UpdateState } from "./updateState";

const UPDATE = { platform: "darwin", version: "v3.3.0", file: { name: "VELK-3.3.0.dmg", size: 5 * 1024 * 1024, sha256: "ab" } };
const state = (change: Partial<UpdateState>): UpdateState => ({ ...INITIAL_UPDATE_STATE, update: UPDATE, ...change });

describe("the banner's words", () => {
  it.each([
    [
      "available",
      state({ status: "available" }),
      {
        ariaLabel: "VELK v3.3.0 available — activate to download",
        label: "Update",
        detail: "v3.3.0 · 5.0 MB",
        tooltip: "Update VELK v3.3.0",
      },
    ],
    [
      "downloading",
      state({ status: "downloading", progress: 0.426 }),
      {
        ariaLabel: "Downloading VELK v3.3.0, 43%",
        label: "Downloading",
        detail: "43% of 5.0 MB",
        tooltip: "Downloading v3.3.0… 43%",
      },
    ],
    [
      "ready",
      state({ status: "ready", progress: 1, installerPath: "/u/VELK-3.3.0.dmg" }),
      { ariaLabel: "VELK v3.3.0 ready to install", label: "Install", detail: "v3.3.0 ready", tooltip: "Install VELK v3.3.0" },
    ],
    [
      "failed",
      state({ status: "error", error: "Download failed (HTTP 404 Not Found)" }),
      {
        ariaLabel: "Update download failed: Download failed (HTTP 404 Not Found)",
        label: "Retry",
        detail: "Download failed (HTTP 404 Not Found)",
        tooltip: "Retry VELK v3.3.0",
      },
    ],
    [
      "failed without a text",
      state({ status: "error" }),
      {
        ariaLabel: "Update download failed: unknown error",
        label: "Retry",
        detail: "Download failed",
        tooltip: "Retry VELK v3.3.0",
      },
    ],
  ])("%s", (_case, current, texts) => {
    expect(bannerTexts(current)).toEqual(texts);
  });

  it.each([
    ["idle", state({ status: "idle" })],
    ["without an update", state({ status: "error", update: null, error: "Not connected to the server." })],
  ])("hides the banner %s", (_case, current) => {
    expect(bannerTexts(current)).toBeNull();
  });
});

describe("the settings card's words", () => {
  it.each([
    ["available", state({ status: "available" }), "VELK v3.3.0 is available (5.0 MB)."],
    [
      "downloading",
      state({ status: "downloading", progress: 0.5 }),
      "Downloading v3.3.0 (5.0 MB) — 50%. You can keep working.",
    ],
    ["ready", state({ status: "ready" }), "v3.3.0 downloaded and verified."],
    ["failed", state({ status: "error", error: "Not connected to the server." }), "Not connected to the server."],
    ["failed without a text", state({ status: "error", update: null }), "Update download failed."],
    ["idle", state({ status: "idle", update: null }), null],
  ])("%s", (_case, current, text) => {
    expect(cardStatusText(current)).toBe(text);
  });
});
