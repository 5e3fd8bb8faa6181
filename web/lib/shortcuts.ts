// Keyboard shortcuts: the action catalogue, bindings made from physical key
// codes, their display form, and the rules a new binding must pass.
//
// A binding is the held modifiers in the fixed order Ctrl, Alt, Shift, Meta,
// each followed by "+", then the key's code ("Alt+KeyH", "Ctrl+Shift+Tab",
// "Slash"). Codes name the physical key, so a binding works whatever the
// keyboard layout or the character the key types.

export type ShortcutGroup = "Navigation" | "Admin" | "Global" | "Page";

export const SHORTCUT_GROUPS: readonly ShortcutGroup[] = ["Navigation", "Admin", "Global", "Page"];

export interface ShortcutAction {
  id: string;
  label: string;
  group: ShortcutGroup;
  defaultBinding: string;
  adminOnly: boolean;
  /** The page a navigation action goes to. */
  path?: string;
}

function action(
  id: string,
  label: string,
  group: ShortcutGroup,
  defaultBinding: string,
  extra: { adminOnly?: boolean; path?: string } = {},
): ShortcutAction {
  return { id, label, group, defaultBinding, adminOnly: extra.adminOnly ?? false, path: extra.path };
}

/** Every shortcut action, in the order key presses are matched and the help lists them. */
export const SHORTCUT_ACTIONS: readonly ShortcutAction[] = [
  action("nav.home", "Go to Dashboard", "Navigation", "Alt+KeyH", { path: "/dashboard" }),
  action("nav.deposits", "Go to Bank Daily Deposits", "Navigation", "Alt+Digit1", { path: "/bank-daily-deposits" }),
  action("nav.payments", "Go to Bank Payments", "Navigation", "Alt+Digit2", { path: "/bank-payments" }),
  action("nav.receipts", "Go to Bank Receipts", "Navigation", "Alt+Digit3", { path: "/bank-receipts" }),
  action("nav.reconciliation", "Go to Bank Reconciliation", "Navigation", "Alt+Digit4", {
    path: "/bank-reconciliation",
  }),
  action("nav.masterData", "Go to Master Data", "Admin", "Alt+KeyM", { adminOnly: true, path: "/admin/master-data" }),
  action("nav.reminders", "Go to Reminders", "Admin", "Alt+KeyR", { adminOnly: true, path: "/admin/reminders" }),
  action("nav.server", "Go to Server Connection", "Admin", "Alt+KeyS", { adminOnly: true, path: "/admin/server" }),
  action("nav.users", "Go to Users & Permissions", "Admin", "Alt+KeyU", { adminOnly: true, path: "/admin/users" }),
  action("nav.settings", "Go to Settings", "Admin", "Alt+Comma", { adminOnly: true, path: "/admin/settings" }),
  action("year.open", "Open year selector", "Global", "Alt+KeyY"),
  action("auth.logout", "Log out", "Global", "Alt+KeyL"),
  action("help.open", "Show keyboard shortcuts", "Global", "Alt+Slash"),
  action("docs.open", "Open Documents", "Page", "Alt+KeyD"),
  action("search.focus", "Focus table search", "Page", "Slash"),
  action("tabs.next", "Next tab", "Page", "Ctrl+Tab"),
  action("tabs.prev", "Previous tab", "Page", "Ctrl+Shift+Tab"),
];

export type ShortcutActionId = string;

/** Action id to its binding. */
export type ShortcutBindings = Readonly<Record<ShortcutActionId, string>>;

export const DEFAULT_SHORTCUT_BINDINGS: ShortcutBindings = Object.freeze(
  Object.fromEntries(SHORTCUT_ACTIONS.map((a) => [a.id, a.defaultBinding])),
);

export function findShortcutAction(id: string): ShortcutAction | undefined {
  return SHORTCUT_ACTIONS.find((a) => a.id === id);
}

// Bindings ---------------------------------------------------------------------

export type Modifier = "Ctrl" | "Alt" | "Shift" | "Meta";

/** The modifiers in the order they are written in a binding. */
export const MODIFIERS: readonly Modifier[] = ["Ctrl", "Alt", "Shift", "Meta"];

