import { describe, expect, it, vi } from "vitest";
import { recordingLogger, settle } from "@/tests/fakeSocket";
import { setup, established, outcome, onFakeClockWithEmptyStorage } from "@/tests/socketClient";
import { WSClient } from "./client";

onFakeClockWithEmptyStorage();

describe("WSClient commands", () => {
  it("sends a command and resolves with its result", async () => {
    const { client, factory, log } = await established();
    const reply = client.sendCommand("get_bank_payments", { year: 2025 });
    const frame = factory.last.request("get_bank_payments");
    expect(factory.last.rawSent.at(-1)).toBe(`{"id":"${frame.id}","command":"get_bank_payments","params":{"year":2025}}`);
    expect(log.texts("debug")).toContain(`[WSClient] Sent command: get_bank_payments (id=${frame.id})`);
    factory.last.replySuccess("get_bank_payments", [{ id: "p1" }]);
    await expect(reply).resolves.toEqual([{ id: "p1" }]);

    const empty = client.sendCommand("delete_user", { id: "u" });
    factory.last.replySuccess("delete_user");
    await expect(empty).resolves.toBeNull();
  });

  it("matches replies that arrive in another order", async () => {
    const { client, factory } = await established();
    const a = client.sendCommand("a");
    const b = client.sendCommand("b");
    factory.last.replySuccess("b", "B");
    factory.last.replySuccess("a", "A");
    await expect(Promise.all([a, b])).resolves.toEqual(["A", "B"]);
  });

  it("fails with the reply's message, 'Unknown error', a time-out or 'Not connected to server'", async () => {
    const { client, factory } = await established();
    const refused = client.sendCommand("login", { pin: "0000" });
    factory.last.replyError("login", "Invalid PIN");
    await expect(refused).rejects.toThrow(new Error("Invalid PIN"));

    const bare = client.sendCommand("x");
    factory.last.replyError("x");
    await expect(bare).rejects.toThrow(new Error("Unknown error"));

    const slow = outcome(client.sendCommand("slow"));
    const slowId = factory.last.request("slow").id;
    await vi.advanceTimersByTimeAsync(29_999);
    expect(slow.done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(slow.error).toEqual(new Error("Command 'slow' timed out after 30000ms"));
    // The late reply is dropped and raises nothing.
    factory.last.receive({ id: slowId, status: "success", result: 1 });

    const fresh = new WSClient({ logger: recordingLogger() });
    await expect(fresh.sendCommand("get_users")).rejects.toThrow(new Error("Not connected to server"));
  });

  it("sends commands during the handshake, once the socket is open", async () => {
    const { client, factory } = setup();
    outcome(client.connect("ws://h/ws"));
    await expect(client.sendCommand("early")).rejects.toThrow("Not connected to server");
    factory.last.open();
    const early = client.sendCommand("early");
    factory.last.replySuccess("early", 5);
    await expect(early).resolves.toBe(5);
  });

  it("fails every pending request with 'Connection reset' when a new connection opens", async () => {
    const { client } = await established();
    const pending = outcome(client.sendCommand("get_users"));
    client.disconnect();
    outcome(client.connect("ws://h:2577/ws"));
    await settle();
    expect(pending.error).toEqual(new Error("Connection reset"));
  });
});
