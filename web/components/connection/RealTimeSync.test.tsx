import { render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { listen } from "@/lib/bridge";
import { CLIENT_ID } from "@/lib/clientId";
import { DATA_CHANGED, onWindowEvent, type DataChange } from "@/lib/events";
import { wsClient } from "@/lib/wsClient";
import { RealTimeSync } from "./RealTimeSync";

/** A `DATA_CHANGED` that the native side re-emits from its own server connection. */
function fromNative(payload: unknown) {
  window.__velk_ipc?.event(DATA_CHANGED, payload);
}

let raised: DataChange[];
let keepReceiver: () => void;
let stop: () => void;

beforeEach(() => {
  raised = [];
  // Installs the native event receiver even when no other listener exists yet.
  keepReceiver = listen("TEST_RECEIVER", () => undefined);
  stop = onWindowEvent(DATA_CHANGED, (detail) => raised.push(detail));
  wsClient.setStatus({ connected: false, state: "disconnected" });
});

afterEach(() => {
  stop();
  keepReceiver();
  wsClient.setStatus({ connected: false, state: "disconnected" });
});

describe("RealTimeSync", () => {
  it("passes on native changes of other page loads while the socket was not connected at mount", () => {
    const view = render(<RealTimeSync />);
    const other = { type: "BankPayment", action: "delete", id: "p1", client_id: "another-page" };
    const unmarked = { type: "BankPayment", action: "update", data: { id: "p2" } };
    fromNative(other);
    fromNative({ ...other, client_id: CLIENT_ID });
    fromNative(unmarked);
    expect(raised).toEqual([other, unmarked]);
    expect(view.container).toBeEmptyDOMElement();
  });

  it("keeps passing changes on after the socket connects later, until unmounted", () => {
    const view = render(<RealTimeSync />);
    wsClient.setStatus({ connected: true, state: "connected" });
    view.rerender(<RealTimeSync />);
    fromNative({ type: "BankReceipt", action: "create", data: { id: "r" } });
    view.unmount();
    fromNative({ type: "BankReceipt", action: "create", data: { id: "s" } });
    expect(raised).toEqual([{ type: "BankReceipt", action: "create", data: { id: "r" } }]);
  });

  it("does nothing when the socket is connected at mount", () => {
    wsClient.setStatus({ connected: true, state: "connected" });
    render(<RealTimeSync />);
    wsClient.setStatus({ connected: false, state: "reconnecting" });
    fromNative({ type: "BankPayment", action: "delete", id: "p1" });
    expect(raised).toEqual([]);
  });
});
