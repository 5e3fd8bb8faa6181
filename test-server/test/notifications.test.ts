import { describe, expect, it } from "vitest";
import { ErrorCode } from "../src/protocol.ts";
import type { TestClient } from "../src/client.ts";
import type { TestUser } from "../src/server.ts";
import { ADMIN, FakeClock, errorOf, http, useServer } from "./helpers.ts";

const PAYMENTS_CLERK: TestUser = {
  name: "Payer",
  pin: "1111",
  permissions: [{ tableId: "bank-payments", allowedColumns: [], canDelete: false }],
};
const RECEIPTS_CLERK: TestUser = {
  name: "Receiver",
  pin: "2222",
  permissions: [{ tableId: "bank-receipts", allowedColumns: [], canDelete: false }],
};

/** Waits until each client's socket has delivered everything the server sent it before now. */
const drained = (...clients: TestClient[]) => Promise.all(clients.map((client) => client.drained()));

describe("action items", () => {
  const clock = new FakeClock();
  const ctx = useServer(() => ({ clock: clock.now, testHooks: true }));

  it.each([
    // [payload, who sees it]
    [{ table: "BankPayment", recordId: "p1" }, ["Ada", "Payer"]],
    [{ tableId: "bank-receipts", recordId: "r1" }, ["Ada", "Receiver"]],
    [{ table: "BankDailyDeposit" }, ["Ada"]],
    [{}, ["Ada", "Payer", "Receiver"]],
  ])("lists an item with payload %j to %j only, and tells only them", async (payload, seers) => {
    const clients = {
      Ada: await ctx.signIn(ADMIN),
      Payer: await ctx.signIn(PAYMENTS_CLERK),
      Receiver: await ctx.signIn(RECEIPTS_CLERK),
    };
    const stranger = await ctx.connect();
    const raised = ctx.server().hooks.raiseActionItem({ kind: "PAYMENT_ACTION_NEEDED", title: "Cheque due", payload });
    expect(JSON.parse(raised.payload)).toEqual(payload);
    await drained(...Object.values(clients), stranger);
    for (const [name, client] of Object.entries(clients)) {
      const listed = await client.call("get_action_items", { limit: 50 });
      const sees = seers.includes(name);
      expect(
        listed.map((i: { id: string }) => i.id),
        name,
      ).toEqual(sees ? [raised.id] : []);
      expect(
        client.events.some((e) => e.event === "ACTION_ITEMS_CHANGED"),
        name,
      ).toBe(sees);
    }
    expect(stranger.events).toEqual([]);
  });

  it("lists newest first within the limit and refuses a limit below one", async () => {
    const admin = await ctx.signIn(ADMIN);
    for (const title of ["first", "second", "third"]) {
      ctx.server().hooks.raiseActionItem({ kind: "REMINDER_TRIGGERED", title, body: `${title} body` });
      clock.advance(1000);
    }
    const listed = await admin.call("get_action_items", { limit: 2 });
    expect(listed.map((i: { title: string }) => i.title)).toEqual(["third", "second"]);
    expect(listed[0]).toMatchObject({ kind: "REMINDER_TRIGGERED", body: "third body", payload: "{}" });
    expect(listed[0].createdAt).toBe(new Date(clock.ms - 1000).toISOString());
    expect((await admin.call("get_action_items")).length).toBe(3);
    expect((await errorOf(admin.call("get_action_items", { limit: 0 }))).code).toBe(ErrorCode.INVALID_PARAMS);
  });

  it("raises a keyed item once a day and brings it back the next day", async () => {
    const admin = await ctx.signIn(ADMIN);
    const hooks = ctx.server().hooks;
    const first = hooks.raiseActionItem({ kind: "REMINDER_TRIGGERED", title: "Due", key: "rule-1" });
    expect(hooks.raiseActionItem({ kind: "REMINDER_TRIGGERED", title: "Due", key: "rule-1" }).id).toBe(first.id);
    expect(await admin.call("get_action_items")).toHaveLength(1);

    await admin.call("clear_action_items", { ids: [first.id] });
    expect(hooks.raiseActionItem({ kind: "REMINDER_TRIGGERED", title: "Due", key: "rule-1" }).id).toBe(first.id);
    expect(await admin.call("get_action_items")).toEqual([]);

    clock.advance(24 * 3600_000);
    const next = hooks.raiseActionItem({ kind: "REMINDER_TRIGGERED", title: "Due", key: "rule-1" });
    expect(next.id).not.toBe(first.id);
    expect((await admin.call("get_action_items")).map((i: { id: string }) => i.id)).toEqual([next.id]);
  });

  it("lists an item raised for chosen users to them only, and to those a later raise of its key adds", async () => {
    const ada = await ctx.signIn(ADMIN);
    const payer = await ctx.signIn(PAYMENTS_CLERK);
    const receiver = await ctx.signIn(RECEIPTS_CLERK);
    const idOf = (name: string) => ctx.server().store.data.users.find((user) => user.name === name)!.id;
    const hooks = ctx.server().hooks;
    const titles = async (client: typeof ada) => (await client.call("get_action_items")).map((i: { title: string }) => i.title);
    const told = (client: typeof ada) => client.events.filter((e) => e.event === "ACTION_ITEMS_CHANGED").length;

    const raised = hooks.raiseActionItem({
      kind: "REMINDER_TRIGGERED",
      title: "Due",
      key: "rule-1",
      audience: [idOf("Payer")],
    });
    expect([await titles(ada), await titles(payer), await titles(receiver)]).toEqual([[], ["Due"], []]);
    expect([told(ada), told(payer), told(receiver)]).toEqual([0, 1, 0]);
    // A user the payments table is hidden from is not reached even when chosen.
    hooks.raiseActionItem({
      kind: "OTHER",
      title: "Payments only",
      payload: { table: "BankPayment" },
      audience: [idOf("Receiver")],
    });
    expect(await titles(receiver)).toEqual([]);

    const again = hooks.raiseActionItem({
      kind: "REMINDER_TRIGGERED",
      title: "Due",
      key: "rule-1",
      audience: [idOf("Receiver")],
    });
    expect(again.id).toBe(raised.id);
    expect([await titles(ada), await titles(payer), await titles(receiver)]).toEqual([[], ["Due"], ["Due"]]);
    expect([told(ada), told(payer), told(receiver)]).toEqual([0, 1, 1]);
  });

  it("raises an item for chosen users through the test control as the hook does", async () => {
    const ada = await ctx.signIn(ADMIN);
    const payer = await ctx.signIn(PAYMENTS_CLERK);
    const receiver = await ctx.signIn(RECEIPTS_CLERK);
    const idOf = (name: string) => ctx.server().store.data.users.find((user) => user.name === name)!.id;
    const post = (body: unknown) =>
      http(ctx.server().url, "POST", "/__test/action-item", {
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(body),
      });

    expect((await post({ kind: "REMINDER_TRIGGERED", title: "For the payer", audience: [idOf("Payer")] })).status).toBe(204);
    await drained(ada, payer, receiver);
    const seen = await Promise.all(
      [ada, payer, receiver].map(async (client) => ({
        titles: (await client.call("get_action_items")).map((i: { title: string }) => i.title),
        told: client.events.some((e) => e.event === "ACTION_ITEMS_CHANGED"),
      })),
    );
    expect(seen).toEqual([
      { titles: [], told: false },
      { titles: ["For the payer"], told: true },
      { titles: [], told: false },
    ]);
  });

  it("clears items for the user who marked them done only, telling that user's other windows", async () => {
    const admin = await ctx.signIn(ADMIN);
    const adminElsewhere = await ctx.signIn(ADMIN);
    const payer = await ctx.signIn(PAYMENTS_CLERK);
    const hooks = ctx.server().hooks;
    const a = hooks.raiseActionItem({ kind: "PAYMENT_ACTION_NEEDED", title: "A", payload: { table: "BankPayment" } });
    const b = hooks.raiseActionItem({ kind: "PAYMENT_ACTION_NEEDED", title: "B", payload: { table: "BankReceipt" } });
    await drained(admin, adminElsewhere, payer);
    const before = (client: typeof admin) => client.events.length;
    const counts = [before(admin), before(adminElsewhere), before(payer)];

    // The payments clerk cannot clear the receipt item for anyone, nor an unknown id.
    await payer.call("clear_action_items", { ids: [b.id, "nope"] });
    expect((await admin.call("get_action_items")).map((i: { id: string }) => i.id)).toEqual([b.id, a.id]);

    await admin.call("clear_action_items", { ids: [a.id, b.id] });
    await drained(admin, adminElsewhere, payer);
    expect(await adminElsewhere.call("get_action_items")).toEqual([]);
    expect((await payer.call("get_action_items")).map((i: { id: string }) => i.id)).toEqual([a.id]);
    expect([before(admin), before(adminElsewhere), before(payer)]).toEqual([counts[0] + 1, counts[1] + 1, counts[2]]);

    expect((await errorOf(admin.call("clear_action_items", { ids: "a" }))).code).toBe(ErrorCode.INVALID_PARAMS);
    expect((await errorOf((await ctx.connect()).call("get_action_items"))).code).toBe(ErrorCode.NOT_SIGNED_IN);
  });

  it("adds items and notifications through the test controls, refusing malformed ones", async () => {
    const admin = await ctx.signIn(ADMIN);
    const base = ctx.server().url;
    const post = (path: string, body: unknown) =>
      http(base, "POST", path, { headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) });

    expect(
      (await post("/__test/action-item", { title: "Open me", payload: { table: "BankPayment", recordId: "p9" } })).status,
    ).toBe(204);
    expect(await admin.call("get_action_items")).toMatchObject([
      { kind: "PAYMENT_ACTION_NEEDED", title: "Open me", payload: '{"table":"BankPayment","recordId":"p9"}' },
    ]);
    expect((await post("/__test/notification", { title: "Hello", body: "there", dedupKey: "k" })).status).toBe(204);
    await admin.waitForEvent("NOTIFICATION", (d) => d.title === "Hello");
    expect(
      (
        await post("/__test/payment-alert", {
          alerts: [{ table: "BankPayment", alertType: "due", recordId: "p1", message: "m" }],
        })
      ).status,
    ).toBe(204);
    await admin.waitForEvent("PAYMENT_ACTION_NEEDED");

    for (const [path, body] of [
      ["/__test/action-item", { title: "" }],
      ["/__test/action-item", { title: "x", payload: "[]" }],
      ["/__test/action-item", { title: "x", audience: "u1" }],
      ["/__test/action-item", { title: "x", audience: [7] }],
      ["/__test/notification", { body: "no title" }],
      ["/__test/notification", { title: "x", dedupKey: 5 }],
      ["/__test/payment-alert", { alerts: [{ table: "BankPayment" }] }],
    ] as const) {
      expect((await post(path, body)).status, JSON.stringify(body)).toBe(400);
    }
  });
});

