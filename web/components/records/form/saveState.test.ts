import { describe, expect, it } from "vitest";
import { saveAsk, type SaveAsk } from "./formLogic";
import {
  INITIAL_SAVE_STATE,
  afterSave,
  saveGate,
  saveReducer,
  type AfterSave,
  type SaveEnd,
  type SaveEvent,
  type SaveState,
} from "./saveState";

/** The form's values at each ask: the ref left first, the cheque left after it; the amount is being typed. */
type Values = { ref: string; chequeNo: string; amount: string };
type State = SaveState<Values>;

const idle: State = INITIAL_SAVE_STATE;
const updating: State = { ...idle, status: "saving", submitted: true };
const creating: State = { ...updating, pendingCreate: true };
const created: State = { ...idle, status: "saved", created: true, submitted: true };
const closed: State = { ...idle, closed: true };

const stored: Values = { ref: "INV", chequeNo: "000077", amount: "2500" };
const refLeft = saveAsk<Values>({ ...stored, ref: "INV-9" }, stored);
const chequeLeft = saveAsk<Values>({ ...refLeft.values, chequeNo: "000078" }, stored);
/** The ref set back to the stored one after its ask, and the cheque left. */
const refSetBack = saveAsk<Values>({ ...stored, chequeNo: "000078" }, stored);
const ask = (close: boolean, asked: SaveAsk<Values>): SaveEvent<Values> => ({ type: "request", close, ask: asked });

describe("save gate", () => {
  it.each<[string, State, ReturnType<typeof saveGate>]>([
    ["an idle form runs the save", idle, "run"],
    ["a form whose last save failed runs it again", { ...idle, status: "failed" }, "run"],
    ["a form whose last update went through runs the next", { ...idle, status: "saved" }, "run"],
    ["an update under way queues the save", updating, "queue"],
    [
      "a create under way takes the ask as queued (the reducer drops it unless the form updates what it creates)",
      creating,
      "queue",
    ],
    ["a created row kept open runs its next save (an update of its record)", created, "run"],
    ["a closed form saves nothing more", closed, "dropped"],
    ["a closed form drops also while a save runs", { ...updating, closed: true }, "dropped"],
    ["a closed created row drops", { ...created, closed: true }, "dropped"],
  ])("%s", (_name, state, gate) => {
    expect(saveGate(state)).toBe(gate);
  });
});

describe("save reducer", () => {
  it.each<[string, State, SaveEvent<Values>, State]>([
    [
      "an ask while an update runs is queued with what it was asked with",
      updating,
      ask(false, refLeft),
      { ...updating, queued: { close: false, ask: refLeft } },
    ],
    [
      "a later ask joins the earlier: its values, the keys of both; the close asked before stays",
      { ...updating, queued: { close: true, ask: refLeft } },
      ask(false, chequeLeft),
      { ...updating, queued: { close: true, ask: { values: chequeLeft.values, keys: ["ref", "chequeNo"] } } },
    ],
    [
      "a key the later ask no longer changes is sent as the later has it (set back by the user)",
      { ...updating, queued: { close: false, ask: refLeft } },
      ask(false, refSetBack),
      { ...updating, queued: { close: false, ask: { values: refSetBack.values, keys: ["ref", "chequeNo"] } } },
    ],
    [
      "a later ask to close turns the queued save into one that closes",
      { ...updating, queued: { close: false, ask: refLeft } },
      ask(true, chequeLeft),
      { ...updating, queued: { close: true, ask: { values: chequeLeft.values, keys: ["ref", "chequeNo"] } } },
    ],
    ["an ask while the add row's create runs is dropped", creating, ask(true, refLeft), creating],
    [
      "an ask while the add row's create runs waits for it, with what it asked, when the form updates what it created",
      creating,
      { type: "request", close: false, ask: refLeft, afterCreate: true },
      { ...creating, queued: { close: false, ask: refLeft } },
    ],
    ["an ask while nothing runs queues nothing", idle, ask(true, refLeft), idle],
    ["a tried save marks the form submitted", idle, { type: "attempt" }, { ...idle, submitted: true }],
    ["an update starts", { ...idle, submitted: true }, { type: "start", create: false }, updating],
    ["the add row's create starts", { ...idle, submitted: true }, { type: "start", create: true }, creating],
    ["an update goes through", updating, { type: "succeed", created: false }, { ...updating, status: "saved" }],
    ["a create goes through", creating, { type: "succeed", created: true }, { ...updating, status: "saved", created: true }],
    [
      "a failure keeps the queued save for the form to drop",
      { ...updating, queued: { close: true, ask: refLeft } },
      { type: "fail" },
      { ...updating, status: "failed", queued: { close: true, ask: refLeft } },
    ],
    ["a failed create leaves the row uncreated", creating, { type: "fail" }, { ...updating, status: "failed" }],
    [
      "the queued save is taken up",
      { ...updating, status: "saved", queued: { close: false, ask: refLeft } },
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

describe("what follows the end of a save", () => {
  const saved: State = { ...updating, status: "saved" };
  const waiting = (close: boolean): State => ({ ...saved, queued: { close, ask: chequeLeft } });
  const end = (close: boolean, unsent = false, ok = true): SaveEnd => ({ ok, close, unsent });

  it.each<[string, State, SaveEnd, AfterSave<Values>]>([
    ["a save that closes, with nothing typed since: the row closes", saved, end(true), { next: "close" }],
    [
      "a save that closes, the user having typed since (back in the row, or on in a field): the row stays open",
      saved,
      end(true, true),
      { next: "stay" },
    ],
    ["a save that does not close: the row stays open", saved, end(false), { next: "stay" }],
    ["a created row that closes, with nothing typed since, closes", { ...saved, created: true }, end(true), { next: "close" }],
    ["a created row the user typed on in stays open", { ...saved, created: true }, end(true, true), { next: "stay" }],
    ["a failed save: the row stays, the queued save is dropped", waiting(true), end(false, false, false), { next: "stay" }],
    ["a closed form does nothing more", { ...waiting(true), closed: true }, end(true), { next: "stay" }],
    [
      "the queued save runs next, as it asked",
      waiting(false),
      end(false, true),
      { next: "run", close: false, ask: chequeLeft },
    ],
    [
      "the queued save runs next and closes after when it asked to",
      waiting(true),
      end(false),
      { next: "run", close: true, ask: chequeLeft },
    ],
    [
      "the queued save runs next and closes after when the ended one asked to (a create's updates, then the add row closes)",
      waiting(false),
      end(true),
      { next: "run", close: true, ask: chequeLeft },
    ],
    [
      "the queued save runs also when the ended save would have closed with text typed since",
      waiting(false),
      end(true, true),
      { next: "run", close: true, ask: chequeLeft },
    ],
  ])("%s", (_name, state, ended, after) => {
    expect(afterSave(state, ended)).toEqual(after);
  });
});
