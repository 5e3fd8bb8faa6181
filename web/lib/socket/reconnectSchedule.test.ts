import { describe, expect, it, vi } from "vitest";
import { settle, type FakeSocket } from "@/tests/fakeSocket";
import { handshake, established, outcome, onFakeClockWithEmptyStorage } from "@/tests/socketClient";

onFakeClockWithEmptyStorage();

describe("WSClient reconnection", () => {
  it("retries a lost connection after 1, 2, 4, 8, 16, 30, 30 s", async () => {
    const { client, factory, log } = await established();
    factory.last.drop(1006);
    expect(client.status).toMatchObject({ connected: false, state: "reconnecting", error: "Reconnecting in 1s..." });

    const delays = [1000, 2000, 4000, 8000, 16000, 30000, 30000];
    const shown: string[] = [];
    for (const delay of delays) {
      shown.push(client.status.error!);
      const before = factory.sockets.length;
      await vi.advanceTimersByTimeAsync(delay - 1);
      expect(factory.sockets.length).toBe(before);
      await vi.advanceTimersByTimeAsync(1);
      expect(factory.sockets.length).toBe(before + 1);
      expect(factory.last.url).toBe("ws://h:2577/ws");
      expect(client.status).toMatchObject({ state: "connecting", error: null });
      factory.last.drop(1006); // refused: closes before opening
      await settle();
    }
    expect(shown).toEqual(["1s", "2s", "4s", "8s", "16s", "30s", "30s"].map((s) => `Reconnecting in ${s}...`));
    expect(log.texts("info")).toContain("[WSClient] Reconnecting in 16000ms (attempt 5)");
    expect(log.texts("info")).toContain("[WSClient] Reconnecting in 30000ms (attempt 6)");

    // The next attempt succeeds: error cleared, count reset.
    await vi.advanceTimersByTimeAsync(30000);
    await handshake(factory.last);
    expect(client.status).toEqual({ connected: true, url: "ws://h:2577/ws", error: null, state: "connected" });
    factory.last.drop();
    expect(client.status.error).toBe("Reconnecting in 1s...");
  });

  it("fails the pending commands of a lost connection and raises WS_RECONNECTED again after reconnecting", async () => {
    const { client, factory, raised } = await established();
    const command = outcome(client.sendCommand("get_users"));
    factory.last.drop();
    await settle();
    expect(command.error).toEqual(new Error("Connection closed"));
    await vi.advanceTimersByTimeAsync(1000);
    await handshake(factory.last);
    expect(raised.map((r) => r.name)).toEqual(["WS_RECONNECTED", "WS_RECONNECTED"]);
  });

  it("retries every second a server that accepts and then closes connections", async () => {
    const { client, factory } = await established();
    for (let i = 0; i < 3; i++) {
      factory.last.drop();
      expect(client.status.error).toBe("Reconnecting in 1s...");
      await vi.advanceTimersByTimeAsync(1000);
      factory.last.open();
      await settle();
    }
  });

  it("goes on after an open time-out during a reconnection", async () => {
    const { client, factory, log } = await established();
    factory.last.drop();
    await vi.advanceTimersByTimeAsync(1000);
    expect(factory.sockets.length).toBe(2);
    await vi.advanceTimersByTimeAsync(8000);
    expect(factory.sockets[1].closedByClient).toBe(true);
    expect(client.status).toMatchObject({ state: "reconnecting", error: "Reconnecting in 2s..." });
    expect(log.texts("warn")).toContainEqual(
      expect.stringMatching(/^\[WSClient\] Reconnection attempt failed: Error: Connection timed out after 8s/),
    );
    await vi.advanceTimersByTimeAsync(2000);
    expect(factory.sockets.length).toBe(3);
    await handshake(factory.last);
    expect(client.status.connected).toBe(true);
  });

  it("ends reconnection when a reconnected handshake fails or answers false", async () => {
    for (const answer of [
      (s: FakeSocket) => s.replyError("auth", "denied"),
      (s: FakeSocket) => s.replySuccess("auth", { authenticated: false }),
    ]) {
      const { client, factory } = await established();
      factory.last.drop();
      await vi.advanceTimersByTimeAsync(1000);
      factory.last.open();
      await settle();
      answer(factory.last);
      await settle();
      expect(client.status.state).toBe("disconnected");
      await vi.advanceTimersByTimeAsync(120_000);
      expect(factory.sockets.length).toBe(2);
    }
  });

  it("keeps the scheduled attempt when a reconnected socket closes during its handshake", async () => {
    const { client, factory } = await established();
    factory.last.drop();
    await vi.advanceTimersByTimeAsync(1000);
    factory.last.open();
    await settle();
    factory.last.drop();
    await settle();
    expect(client.status).toMatchObject({ state: "disconnected", error: "Authentication failed: Error: Connection closed" });
    await vi.advanceTimersByTimeAsync(1000);
    expect(factory.sockets.length).toBe(3);
  });

  it("stops for good on disconnect during a reconnection delay", async () => {
    const { client, factory } = await established();
    factory.last.drop();
    client.disconnect();
    expect(client.status).toMatchObject({ state: "disconnected", connected: false, url: "ws://h:2577/ws" });
    await vi.advanceTimersByTimeAsync(120_000);
    expect(factory.sockets.length).toBe(1);
  });
});
