import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { logger } from "@/lib/logger";
import type { PendingNotification, User } from "@/lib/types";
import { Notifier, PENDING_NOTIFICATIONS_LIMIT } from "./notifier";

const ADMIN: User = { id: "a", name: "Ada", role: "ADMIN", permissions: [] };
const PAYER: User = {
  id: "p",
  name: "Pat",
  role: "USER",
  permissions: [{ tableId: "bank-payments", allowedColumns: [], canDelete: false }],
};
const RECEIVER: User = {
  id: "r",
  name: "Rae",
  role: "USER",
  permissions: [{ tableId: "bank-receipts", allowedColumns: [], canDelete: false }],
};

describe("Notifier", () => {
  let shown: [string, string][];
  let toasts: [string, string][];
  let refreshes: number;
  let pending: PendingNotification[] | Error;
  let marked: string[][];
  let notifier: Notifier;

  beforeEach(() => {
    shown = [];
    toasts = [];
    refreshes = 0;
    pending = [];
    marked = [];
    notifier = new Notifier({
      sendOs: async (title, body) => {
        shown.push([title, body]);
      },
      toast: (text, description) => toasts.push([text, description]),
      refreshInbox: () => refreshes++,
      getPending: async (limit) => {
        expect(limit).toBe(PENDING_NOTIFICATIONS_LIMIT);
        if (pending instanceof Error) throw pending;
        return pending;
      },
      markRead: async (ids) => marked.push(ids),
    });
  });

  afterEach(() => vi.restoreAllMocks());

  describe("NOTIFICATION", () => {
    it("shows a key once with one toast, but refreshes the inbox every time", () => {
      notifier.onNotification({ title: "Cheque due", body: "PV-7", dedupKey: "due:p7" });
      notifier.onNotification({ title: "Cheque due", body: "PV-7", dedupKey: "due:p7" });
      expect(shown).toEqual([["Cheque due", "PV-7"]]);
      expect(toasts).toEqual([["PV-7", "Cheque due"]]);
      expect(refreshes).toBe(2);
    });

    it.each([
      ["an empty key", { title: "T", body: "B", dedupKey: "" }, 2],
      ["no key", { title: "T", body: "B" }, 2],
      ["a key that is not a text", { title: "T", body: "B", dedupKey: 5 }, 2],
    ])("never suppresses %s", (_name, payload, times) => {
      notifier.onNotification(payload);
      notifier.onNotification(payload);
      expect(shown).toHaveLength(times);
      expect(toasts).toHaveLength(times);
    });

    it.each([null, "text", {}, { title: "" }, { title: 5, body: "B" }, { body: "no title" }])(
      "ignores the payload %j",
      (payload) => {
        notifier.onNotification(payload);
        expect([shown, toasts, refreshes]).toEqual([[], [], 0]);
      },
    );

    it("shows a missing body as empty", () => {
      notifier.onNotification({ title: "Only a title" });
      expect(shown).toEqual([["Only a title", ""]]);
    });
  });

  describe("PAYMENT_ACTION_NEEDED", () => {
    const alerts = [
      { table: "BankPayment", alertType: "due", recordId: "p1", message: "Payment p1 is due" },
      { table: "BankReceipt", alertType: "bounced", recordId: "r1", message: "Receipt r1 bounced" },
      { table: "bank-receipts", alertType: "due", recordId: "r2", message: "Receipt r2 is due" },
    ];

    it.each<[string, User | null, string[]]>([
      ["nobody known yet", null, ["Payment p1 is due", "Receipt r1 bounced", "Receipt r2 is due"]],
      ["an administrator", ADMIN, ["Payment p1 is due", "Receipt r1 bounced", "Receipt r2 is due"]],
      ["a payments clerk", PAYER, ["Payment p1 is due"]],
      ["a receipts clerk", RECEIVER, ["Receipt r1 bounced", "Receipt r2 is due"]],
    ])("shows %s the alerts of their tables, without toasts", (_name, user, messages) => {
      notifier.user = user;
      notifier.onPaymentActionNeeded({ alerts });
      expect(shown).toEqual(messages.map((m) => ["Payment Action Needed", m]));
      expect(toasts).toEqual([]);
      expect(refreshes).toBe(0);
    });

    it("keys an alert by table, type and record", () => {
      notifier.onPaymentActionNeeded({ alerts: [alerts[0], alerts[0], { ...alerts[0], alertType: "late" }] });
      expect(shown).toHaveLength(2);
      expect(notifier.notifyOnce("x", "y", "payment_action:BankPayment:due:p1", true)).toBe(false);
    });

    it.each([{}, { alerts: null }, { alerts: "many" }, null])("does nothing for %j", (payload) => {
      notifier.onPaymentActionNeeded(payload);
      expect(shown).toEqual([]);
    });
  });

  describe("REMINDER_TRIGGERED", () => {
    it.each<[string, User | null, Record<string, unknown>, [string, string] | null]>([
      ["defaults", ADMIN, {}, ["Reminder", "A reminder condition has been triggered"]],
      ["its own texts", PAYER, { name: "Cheques", message: "3 due", tableId: "BankPayment" }, ["Cheques", "3 due"]],
      ["a table the user may not see", PAYER, { name: "Receipts", message: "1", tableId: "BankReceipt" }, null],
      ["a user not known yet", null, { name: "Receipts", message: "1", tableId: "BankReceipt" }, ["Receipts", "1"]],
      ["no table", PAYER, { name: "Backup", message: "overdue" }, ["Backup", "overdue"]],
    ])("with %s", (_name, user, payload, expected) => {
      notifier.user = user;
      notifier.onReminderTriggered(payload);
      notifier.onReminderTriggered(payload);
      expect(shown).toEqual(expected ? [expected] : []);
      expect(toasts).toEqual(expected ? [[expected[1], expected[0]]] : []);
    });
  });

  describe("catch-up", () => {
    const note = (id: string, dedupKey = ""): PendingNotification => ({ id, title: `T${id}`, body: `B${id}`, dedupKey });

    it("summarises three pending notifications in one and marks them read", async () => {
      pending = [note("1"), note("2"), note("3")];
      await notifier.catchUp(() => true);
      const summary = ["3 items need action", "B1 · B2 · and 1 more — open the notifications panel"];
      expect(shown).toEqual([summary]);
      expect(toasts).toEqual([[summary[1], summary[0]]]);
      expect(marked).toEqual([["1", "2", "3"]]);
      expect(refreshes).toBe(1);
    });

    it("shows one pending notification as it is", async () => {
      pending = [note("1")];
      await notifier.catchUp(() => true);
      expect(shown).toEqual([["T1", "B1"]]);
    });

    it("shows and marks only the notifications whose keys were not seen, and their keys become seen", async () => {
      notifier.onNotification({ title: "Live", body: "seen", dedupKey: "k1" });
      pending = [note("1", "k1"), note("2", "k2"), note("3"), note("4", "k2")];
      await notifier.catchUp(() => true);
      expect(shown.at(-1)).toEqual(["2 items need action", "B2 · B3 — open the notifications panel"]);
      expect(marked).toEqual([["2", "3"]]);
      notifier.onNotification({ title: "Again", body: "x", dedupKey: "k2" });
      expect(shown).toHaveLength(2);
    });

    it.each([
      ["nothing is pending", [] as PendingNotification[], () => true],
      ["the connection changed meanwhile", [note("1"), note("2", "k")], () => false],
    ])("shows and marks nothing when %s", async (_name, given, isCurrent) => {
      pending = given;
      await notifier.catchUp(isCurrent);
      expect([shown, toasts, marked]).toEqual([[], [], []]);
      // A catch-up that was dropped leaves its keys unseen.
      expect(notifier.notifyOnce("t", "b", "k", false)).toBe(true);
    });

    it("logs a failure and shows nothing", async () => {
      const warn = vi.spyOn(logger, "warn").mockImplementation(() => undefined);
      pending = new Error("Not signed in");
      await notifier.catchUp(() => true);
      expect(shown).toEqual([]);
      expect(warn).toHaveBeenCalledWith("[Notifications] Catch-up failed:", pending);
    });
  });
});
