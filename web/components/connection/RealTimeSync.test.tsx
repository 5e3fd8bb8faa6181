import { render, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { CLIENT_ID } from "@/lib/clientId";
import { DATA_CHANGED, onWindowEvent, type DataChange } from "@/lib/events";
import { wsClient } from "@/lib/wsClient";
import { RealTimeSync } from "./RealTimeSync";

/** A `DATA_CHANGED` that the native side re-emits from its own server connection. */
function fromNative(payload: unknown) {
  window.__velk_ipc?.event(DATA_CHANGED, payload);
}

/** Waits until the native side has answered the registration of every request sent so far. */
const answered = () => waitFor(() => expect(pendingReplies).toBe(0));

let raised: DataChange[];
let stop: () => void;
let registrations: string[];
let refuseRegistrations: boolean;
let logged: { level: unknown; message: unknown }[];
let pendingReplies: number;

beforeEach(() => {
  raised = [];
  registrations = [];
  refuseRegistrations = false;
  logged = [];
  pendingReplies = 0;
  // A native side that accepts every event registration (or, when told to,
  // refuses them) and takes log lines.
  window.webkit = {
    messageHandlers: {
      velk: {
        postMessage: (m: { id: number; cmd: string; args: Record<string, unknown> }) => {
          const later = (ok: boolean, value: unknown) => {
            pendingReplies++;
            setTimeout(() => {
              pendingReplies--;
              window.__velk_ipc?.reply(m.id, ok, value);
            }, 0);
          };
          if (m.cmd === "log_message") {
            logged.push({ level: m.args.level, message: m.args.message });
            later(true, null);
            return;
          }
          registrations.push(`${m.cmd} ${String(m.args.event ?? "")}`);
          if (refuseRegistrations) later(false, "listener table full");
          else later(true, registrations.length);
        },
      },
    },
  };
  stop = onWindowEvent(DATA_CHANGED, (detail) => raised.push(detail));
  wsClient.setStatus({ connected: false, state: "disconnected" });
});

afterEach(() => {
  stop();
  delete window.webkit;
  wsClient.setStatus({ connected: false, state: "disconnected" });
});

describe("RealTimeSync", () => {
  it("passes on native changes of other page loads while the socket was not connected at mount", async () => {
    const view = render(<RealTimeSync />);
    await answered();
    expect(registrations).toContain("plugin:event|listen DATA_CHANGED");
    const other = { type: "BankPayment", action: "delete", id: "p1", client_id: "another-page" };
    const unmarked = { type: "BankPayment", action: "update", data: { id: "p2" } };
    fromNative(other);
    fromNative({ ...other, client_id: CLIENT_ID });
    fromNative(unmarked);
    expect(raised).toEqual([other, unmarked]);
    expect(view.container).toBeEmptyDOMElement();
  });

  it("keeps passing changes on after the socket connects later, until unmounted", async () => {
    const view = render(<RealTimeSync />);
    await answered();
    wsClient.setStatus({ connected: true, state: "connected" });
    view.rerender(<RealTimeSync />);
    fromNative({ type: "BankReceipt", action: "create", data: { id: "r" } });
    view.unmount();
    fromNative({ type: "BankReceipt", action: "create", data: { id: "s" } });
    expect(raised).toEqual([{ type: "BankReceipt", action: "create", data: { id: "r" } }]);
  });

  it("passes nothing on when unmounted before the native registration answered", async () => {
    const view = render(<RealTimeSync />);
    view.unmount();
    // Its answer comes after the unmount, and the registration is taken back.
    await waitFor(() => expect(registrations).toContain("plugin:event|unlisten DATA_CHANGED"));
    fromNative({ type: "BankPayment", action: "delete", id: "p1", client_id: "another-page" });
    expect(raised).toEqual([]);
  });

  it("logs a failed registration as an error and passes nothing on", async () => {
    refuseRegistrations = true;
    render(<RealTimeSync />);
    await waitFor(() =>
      expect(logged).toEqual([
        { level: "error", message: "[RealTimeSync] Failed to listen for native DATA_CHANGED: listener table full" },
      ]),
    );
    fromNative({ type: "BankPayment", action: "delete", id: "p1", client_id: "another-page" });
    expect(raised).toEqual([]);
  });

  it("does nothing when the socket is connected at mount", async () => {
    wsClient.setStatus({ connected: true, state: "connected" });
    render(<RealTimeSync />);
    await answered();
    expect(registrations).toEqual([]);
    wsClient.setStatus({ connected: false, state: "reconnecting" });
    fromNative({ type: "BankPayment", action: "delete", id: "p1" });
    expect(raised).toEqual([]);
  });
});
