import { describe, expect, it } from "vitest";
import { INITIAL_SAVE_STATE, saveGate, saveReducer, type SaveEvent, type SaveState } from "./saveState";

const idle = INITIAL_SAVE_STATE;
const updating: SaveState = { ...idle, status: "saving", submitted: true };
const creating: SaveState = { ...updating, pendingCreate: true };
const created: SaveState = { ...idle, status: "saved", created: true, submitted: true };
const closed: SaveState = { ...idle, closed: true };

describe("save gate", () => {
  it.each<[string, SaveState, ReturnType<typeof saveGate>]>([
    ["an idle form runs the save", idle, "run"],
    ["a form whose last save failed runs it again", { ...idle, status: "failed" }, "run"],
    ["a form whose last update went through runs the next", { ...idle, status: "saved" }, "run"],
    ["an update under way queues the save", updating, "queue"],
    ["a create under way takes the ask as queued (the reducer drops it)", creating, "queue"],
    ["a created row saves nothing more", created, "dropped"],
    ["a closed form saves nothing more", closed, "dropped"],
    ["a closed form drops also while a save runs", { ...updating, closed: true }, "dropped"],
  ])("%s", (_name, state, gate) => {
    expect(saveGate(state)).toBe(gate);
  });

  it.each<[string, SaveState, ReturnType<typeof saveGate>]>([
    ["a created row runs its next save as an update", created, "run"],
    ["a create under way queues the save", creating, "queue"],
    ["a closed form still drops", { ...created, closed: true }, "dropped"],
  ])("in a form that updates what it created, %s", (_name, state, gate) => {
    expect(saveGate(state, true)).toBe(gate);
  });
});

describe("save reducer", () => {
  it.each<[string, SaveState, SaveEvent, SaveState]>([
    [
      "an ask while an update runs is queued",
      updating,
      { type: "request", close: false },
      { ...updating, queued: { close: false } },
    ],
    [
      "a queued save closes after when any ask did",
      { ...updating, queued: { close: true } },
      { type: "request", close: false },
      { ...updating, queued: { close: true } },
    ],
    [
      "a later ask to close turns the queued save into one that closes",
      { ...updating, queued: { close: false } },
      { type: "request", close: true },
      { ...updating, queued: { close: true } },
    ],
    ["an ask while the add row's create runs is dropped", creating, { type: "request", close: true }, creating],
    [
      "an ask while the add row's create runs waits for it when the form updates what it created",
      creating,
      { type: "request", close: false, afterCreate: true },
      { ...creating, queued: { close: false } },
    ],
    ["an ask while nothing runs queues nothing", idle, { type: "request", close: true }, idle],
    ["a tried save marks the form submitted", idle, { type: "attempt" }, { ...idle, submitted: true }],
    ["an update starts", { ...idle, submitted: true }, { type: "start", create: false }, updating],
    ["the add row's create starts", { ...idle, submitted: true }, { type: "start", create: true }, creating],
    ["an update goes through", updating, { type: "succeed", created: false }, { ...updating, status: "saved" }],
    ["a create goes through", creating, { type: "succeed", created: true }, { ...updating, status: "saved", created: true }],
    [
      "a failure keeps the queued save for the form to drop",
      { ...updating, queued: { close: true } },
      { type: "fail" },
      { ...updating, status: "failed", queued: { close: true } },
    ],
    ["a failed create leaves the row uncreated", creating, { type: "fail" }, { ...updating, status: "failed" }],
    [
      "the queued save is taken up",
      { ...updating, status: "saved", queued: { close: false } },
      { type: "dequeue" },
      { ...updating, status: "saved" },
    ],
    ["closing closes", updating, { type: "close" }, { ...updating, closed: true }],
  ])("%s", (_name, state, event, next) => {
    expect(saveReducer(state, event)).toEqual(next);
  });

  it("keeps the same state where an event changes nothing", () => {
    expect(saveReducer(idle, { type: "dequeue" })).toBe(idle);
    expect(saveReducer(closed, { type: "close" })).toBe(closed);
    expect(saveReducer(updating, { type: "attempt" })).toBe(updating);
  });
});