describe("notifications", () => {
  const ctx = useServer({ testHooks: true });

  it("pushes a notification to the users who may see it and keeps it pending until read", async () => {
    const admin = await ctx.signIn(ADMIN);
    const payer = await ctx.signIn(PAYMENTS_CLERK);
    const receiver = await ctx.signIn(RECEIPTS_CLERK);
    const hooks = ctx.server().hooks;
    hooks.sendNotification({ title: "Receipt bounced", body: "R-1", dedupKey: "bounce:r1", table: "BankReceipt" });
    hooks.sendNotification({ title: "Server restarts", body: "at noon" });
    await drained(admin, payer, receiver);

    const pushed = (client: typeof admin) => client.events.filter((e) => e.event === "NOTIFICATION").map((e) => e.data);
    expect(pushed(receiver)).toEqual([
      { title: "Receipt bounced", body: "R-1", dedupKey: "bounce:r1" },
      { title: "Server restarts", body: "at noon", dedupKey: "" },
    ]);
    expect(pushed(payer)).toEqual([{ title: "Server restarts", body: "at noon", dedupKey: "" }]);
    expect(pushed(admin)).toHaveLength(2);

    const pending = await receiver.call("get_pending_notifications", { limit: 50 });
    expect(pending.map((n: { title: string }) => n.title)).toEqual(["Receipt bounced", "Server restarts"]);
    expect((await payer.call("get_pending_notifications")).map((n: { title: string }) => n.title)).toEqual(["Server restarts"]);

    await receiver.call("mark_notifications_read", { ids: [pending[0].id] });
    expect((await receiver.call("get_pending_notifications")).map((n: { title: string }) => n.title)).toEqual([
      "Server restarts",
    ]);
    // Reading is per user.
    expect(await admin.call("get_pending_notifications")).toHaveLength(2);
  });

  it("sends each user only the payment alerts of tables that user may see", async () => {
    const admin = await ctx.signIn(ADMIN);
    const payer = await ctx.signIn(PAYMENTS_CLERK);
    const receiver = await ctx.signIn(RECEIPTS_CLERK);
    const alerts = [
      { table: "BankPayment", alertType: "cheque_due", recordId: "p1", message: "Cheque due" },
      { table: "bank-receipts", alertType: "bounced", recordId: "r1", message: "Bounced" },
    ];
    ctx.server().hooks.alertPaymentActions([alerts[0]]);
    ctx.server().hooks.alertPaymentActions(alerts);
    await drained(admin, payer, receiver);
    const received = (client: typeof admin) =>
      client.events.filter((e) => e.event === "PAYMENT_ACTION_NEEDED").map((e) => e.data);
    expect(received(admin)).toEqual([{ alerts: [alerts[0]] }, { alerts }]);
    expect(received(payer)).toEqual([{ alerts: [alerts[0]] }, { alerts: [alerts[0]] }]);
    expect(received(receiver)).toEqual([{ alerts: [alerts[1]] }]);
  });
});
