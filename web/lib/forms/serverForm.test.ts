import { describe, expect, it } from "vitest";
import { UNREAD, afterSave, changedKeys, followServer, writtenOver, type ServerFormState } from "./serverForm";

interface Rule {
  name: string;
  time: string;
  active: boolean;
  days: string[];
}

const STORED: Rule = { name: "Daily check", time: "09:00", active: true, days: ["MON"] };
const opened: ServerFormState<Rule> = { values: STORED, base: STORED };
const typed = (values: Partial<Rule>): ServerFormState<Rule> => ({ values: { ...STORED, ...values }, base: STORED });

describe("a form following the server", () => {
  it.each<[string, ServerFormState<Rule>, Rule | null, ServerFormState<Rule>]>([
    ["the first read fills the form", UNREAD, STORED, opened],
    [
      "an untouched field takes another user's value",
      typed({ name: "Mine" }),
      { ...STORED, time: "11:30", active: false },
      { values: { ...STORED, name: "Mine", time: "11:30", active: false }, base: { ...STORED, time: "11:30", active: false } },
    ],
    [
      "a field typed here keeps the typing over another user's value",
      typed({ name: "Mine" }),
      { ...STORED, name: "Changed by two" },
      { values: { ...STORED, name: "Mine" }, base: { ...STORED, name: "Changed by two" } },
    ],
    [
      "a list is one field, compared by content",
      typed({ days: ["MON", "TUE"] }),
      { ...STORED, days: ["FRI"] },
      { values: { ...STORED, days: ["MON", "TUE"] }, base: { ...STORED, days: ["FRI"] } },
    ],
    [
      "a field set back to the stored value follows again",
      typed({ name: "Daily check" }),
      { ...STORED, name: "Changed by two" },
      { values: { ...STORED, name: "Changed by two" }, base: { ...STORED, name: "Changed by two" } },
    ],
    ["a read emptied (the session ended) takes the typing with it", typed({ name: "Mine" }), null, UNREAD],
  ])("%s", (_case, state, server, expected) => {
    expect(followServer(state, server)).toEqual(expected);
  });

  it("counts as changed only what differs from the copy it last matched", () => {
    expect(changedKeys(opened)).toEqual([]);
    expect(changedKeys(UNREAD)).toEqual([]);
    expect(changedKeys(typed({ name: "Mine", days: ["TUE"] }))).toEqual(["name", "days"]);
    // Another user's change of a field left alone is followed, not counted as this form's change.
    expect(changedKeys(followServer(typed({ name: "Mine" }), { ...STORED, time: "11:30" }))).toEqual(["name"]);
  });
});

describe("a save", () => {
  it("writes the fields changed here over the server's copy as it is when the save runs", () => {
    const now = { ...STORED, time: "11:30", active: false };
    expect(writtenOver({ ...STORED, name: "Renamed" }, STORED, now)).toEqual({ ...now, name: "Renamed" });
  });

  it.each<[string, Rule, Partial<Rule>]>([
    ["nothing typed since the ask: the form shows what was stored", { ...STORED, name: "Renamed" }, {}],
    ["a field typed since the ask stays, unsaved", { ...STORED, name: "Renamed", time: "10:15" }, { time: "10:15" }],
    [
      "a field of the save typed on since the ask stays as typed",
      { ...STORED, name: "Renamed again" },
      { name: "Renamed again" },
    ],
  ])("%s", (_case, valuesNow, stillChanged) => {
    const asked = { ...STORED, name: "Renamed" };
    const stored = { ...asked, active: false };
    const after = afterSave({ values: valuesNow, base: STORED }, asked, stored);
    expect(after.base).toEqual(stored);
    expect(after.values).toEqual({ ...stored, ...stillChanged });
    expect(changedKeys(after)).toEqual(Object.keys(stillChanged));
  });

  it.each<[string, Partial<Rule>]>([
    // The form followed another user's time while the save ran: that time is the server's, not a change made here.
    ["a field left alone and followed while the save ran keeps the server's copy", { time: "11:30" }],
    ["a field changed here and followed meanwhile as it was typed counts as saved", { name: "Renamed" }],
  ])("%s", (_case, followed) => {
    const asked = { ...STORED, name: "Renamed" };
    const stored = { ...asked, active: false };
    // The server's copy the form followed while the save ran.
    const moved = { ...STORED, ...followed };
    const after = afterSave({ values: { ...asked, ...followed }, base: moved }, asked, stored, STORED);
    expect(after.values).toEqual({ ...stored, ...followed });
    expect(after.base).toEqual({ ...stored, ...followed });
    expect(changedKeys(after)).toEqual([]);
  });

  it("ending after the session ended brings nothing back", () => {
    expect(afterSave(UNREAD, STORED, STORED)).toBe(UNREAD);
  });
});
