import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

type Message = { id: number; cmd: string; args: Record<string, unknown> };

describe("native services", () => {
  let posted: Message[];
  let answer: (m: Message) => [boolean, unknown];

  beforeEach(() => {
    vi.resetModules();
    posted = [];
    answer = () => [true, null];
    delete window.__velk_ipc;
    window.webkit = {
      messageHandlers: {
        velk: {
          postMessage: (m: Message) => {
            posted.push(m);
            const [ok, value] = answer(m);
            queueMicrotask(() => window.__velk_ipc!.reply(m.id, ok, value));
          },
        },
      },
    };
  });

  afterEach(() => {
    delete window.webkit;
    delete window.__velk_ipc;
  });

  it("confirm is true only for Ok", async () => {
    const native = await import("./native");
    answer = () => [true, "Ok"];
    await expect(native.confirm("Delete?", { kind: "warning" })).resolves.toBe(true);
    answer = () => [true, "Cancel"];
    await expect(native.confirm("Delete?")).resolves.toBe(false);
    expect(posted[0]).toMatchObject({
      cmd: "plugin:dialog|message",
      args: { message: "Delete?", kind: "warning", buttons: "OkCancel" },
    });
  });

  it("passes notifications, links and file reads through", async () => {
    const native = await import("./native");
    await native.sendNotification({ title: "Reminder" });
    await native.openUrl("https://example.com");
    answer = (m) => (m.cmd === "read_file_bytes" ? [true, [1, 2, 255]] : [true, null]);
    await expect(native.readFileBytes("/tmp/a.pdf")).resolves.toEqual(Uint8Array.from([1, 2, 255]));
    // The file read goes through the command layer, which logs it and adds this page's client id.
    const { CLIENT_ID } = await import("./clientId");
    expect(posted.filter((m) => m.cmd !== "log_message").map((m) => [m.cmd, m.args])).toEqual([
      ["plugin:notification|notify", { title: "Reminder", body: "" }],
      ["plugin:shell|open", { path: "https://example.com" }],
      ["read_file_bytes", { path: "/tmp/a.pdf", client_id: CLIENT_ID }],
    ]);
  });

  it("delivers drag-and-drop events of the window", async () => {
    const native = await import("./native");
    answer = () => [true, 3];
    const events: unknown[] = [];
    await native.onDragDropEvent((e) => events.push(e));
    expect(posted[0]).toMatchObject({ cmd: "plugin:event|listen", args: { event: "velk://drag-drop" } });
    window.__velk_ipc!.event("velk://drag-drop", { type: "drop", paths: ["/a.xlsx"], position: { x: 1, y: 2 } });
    expect(events).toEqual([{ type: "drop", paths: ["/a.xlsx"], position: { x: 1, y: 2 } }]);
  });
});
