import { afterEach, describe, expect, it } from "vitest";
import { getMobileServerUrl, getServerHttpBaseUrl } from "./serverUrl";
import { wsClient } from "./wsClient";

describe("server HTTP addresses", () => {
  afterEach(() => {
    wsClient.setStatus({ url: null });
  });

  it("has no base before any connection attempt and falls back to the page origin for phones", () => {
    expect(getServerHttpBaseUrl()).toBeNull();
    expect(getMobileServerUrl()).toBe(window.location.origin);
  });

  it("derives the base from the client's last socket URL, also after it disconnected", () => {
    wsClient.setStatus({ url: "wss://box.test/gate/ws", state: "disconnected", connected: false });
    expect(getServerHttpBaseUrl()).toBe("https://box.test/gate");
    expect(getMobileServerUrl()).toBe("https://box.test/gate");
  });
});
