import { describe, expect, it, vi } from "vitest";
import { settle } from "@/tests/fakeSocket";
import { setup, handshake, established, outcome, onFakeClockWithEmptyStorage } from "@/tests/socketClient";

onFakeClockWithEmptyStorage();

describe("WSClient disconnect and cancelConnect", () => {
  it("leaves pending requests to their time-out on disconnect, and fails them on cancelConnect", async () => {
    {
      const { client } = await established();
      const command = outcome(client.sendCommand("get_users"));
      client.disconnect();
      await settle();
      expect(command.done).toBe(false);
      await vi.advanceTimersByTimeAsync(30_000);
      expect(command.error).toEqual(new Error("Command 'get_users' timed out after 30000ms"));
    }
    {
      const { client, factory } = await established();
      const command = outcome(client.sendCommand("get_users"));
      client.cancelConnect();
      await settle();
      expect(command.error).toEqual(new Error("Connection cancelled"));
      expect(factory.last.closedByClient).toBe(true);
      expect(client.status).toEqual({ connected: false, url: "ws://h:2577/ws", error: null, state: "disconnected" });
    }
  });

  it("cancels a connect during the handshake; its late reply changes nothing", async () => {
    const { client, factory, raised } = setup();
    const connecting = outcome(client.connect("ws://h/ws"));
    const socket = factory.last;
    socket.open();
    await settle();
    const authId = socket.request("auth").id;
    client.disconnect();
    await settle();
    expect(connecting.error).toEqual(new Error("Connection cancelled"));
    socket.onmessage?.({ data: JSON.stringify({ id: authId, status: "success", result: { authenticated: true } }) });
    await vi.advanceTimersByTimeAsync(20_000);
    expect(client.status).toMatchObject({ connected: false, state: "disconnected", error: null });
    expect(raised).toEqual([]);
  });

  it("cancels a connect whose socket is still opening", async () => {
    const { client, factory } = setup();
    const connecting = outcome(client.connect("ws://h/ws"));
    client.cancelConnect();
    await settle();
    expect(connecting.error).toEqual(new Error("Connection cancelled"));
    expect(factory.last.closedByClient).toBe(true);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(client.status).toMatchObject({ state: "disconnected", error: null });
  });
});

describe("WSClient endedByUser and disconnectedAtRequest", () => {
  it.each<[string, (client: ReturnType<typeof setup>["client"]) => void, boolean, boolean]>([
    ["connected", () => undefined, false, false],
    ["disconnected by its user", (client) => client.disconnect(), true, true],
    ["its connect cancelled", (client) => client.cancelConnect(), true, true],
    ["given up after its user's connect failed", (client) => client.cancelConnect({ failed: true }), true, false],
    [
      "given up after a failed connect that followed a disconnect",
      (client) => (client.disconnect(), client.cancelConnect({ failed: true })),
      true,
      false,
    ],
    [
      "connecting again after a disconnect",
      (client) => (client.disconnect(), void outcome(client.connect("ws://h/ws"))),
      false,
      false,
    ],
  ])("%s", async (_name, act, ended, atRequest) => {
    const { client } = await established();
    act(client);
    expect(client.endedByUser).toBe(ended);
    expect(client.disconnectedAtRequest).toBe(atRequest);
  });

  it("is false for a connection lost by itself, which is made again", async () => {
    const { client, factory } = await established();
    factory.last.drop();
    await settle();
    expect(client.status.state).toBe("reconnecting");
    expect(client.endedByUser).toBe(false);
    expect(client.disconnectedAtRequest).toBe(false);
  });
});

describe("WSClient waitForConnection", () => {
  it("resolves at once when connected", async () => {
    const { client } = await established();
    await expect(client.waitForConnection()).resolves.toBeUndefined();
  });

  it("fails at once when not connecting or after a user disconnect", async () => {
    const { client } = setup();
    await expect(client.waitForConnection()).rejects.toThrow(
      new Error("Not connected to server — check the server URL and that it is running"),
    );
    outcome(client.connect("h"));
    await expect(client.waitForConnection()).rejects.toThrow(new Error("Probing server..."));
    client.disconnect();
    await expect(client.waitForConnection()).rejects.toThrow(new Error("Not connected to server"));
  });

  it("waits for a reconnection under way, up to its time-out", async () => {
    const { client, factory } = await established();
    factory.last.drop();
    const waited = outcome(client.waitForConnection());
    await vi.advanceTimersByTimeAsync(1000);
    await handshake(factory.last);
    expect(waited).toMatchObject({ done: true, value: undefined });

    factory.last.drop();
    const gate = outcome(client.waitForConnection(5000));
    await vi.advanceTimersByTimeAsync(4999);
    expect(gate.done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(gate.error).toEqual(new Error("Server unreachable — still not connected after 5s"));

    const long = outcome(client.waitForConnection());
    await vi.advanceTimersByTimeAsync(10_000);
    expect(long.error).toEqual(new Error("Server unreachable — still not connected after 10s"));
  });
});
