// The save state of a row form as a pure reducer. One save runs at a time: a
// save asked for while a create is under way is dropped (it is the same row),
// or, when it is to update what the create makes (in a form that updates what
// it created, or a flag or choice that a record's row saves at once), queued
// like one asked for while an update runs, to run once that one ends, unless
// it failed. A queued save keeps what it was asked with: by its turn the user
// may be typing in another field, whose text is that field's to save when it
// is left. A form once closed saves nothing more.
//
// What follows a save's end is decided here too (`afterSave`): the queued
// save, or the close the save asked for, unless the form holds text typed
// since that the save did not carry: the user is working in the row, which
// stays open until they leave it again.

import { joinAsks, type FormValues, type SaveAsk } from "./formLogic";

export type SaveStatus = "idle" | "saving" | "saved" | "failed";

/** A save asked for while another ran; closes the form after when any of the asks did. */
export interface QueuedSave<V extends FormValues> {
  close: boolean;
  /** What it sends: the asks made meanwhile, joined (each one's changes, the latest values). */
  ask: SaveAsk<V>;
}

/** `V`: the form's values, which a queued save keeps. */
export interface SaveState<V extends FormValues> {
  status: SaveStatus;
  /** The save under way is the add row's create: asked for again meanwhile, it is dropped. */
  pendingCreate: boolean;
  /** The record was created: the form's row is the server's now, and any save it makes updates it. */
  created: boolean;
  queued: QueuedSave<V> | null;
  /** A save was tried: from now on a changed field is validated as it changes. */
  submitted: boolean;
  closed: boolean;
}

export type SaveEvent<V extends FormValues> =
  /**
   * A save asked for while one runs, with what it is to send;
   * `afterCreate`: it waits also for a create and updates the created record.
   */
  | { type: "request"; close: boolean; ask: SaveAsk<V>; afterCreate?: boolean }
  /** A save got past the closed and running checks and is tried. */
  | { type: "attempt" }
  /** A save starts; `create` for the add row. */
  | { type: "start"; create: boolean }
  | { type: "succeed"; created: boolean }
  | { type: "fail" }
  /** The queued save is taken up (or dropped) after the running one ended. */
  | { type: "dequeue" }
  | { type: "close" };

export const INITIAL_SAVE_STATE: SaveState<never> = {
  status: "idle",
  pendingCreate: false,
  created: false,
  queued: null,
  submitted: false,
  closed: false,
};

/** What a save asked for now does: nothing, waits for the running one, or runs. */
export function saveGate(state: SaveState<FormValues>): "dropped" | "queue" | "run" {
  if (state.closed) return "dropped";
  return state.status === "saving" ? "queue" : "run";
}

export function saveReducer<V extends FormValues>(state: SaveState<V>, event: SaveEvent<V>): SaveState<V> {
  switch (event.type) {
    case "request": {
      if (state.status !== "saving" || (state.pendingCreate && !event.afterCreate)) return state;
      const before = state.queued;
      const ask = before ? joinAsks(before.ask, event.ask) : event.ask;
      return { ...state, queued: { close: event.close || (before?.close ?? false), ask } };
    }
    case "attempt":
      return state.submitted ? state : { ...state, submitted: true };
    case "start":
      return { ...state, status: "saving", pendingCreate: event.create };
    case "succeed":
      return { ...state, status: "saved", pendingCreate: false, created: state.created || event.created };
    case "fail":
      return { ...state, status: "failed", pendingCreate: false };
    case "dequeue":
      return state.queued === null ? state : { ...state, queued: null };
    case "close":
      return state.closed ? state : { ...state, closed: true };
  }
}

/** How a save ended: whether it went through (or had nothing to send) and whether it was to close the form. */
export interface SaveEnd {
  ok: boolean;
  close: boolean;
  /** The form holds values the server has not got: text typed since the ask, in a field left or not. */
  unsent: boolean;
}

/** What the form does next: run the save that waited, close, or stay open as it is. */
export type AfterSave<V extends FormValues> =
  { next: "run"; close: boolean; ask: SaveAsk<V> } | { next: "close" } | { next: "stay" };

/**
 * What follows the end of a save. After a failure, nothing: the queued save
 * is dropped and the form stays open on the refusal. Otherwise the queued
 * save runs, closing after when either asked to close (a create's updates
 * close the add row after them). With none, the form closes as the save
 * asked unless it holds values not sent: the user came back into the row and
 * typed, or typed on in a field after the ask; the row stays open under their
 * hands, and their next leave saves it (and closes it when it leaves the row).
 */
export function afterSave<V extends FormValues>(state: SaveState<V>, end: SaveEnd): AfterSave<V> {
  if (!end.ok || state.closed) return { next: "stay" };
  if (state.queued) return { next: "run", close: end.close || state.queued.close, ask: state.queued.ask };
  return end.close && !end.unsent ? { next: "close" } : { next: "stay" };
}
