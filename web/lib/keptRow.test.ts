import { beforeEach, describe, expect, it, vi } from "vitest";
import type { KeptRow } from "./keptRow";

type KeptRowModule = typeof import("./keptRow");
let kept: KeptRowModule;

beforeEach(async () => {
  vi.resetModules();
  kept = await import("./keptRow");
});

const ROW: KeptRow = { entityType: "BANK_PAYMENT", recordId: null, changes: { favoredTo: "Gulf Logistics", amount: 1250 } };

/** An open row form holding `row` (null: nothing unsaved); `released` counts its release. */
function openForm(row: KeptRow | null) {
  const form = { released: 0 };
  kept.registerUnsavedRow({ read: () => row, release: () => (form.released += 1) });
  return form;
}

describe("a row kept over a return to the sign-in page", () => {
  it.each([
    { who: "the same user signing in again is offered it", next: ["ada"], offered: true },
    { who: "another user signing in drops it", next: ["omar"], offered: false },
    { who: "another user, then the first one again: it stays dropped", next: ["omar", "ada"], offered: false },
    { who: "nobody signed in yet: nothing is offered", next: [], offered: false },
  ])("$who", ({ next, offered }) => {
    kept.noteSignedInUser("ada");
    const form = openForm(ROW);
    // The gate's check after the restart: nobody is signed in, so the window goes to the sign-in page.
    kept.noteSignedInUser(null);
    kept.keepUnsavedRowForSignIn();
    expect(form.released).toBe(1);
    for (const user of next) kept.noteSignedInUser(user);
    expect(kept.keptRowFor("BANK_PAYMENT")).toEqual(offered ? ROW : null);
    expect(kept.keptRowFor("BANK_RECEIPT")).toBeNull();
  });

  it.each([
    { what: "a form without unsaved values", user: "ada", row: { ...ROW, changes: {} } },
    { what: "a form when no signed-in user was ever seen", user: null, row: ROW },
  ])("keeps nothing of $what, and leaves the form as it is", ({ user, row }) => {
    if (user) kept.noteSignedInUser(user);
    const form = openForm(row);
    kept.keepUnsavedRowForSignIn();
    kept.noteSignedInUser("ada");
    expect(kept.keptRowFor("BANK_PAYMENT")).toBeNull();
    expect(form.released).toBe(0);
  });

  it("gives the kept values to the one row form of that record that opens next, once", () => {
    kept.noteSignedInUser("ada");
    openForm({ ...ROW, recordId: "p-1" });
    kept.keepUnsavedRowForSignIn();
    kept.noteSignedInUser("ada");
    const listener = vi.fn();
    kept.subscribeKeptRow(listener);
    expect(kept.restoreKeptRow()).toEqual({ ...ROW, recordId: "p-1" });
    expect(listener).toHaveBeenCalled();
    expect(kept.keptRowFor("BANK_PAYMENT")).toBeNull();
    expect(kept.restoredValuesFor("BANK_PAYMENT", null)).toBeNull();
    expect(kept.restoredValuesFor("BANK_RECEIPT", "p-1")).toBeNull();
    expect(kept.restoredValuesFor("BANK_PAYMENT", "p-1")).toEqual(ROW.changes);
    kept.settleRestoredValues();
    expect(kept.restoredValuesFor("BANK_PAYMENT", "p-1")).toBeNull();
  });

  it("forgets the values when they are discarded", () => {
    kept.noteSignedInUser("ada");
    openForm(ROW);
    kept.keepUnsavedRowForSignIn();
    kept.noteSignedInUser("ada");
    kept.dropKeptRow();
    expect(kept.keptRowFor("BANK_PAYMENT")).toBeNull();
    expect(kept.restoreKeptRow()).toBeNull();
  });
});