/** What a binding needs of a key press. */
export interface KeyPress {
  code: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

/** Codes of keys that make no binding on their own. */
const NON_BINDING_CODES = new Set([
  "",
  "Unidentified",
  "ControlLeft",
  "ControlRight",
  "AltLeft",
  "AltRight",
  "ShiftLeft",
  "ShiftRight",
  "MetaLeft",
  "MetaRight",
  "OSLeft",
  "OSRight",
  "CapsLock",
]);

/** The binding of a key press, or null for a modifier key, Caps Lock or a key without a code. */
export function eventToBinding(press: KeyPress): string | null {
  if (typeof press.code !== "string" || NON_BINDING_CODES.has(press.code)) return null;
  const held: Record<Modifier, boolean> = {
    Ctrl: press.ctrlKey,
    Alt: press.altKey,
    Shift: press.shiftKey,
    Meta: press.metaKey,
  };
  return [...MODIFIERS.filter((m) => held[m]), press.code].join("+");
}

export interface ParsedBinding {
  /** The known modifiers named in the binding, in binding order. */
  modifiers: Modifier[];
  /** The last part: the key's code. */
  code: string;
}

export function parseBinding(binding: string): ParsedBinding {
  const parts = binding.split("+");
  const code = parts.pop() ?? "";
  const named = new Set(parts);
  return { modifiers: MODIFIERS.filter((m) => named.has(m)), code };
}

const KEY_DISPLAY: Readonly<Record<string, string>> = {
  Slash: "/",
  Comma: ",",
  Period: ".",
  Semicolon: ";",
  Quote: "'",
  BracketLeft: "[",
  BracketRight: "]",
  Backslash: "\\",
  Backquote: "`",
  Minus: "-",
  Equal: "=",
  Space: "Space",
  Enter: "Enter",
  Escape: "Esc",
  Tab: "Tab",
  Backspace: "Backspace",
  Delete: "Del",
  ArrowUp: "↑",
  ArrowDown: "↓",
  ArrowLeft: "←",
  ArrowRight: "→",
};

function keyDisplay(code: string): string {
  const shown = KEY_DISPLAY[code];
  if (shown !== undefined) return shown;
  if (/^Key./.test(code)) return code.slice(3);
  if (/^Digit./.test(code)) return code.slice(5);
  if (code.startsWith("Numpad")) return `Num${code.slice(6)}`;
  return code;
}

/** The binding as the user reads it ("Alt + /", "Ctrl + Shift + Tab"); "" for none. */
export function formatBinding(binding: string | null | undefined): string {
  if (!binding) return "";
  const { modifiers, code } = parseBinding(binding);
  return [...modifiers, keyDisplay(code)].join(" + ");
}

/** "<title> (<binding shown>)", or the title alone without a binding: the tooltips of shortcut buttons. */
export function titleWithBinding(title: string, binding: string | null | undefined): string {
  const shown = formatBinding(binding);
  return shown ? `${title} (${shown})` : title;
}

/** Bindings kept for undo and redo (Ctrl or Meta with Z or Y). */
export function isReservedBinding(modifiers: readonly string[], code: string): boolean {
  return (code === "KeyZ" || code === "KeyY") && (modifiers.includes("Ctrl") || modifiers.includes("Meta"));
}

// Overrides and effective bindings -----------------------------------------------

/** Action id to the user's own binding, for the actions the user rebound. */
export type ShortcutOverrides = Readonly<Record<ShortcutActionId, string>>;

/** The defaults with each override of an existing action laid over it (empty overrides left out). */
export function effectiveBindings(overrides: ShortcutOverrides): ShortcutBindings {
  const bindings: Record<string, string> = { ...DEFAULT_SHORTCUT_BINDINGS };
  for (const [id, binding] of Object.entries(overrides)) {
    if (Object.hasOwn(bindings, id) && binding) bindings[id] = binding;
  }
  return bindings;
}

/**
 * The overrides kept from a list the server stored: entries of existing
 * actions whose binding is not empty and differs from the default (of two
 * such entries for one action the later wins).
 */
export function overridesFromList(list: unknown): Record<ShortcutActionId, string> {
  const overrides: Record<string, string> = {};
  if (!Array.isArray(list)) return overrides;
  for (const entry of list) {
    if (typeof entry !== "object" || entry === null) continue;
    const { actionId, binding } = entry as { actionId?: unknown; binding?: unknown };
    if (typeof actionId !== "string" || typeof binding !== "string") continue;
    if (!Object.hasOwn(DEFAULT_SHORTCUT_BINDINGS, actionId)) continue;
    if (binding !== "" && binding !== DEFAULT_SHORTCUT_BINDINGS[actionId]) overrides[actionId] = binding;
  }
  return overrides;
}

/** The overrides as the list the server stores, in catalogue order. */
export function overridesToList(overrides: ShortcutOverrides): { actionId: string; binding: string }[] {
  return SHORTCUT_ACTIONS.filter((a) => Object.hasOwn(overrides, a.id)).map((a) => ({
    actionId: a.id,
    binding: overrides[a.id],
  }));
}

/**
 * The overrides after setting one action's binding: a binding equal to the
 * default, or empty, removes the override. An unknown action changes nothing.
 */
export function withBinding(overrides: ShortcutOverrides, actionId: string, binding: string): ShortcutOverrides {
  const defaultBinding = findShortcutAction(actionId)?.defaultBinding;
  if (defaultBinding === undefined) return overrides;
  const next: Record<string, string> = { ...overrides };
  if (binding === "" || binding === defaultBinding) delete next[actionId];
  else next[actionId] = binding;
  return next;
}

/**
 * The first other action (in catalogue order) whose effective binding is
 * `binding`; null when none. A binding without modifiers never conflicts.
 */
export function findConflictIn(bindings: ShortcutBindings, binding: string, actionId: string): string | null {
  if (!binding || parseBinding(binding).modifiers.length === 0) return null;
  return SHORTCUT_ACTIONS.find((a) => a.id !== actionId && bindings[a.id] === binding)?.id ?? null;
}

/** The first action, in catalogue order, bound to `binding`. */
export function actionForBinding(bindings: ShortcutBindings, binding: string): ShortcutAction | undefined {
  return SHORTCUT_ACTIONS.find((a) => bindings[a.id] === binding);
}

export const REFUSED_BARE_KEY = "Add a modifier (Alt, Ctrl or Shift) — bare keys can't be shortcuts";
export const REFUSED_IN_USE = "That combination is already used — pick another";
export const REFUSED_RESERVED = "That combination is reserved for undo / redo";

/** Why a recorded binding cannot be given to `actionId`, or null when it can. */
export function bindingRefusal(bindings: ShortcutBindings, binding: string, actionId: string): string | null {
  const { modifiers, code } = parseBinding(binding);
  if (modifiers.length === 0) return REFUSED_BARE_KEY;
  if (findConflictIn(bindings, binding, actionId) !== null) return REFUSED_IN_USE;
  if (isReservedBinding(modifiers, code)) return REFUSED_RESERVED;
  return null;
}
