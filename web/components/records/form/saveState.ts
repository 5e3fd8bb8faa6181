// The save state of a row form as a pure reducer. One save runs at a time: a
// save asked for while a create is under way is dropped (it is the same row),
// or, for a form that updates what it created, queued like one asked for
// while an update runs, to run once that one ends, unless it failed. A queued
// save keeps the values it was asked with: by its turn the user may be typing
// in another field, whose text is that field's to save when it is left. A row
// once created (unless the form updates it) or a form once closed saves
// nothing more.

export type SaveStatus = "idle" | "saving" | "saved" | "failed";

/** A save asked for while another ran; closes the form after when any of the asks did. */
export interface QueuedSave<V> {
  close: boolean;
  /**
   * The values to send: those of the latest ask. Each ask takes the form's
   * values as they were when it was made (a field just left), so the latest
   * holds every field left before it too.
   */
  values: V;
}

/** `V`: the form's values, which a queued save keeps. */
export interface SaveState<V> {
  status: SaveStatus;
  /** The save under way is the add row's create: asked for again meanwhile, it is dropped. */
  pendingCreate: boolean;
  /** The record was created: the form's row is the server's now. */
  created: boolean;
  queued: QueuedSave<V> | null;
  /** A save was tried: from now on a changed field is validated as it changes. */
  submitted: boolean;
  closed: boolean;
}

export type SaveEvent<V> =
  /**
   * A save asked for while one runs, with the values it is to send;
   * `afterCreate`: it waits also for a create and updates the created record.
   */
  | { type: "request"; close: boolean; values: V; afterCreate?: boolean }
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

/**
 * What a save asked for now does: nothing, waits for the running one, or runs.
 * `updatesCreated`: the form goes on saving the record it created, as updates.
 */
export function saveGate(state: SaveState<unknown>, updatesCreated = false): "dropped" | "queue" | "run" {
  if ((state.created && !updatesCreated) || state.closed) return "dropped";
  return state.status === "saving" ? "queue" : "run";
}

export function saveReducer<V>(state: SaveState<V>, event: SaveEvent<V>): SaveState<V> {
  switch (event.type) {
    case "request":
      if (state.status !== "saving" || (state.pendingCreate && !event.afterCreate)) return state;
      return { ...state, queued: { close: event.close || (state.queued?.close ?? false), values: event.values } };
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
