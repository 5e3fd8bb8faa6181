import { describe, expect, it, vi } from "vitest";
import { recordingLogger, settle, socketFactory } from "@/tests/fakeSocket";
import { setup, handshake, established, onFakeClockWithEmptyStorage } from "@/tests/socketClient";
import { WSClient } from "./client";
import { SESSION_STORAGE_KEY } from "./storedSession";

onFakeClockWithEmptyStorage();

describe("WSClient session storage", () => {
  it("stores the token with the URL it belongs to and removes it on sign-out", async () => {
    const { client } = await established("ws://a/ws");
    client.setSessionToken("t1");
    expect(JSON.parse(localStorage.getItem(SESSION_STORAGE_KEY)!)).toEqual({ token: "t1", url: "ws://a/ws" });
    expect(client.currentSessionToken).toBe("t1");
    client.setSessionToken(null);
    expect(localStorage.getItem(SESSION_STORAGE_KEY)).toBeNull();
    expect(client.currentSessionToken).toBeNull();
  });

  it("remembers a token given before any URL without storing it", () => {
    const { client } = setup();
    client.setSessionToken("t");
    expect(client.currentSessionToken).toBe("t");
    expect(localStorage.getItem(SESSION_STORAGE_KEY)).toBeNull();
  });

  it("offers the token again on reconnection", async () => {
    const { client, factory } = await established("ws://a/ws");
    client.setSessionToken("t1");
    factory.last.drop();
    await vi.advanceTimersByTimeAsync(1000);
    factory.last.open();
    await settle();
    expect(factory.last.request("auth").params.session_token).toBe("t1");
  });

  it("treats unreadable stored values as absent", () => {
    for (const stored of ["not json", '{"token":5,"url":"ws://a/ws"}', '{"token":"t"}', "null", '["t","ws://a/ws"]']) {
      localStorage.setItem(SESSION_STORAGE_KEY, stored);
      const { client } = setup();
      client.adoptStoredSession("ws://a/ws");
      expect(client.currentSessionToken, stored).toBeNull();
    }
  });

  it("goes on when local storage fails", async () => {
    const broken = {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("denied");
      },
      removeItem: () => {
        throw new Error("denied");
      },
    } as unknown as Storage;
    const factory = socketFactory();
    const client = new WSClient({
      createSocket: factory.create,
      logger: recordingLogger(),
      storage: () => broken,
      updaterIdentity: async () => ({ app_version: "1", platform: "darwin" }),
    });
    const connecting = client.connect("ws://a/ws");
    await handshake(factory.last);
    await connecting;
    expect(() => client.setSessionToken("t")).not.toThrow();
    expect(() => client.setSessionToken(null)).not.toThrow();
  });
});
