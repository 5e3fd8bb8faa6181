import { describe, expect, it } from "vitest";
import { recordingLogger, settle, socketFactory } from "@/tests/fakeSocket";
import { outcome, onFakeClockWithEmptyStorage } from "@/tests/socketClient";
import packageJson from "../../package.json";
import { WSClient } from "./client";

onFakeClockWithEmptyStorage();

describe("WSClient handshake identity", () => {
  it("takes the handshake's version and platform from the native side, or this page's own outside the app", async () => {
    const replies: Record<string, [boolean, unknown]> = {
      get_updater_info: [true, { version: "4.0.1", platform: "darwin", silentUpdate: false }],
    };
    window.webkit = {
      messageHandlers: {
        velk: {
          postMessage: (m: { id: number; cmd: string }) => {
            const [ok, value] = replies[m.cmd] ?? [true, null];
            queueMicrotask(() => window.__velk_ipc!.reply(m.id, ok, value));
          },
        },
      },
    };
    const authParams = async () => {
      const factory = socketFactory();
      const client = new WSClient({ createSocket: factory.create, logger: recordingLogger() });
      const connecting = outcome(client.connect("ws://h/ws"));
      factory.last.open();
      await settle();
      return { params: factory.last.sent[0]?.params, connecting };
    };
    try {
      expect((await authParams()).params).toEqual({ app_version: "4.0.1", platform: "darwin" });
      replies.get_updater_info = [false, "updater info unavailable"];
      const failed = await authParams();
      expect(failed.params).toBeUndefined();
      expect(failed.connecting.error).toBe("updater info unavailable");
    } finally {
      delete window.webkit;
    }
    expect((await authParams()).params).toEqual({ app_version: packageJson.version, platform: "darwin" });
  });
});
