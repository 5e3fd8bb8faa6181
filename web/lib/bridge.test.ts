import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

type Message = { id: number; cmd: string; args: Record<string, unknown> };

async function loadBridge() {
  vi.resetModules();
  return import("./bridge");
}

describe("bridge", () => {
  let posted: Message[];

  beforeEach(() => {
    posted = [];
    delete window.__velk_ipc;
    window.webkit = { messageHandlers: { velk: { postMessage: (m: Message) => posted.push(m) } } };
  });

  afterEach(() => {
    delete window.webkit;
    delete window.__velk_ipc;
  });

  it("rejects softly without the native message handler", async () => {
    delete window.webkit;
    const bridge = await loadBridge();
    expect(bridge.isBridgeAvailable()).toBe(false);
    await expect(bridge.invoke("get_app_config")).rejects.toBe(bridge.BRIDGE_UNAVAILABLE);
  });

  it("posts the command and resolves with the reply", async () => {
    const bridge = await loadBridge();
    const call = bridge.invoke("log_message", { level: "info", message: "hi" });
    expect(posted).toEqual([{ id: 1, cmd: "log_message", args: { level: "info", message: "hi" } }]);
    window.__velk_ipc!.reply(1, true, { ok: 1 });
    await expect(call).resolves.toEqual({ ok: 1 });
  });

  it("rejects with the error text and matches replies by id", async () => {
    const bridge = await loadBridge();
    const first = bridge.invoke("a");
    const second = bridge.invoke("b");
    window.__velk_ipc!.reply(posted[1].id, false, "no such thing");
    window.__velk_ipc!.reply(posted[0].id, true, null);
    window.__velk_ipc!.reply(999, true, null);
    await expect(second).rejects.toBe("no such thing");
    await expect(first).resolves.toBeNull();
  });

  it("delivers events to listeners until they unlisten", async () => {
    const bridge = await loadBridge();
    const seen: unknown[] = [];
    const handler = (e: { event: string; payload: unknown }) => seen.push(e);
    const stop = bridge.listen("drop", handler);
    bridge.listen("other", () => seen.push("wrong"));
    window.__velk_ipc!.event("drop", { paths: ["/a"] });
    stop();
    window.__velk_ipc!.event("drop", { paths: ["/b"] });
    expect(seen).toEqual([{ event: "drop", payload: { paths: ["/a"] } }]);
  });
});
