import { describe, expect, it } from "vitest";
import { setup, established, onFakeClockWithEmptyStorage } from "@/tests/socketClient";

onFakeClockWithEmptyStorage();

describe("WSClient status and pushes", () => {
  it("starts disconnected and tells a new listener the current status at once", () => {
    const { statuses } = setup();
    expect(statuses).toEqual([{ connected: false, url: null, error: null, state: "disconnected" }]);
  });

  it("raises pushed events as window events and drops what is not for it", async () => {
    const { factory, raised, log } = await established();
    factory.last.receive({ event: "DATA_CHANGED", data: { type: "BankPayment", action: "delete", id: "p1" } });
    factory.last.receive({ event: "DATA_CHANGED" });
    factory.last.receive({ id: "not-pending", status: "success", result: 1 });
    factory.last.receive([1, 2]);
    factory.last.receive("{not json");
    factory.last.onmessage?.({ data: new ArrayBuffer(4) });
    expect(raised.slice(1).map((r) => [r.name, r.detail])).toEqual([
      ["DATA_CHANGED", { type: "BankPayment", action: "delete", id: "p1" }],
      ["DATA_CHANGED", null],
    ]);
    expect(log.texts("debug")).toContain("[WSClient] Received server event: DATA_CHANGED");
    expect(log.texts("warn").some((t) => t.startsWith("[WSClient] Failed to parse message: SyntaxError"))).toBe(true);
  });
});
