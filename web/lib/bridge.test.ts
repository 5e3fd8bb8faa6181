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
    await expect(bridge.listen("DATA_CHANGED", () => undefined)).rejects.toBe(bridge.BRIDGE_UNAVAILABLE);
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

  it("resolves a reply of bytes given as base64 with a byte array", async () => {
    const bridge = await loadBridge();
    const read = bridge.invoke("read_file_bytes", { path: "/tmp/a.xlsx" });
    const empty = bridge.invoke("read_file_bytes", { path: "/tmp/empty" });
    const broken = bridge.invoke("read_file_bytes", { path: "/tmp/b.xlsx" });
    window.__velk_ipc!.replyBytes(1, "AP8MgA==");
    window.__velk_ipc!.replyBytes(2, "");
    window.__velk_ipc!.replyBytes(3, "not base64!");
    await expect(read).resolves.toEqual(new Uint8Array([0, 255, 12, 128]));
    await expect(empty).resolves.toEqual(new Uint8Array([]));
    await expect(broken).rejects.toMatch(/^The reply could not be read: /);
  });

  it.each([
    ["", []],
    ["AA==", [0]],
    ["AP8MgA==", [0, 255, 12, 128]],
    ["/+7dzLuqmYh3ZlVEMyIRAA==", [255, 238, 221, 204, 187, 170, 153, 136, 119, 102, 85, 68, 51, 34, 17, 0]],
  ])("decodes %j to its bytes by the engine's decoder and without it", async (text, values) => {
    const { bytesOfBase64 } = await loadBridge();
    expect([...bytesOfBase64(text)]).toEqual(values);
    const engine = vi.fn((t: string) => Uint8Array.from(atob(t), (c) => c.charCodeAt(0)));
    (Uint8Array as unknown as { fromBase64?: unknown }).fromBase64 = engine;
    try {
      expect([...bytesOfBase64(text)]).toEqual(values);
      expect(engine).toHaveBeenCalledWith(text);
    } finally {
      delete (Uint8Array as unknown as { fromBase64?: unknown }).fromBase64;
    }
  });

  it("registers each event once natively and delivers it until the last handler leaves", async () => {
    const bridge = await loadBridge();
    const seen: unknown[] = [];
    const first = bridge.listen("DATA_CHANGED", (e) => seen.push(["a", e.payload]));
    const second = bridge.listen("DATA_CHANGED", (e) => seen.push(["b", e.payload]));
    expect(posted).toEqual([{ id: 1, cmd: "plugin:event|listen", args: { event: "DATA_CHANGED" } }]);
    window.__velk_ipc!.reply(1, true, 7);
    const stopFirst = await first;
    const stopSecond = await second;

    window.__velk_ipc!.event("DATA_CHANGED", { id: "x" });
    window.__velk_ipc!.event("OTHER", {});
    stopFirst();
    window.__velk_ipc!.event("DATA_CHANGED", { id: "y" });
    expect(posted).toHaveLength(1);
    stopSecond();
    // The last handler gone, the native registration is taken back.
    await vi.waitFor(() =>
      expect(posted[1]).toEqual({ id: 2, cmd: "plugin:event|unlisten", args: { event: "DATA_CHANGED", eventId: 7 } }),
    );
    window.__velk_ipc!.event("DATA_CHANGED", { id: "z" });
    expect(seen).toEqual([
      ["a", { id: "x" }],
      ["b", { id: "x" }],
      ["b", { id: "y" }],
    ]);
  });

  it("drops the handler when the native registration is refused", async () => {
    const bridge = await loadBridge();
    const seen: unknown[] = [];
    const registration = bridge.listen("bad name", (e) => seen.push(e));
    window.__velk_ipc!.reply(1, false, "invalid event name: bad name");
    await expect(registration).rejects.toBe("invalid event name: bad name");
    window.__velk_ipc!.event("bad name", {});
    expect(seen).toEqual([]);
  });

  it("keeps other listeners running when one throws", async () => {
    const bridge = await loadBridge();
    const seen: string[] = [];
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const a = bridge.listen("E", () => {
      throw new Error("boom");
    });
    const b = bridge.listen("E", () => seen.push("b"));
    window.__velk_ipc!.reply(1, true, 1);
    await Promise.all([a, b]);
    window.__velk_ipc!.event("E", null);
    expect(seen).toEqual(["b"]);
    expect(error).toHaveBeenCalled();
    error.mockRestore();
  });
});
