// Telling a real focus change from a click or a switch to another window.
//
// The row forms select a field's text when the user first enters it or tabs
// into it, not when they click into it again or come back from another
// application, and save a row when focus leaves it, not when the window loses
// focus. For that the page keeps the times of the last mouse press (and
// whether it is still held), of the last Tab or Enter and of the last time
// the window lost focus or was hidden. It also keeps where the pointer last
// stood, so that a list drawn under a pointer at rest is not taken for the
// user pointing at it.

/** Within this time after a mouse press, a focus is the click's. */
const MOUSE_FOCUS_MS = 600;
/** Within this time after the window lost focus, a focus is the window's return... */
const WINDOW_RETURN_MS = 1500;
/** ...unless Tab or Enter was pressed within this time. */
const KEY_OVERRIDES_RETURN_MS = 800;
/** A focus from nowhere selects when Tab or Enter was pressed within this time. */
const KEY_FOCUS_MS = 1000;
/** The window counts as inactive this long after it lost focus. */
const INACTIVE_AFTER_BLUR_MS = 200;

const NEVER = Number.NEGATIVE_INFINITY;

/** An input whose first focus came with a mouse press still held: selected when the press ends. */
interface SelectOnRelease {
  input: HTMLInputElement;
  valueAtFocus: string;
}

const state = {
  installed: false,
  lastMouseDown: NEVER,
  mouseHeld: false,
  lastTabOrEnter: NEVER,
  lastWindowLeave: NEVER,
  focusedOnce: new WeakSet<EventTarget>(),
  selectOnRelease: null as SelectOnRelease | null,
  /** Where the pointer stood before its last move event, on the screen; null before two were seen. */
  pointerBefore: null as { x: number; y: number } | null,
  pointerAt: null as { x: number; y: number } | null,
};

const now = () => Date.now();

/** Installs the page-wide listeners, once; presses are seen before any other handler. */
export function ensureListeners(): void {
  if (state.installed || typeof window === "undefined") return;
  state.installed = true;
  window.addEventListener(
    "mousedown",
    () => {
      state.lastMouseDown = now();
      state.mouseHeld = true;
      state.selectOnRelease = null;
    },
    { capture: true, passive: true },
  );
  window.addEventListener("mouseup", selectAtRelease, { capture: true });
  window.addEventListener(
    "mousemove",
    (event) => {
      state.pointerBefore = state.pointerAt;
      state.pointerAt = { x: event.screenX, y: event.screenY };
    },
    { capture: true, passive: true },
  );
  window.addEventListener(
    "keydown",
    (event) => {
      if (event.key === "Tab" || event.key === "Enter") state.lastTabOrEnter = now();
    },
    { capture: true },
  );
  window.addEventListener("blur", () => {
    state.lastWindowLeave = now();
  });
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) state.lastWindowLeave = now();
  });
}

interface FocusEventLike {
  currentTarget: EventTarget | null;
  relatedTarget?: EventTarget | null;
}

function selectText(target: EventTarget | null): void {
  if (target && "select" in target && typeof (target as HTMLInputElement).select === "function") {
    (target as HTMLInputElement).select();
  }
}

/**
 * The end of a press that first focused an input: selects the input's text,
 * unless it lost the focus, something was typed, or the press dragged across
 * part of the text. The release's own handling is held back: it would put
 * the caret where the pointer was let go.
 */
function selectAtRelease(event: MouseEvent): void {
  state.mouseHeld = false;
  const pending = state.selectOnRelease;
  state.selectOnRelease = null;
  if (!pending) return;
  const { input, valueAtFocus } = pending;
  if (document.activeElement !== input || input.value !== valueAtFocus) return;
  if (input.selectionStart !== input.selectionEnd) return;
  event.preventDefault();
  input.select();
}

/**
 * On a text input's focus: the first focus of an input selects its text,
 * at once or, when a mouse press gave it, as that press ends (the press puts
 * the caret where it went down, after the focus). Nothing waits for a frame:
 * a frame comes late on a busy machine, after a quick typist's first key,
 * and the text typed into a 0 was put before it. Later focuses select when
 * the focus came by keyboard from another element (or from nowhere right
 * after Tab or Enter), never after a mouse press, and not when the window
 * just came back.
 */
export function selectOnFocus(event: FocusEventLike): void {
  ensureListeners();
  const input = event.currentTarget;
  if (!input) return;
  const time = now();
  if (!state.focusedOnce.has(input)) {
    state.focusedOnce.add(input);
    if (state.mouseHeld && time - state.lastMouseDown < MOUSE_FOCUS_MS && input instanceof HTMLInputElement)
      state.selectOnRelease = { input, valueAtFocus: input.value };
    else selectText(input);
    return;
  }
  if (time - state.lastMouseDown < MOUSE_FOCUS_MS) return;
  const keyed = (within: number) => time - state.lastTabOrEnter < within;
  if (time - state.lastWindowLeave < WINDOW_RETURN_MS && !keyed(KEY_OVERRIDES_RETURN_MS)) return;
  if (event.relatedTarget || keyed(KEY_FOCUS_MS)) selectText(input);
}

/**
 * Whether a move event comes from the pointer moving. The engine also sends
 * one, in place, when something is drawn under a pointer at rest (a list
 * opening below a field reached with Tab): that is no choice of the user's.
 */
export function pointerMoved(event: { screenX: number; screenY: number }): boolean {
  ensureListeners();
  const before = state.pointerBefore;
  return before !== null && (before.x !== event.screenX || before.y !== event.screenY);
}

/** True while the window is hidden or unfocused, and for 200 ms after it lost focus. */
export function isWindowInactive(): boolean {
  ensureListeners();
  if (typeof document === "undefined") return false;
  if (document.hidden || !document.hasFocus()) return true;
  return now() - state.lastWindowLeave < INACTIVE_AFTER_BLUR_MS;
}

/**
 * True when focus really left `container`: the window is active and the
 * element receiving focus is none, not part of the page, or outside it.
 */
export function isRealBlur(container: Element | null, next: EventTarget | null | undefined): boolean {
  if (isWindowInactive()) return false;
  if (!next || !(next instanceof Node) || !document.contains(next)) return true;
  return !container || !container.contains(next);
}

/** Forgets the recorded presses and focused inputs; for tests. */
export function resetFocusTrackingForTests(): void {
  state.lastMouseDown = NEVER;
  state.mouseHeld = false;
  state.selectOnRelease = null;
  state.lastTabOrEnter = NEVER;
  state.lastWindowLeave = NEVER;
  state.focusedOnce = new WeakSet();
  state.pointerBefore = null;
  state.pointerAt = null;
}
