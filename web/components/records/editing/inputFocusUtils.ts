// Telling a real focus change from a click or a switch to another window.
//
// The row forms select a field's text when the user tabs into it, not when
// they click into it or come back from another application, and save a row
// when focus leaves it, not when the window loses focus. For that the page
// keeps the times of the last mouse press, of the last Tab or Enter and of
// the last time the window lost focus or was hidden.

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

const state = {
  installed: false,
  lastMouseDown: NEVER,
  lastTabOrEnter: NEVER,
  lastWindowLeave: NEVER,
  focusedOnce: new WeakSet<EventTarget>(),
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
 * On a text input's focus: the first focus of an input selects its text on
 * the next frame, unless something was typed in the meantime (selecting it
 * would let the next key replace what a quick typist just typed); later ones
 * select it when the focus came by keyboard from another element (or from
 * nowhere right after Tab or Enter), never after a mouse press, and not when
 * the window just came back.
 */
export function selectOnFocus(event: FocusEventLike): void {
  ensureListeners();
  const input = event.currentTarget;
  if (!input) return;
  if (!state.focusedOnce.has(input)) {
    state.focusedOnce.add(input);
    const valueAtFocus = "value" in input ? (input as HTMLInputElement).value : undefined;
    requestAnimationFrame(() => {
      const typedMeanwhile = "value" in input && (input as HTMLInputElement).value !== valueAtFocus;
      if (document.activeElement === input && !typedMeanwhile) selectText(input);
    });
    return;
  }
  const time = now();
  if (time - state.lastMouseDown < MOUSE_FOCUS_MS) return;
  const keyed = (within: number) => time - state.lastTabOrEnter < within;
  if (time - state.lastWindowLeave < WINDOW_RETURN_MS && !keyed(KEY_OVERRIDES_RETURN_MS)) return;
  if (event.relatedTarget || keyed(KEY_FOCUS_MS)) selectText(input);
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
  state.lastTabOrEnter = NEVER;
  state.lastWindowLeave = NEVER;
  state.focusedOnce = new WeakSet();
}
