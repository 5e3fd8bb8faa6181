import { describe, expect, it } from "vitest";
import {
  DEFAULT_SHORTCUT_BINDINGS,
  REFUSED_BARE_KEY,
  REFUSED_IN_USE,
  REFUSED_RESERVED,
  SHORTCUT_ACTIONS,
  SHORTCUT_GROUPS,
  actionForBinding,
  bindingRefusal,
  effectiveBindings,
  eventToBinding,
  findConflictIn,
  formatBinding,
  isReservedBinding,
  overridesFromList,
  overridesToList,
  parseBinding,
  withBinding,
} from "./shortcuts";

const press = (code: string, held = "") => ({
  code,
  ctrlKey: held.includes("c"),
  altKey: held.includes("a"),
  shiftKey: held.includes("s"),
  metaKey: held.includes("m"),
});

describe("the catalogue", () => {
  it("holds the 17 actions in order, each group among the groups", () => {
    expect(SHORTCUT_ACTIONS.map((a) => a.id)).toEqual([
      "nav.home",
      "nav.deposits",
      "nav.payments",
      "nav.receipts",
      "nav.reconciliation",
      "nav.masterData",
      "nav.reminders",
      "nav.server",
      "nav.users",
      "nav.settings",
      "year.open",
      "auth.logout",
      "help.open",
      "docs.open",
      "search.focus",
      "tabs.next",
      "tabs.prev",
    ]);
    for (const a of SHORTCUT_ACTIONS) expect(SHORTCUT_GROUPS).toContain(a.group);
    expect(SHORTCUT_ACTIONS.filter((a) => a.adminOnly).every((a) => a.group === "Admin")).toBe(true);
  });

  it("has defaults that no two actions share", () => {
    const defaults = Object.values(DEFAULT_SHORTCUT_BINDINGS);
    expect(new Set(defaults).size).toBe(SHORTCUT_ACTIONS.length);
    expect(DEFAULT_SHORTCUT_BINDINGS["help.open"]).toBe("Alt+Slash");
  });
});

describe("eventToBinding", () => {
  it.each([
    [press("KeyH", "a"), "Alt+KeyH"],
    [press("Slash"), "Slash"],
    [press("Tab", "sc"), "Ctrl+Shift+Tab"],
    [press("KeyK", "msac"), "Ctrl+Alt+Shift+Meta+KeyK"],
    [press("Digit1", "ma"), "Alt+Meta+Digit1"],
    [press("F5"), "F5"],
    [press("ShiftLeft", "s"), null],
    [press("ControlRight", "c"), null],
    [press("AltLeft", "a"), null],
    [press("MetaLeft", "m"), null],
    [press("CapsLock"), null],
    [press(""), null],
  ])("%j → %s", (event, binding) => {
    expect(eventToBinding(event)).toBe(binding);
  });
});

describe("parseBinding and formatBinding", () => {
  it.each([
    ["Alt+KeyH", ["Alt"], "KeyH", "Alt + H"],
    ["Alt+Slash", ["Alt"], "Slash", "Alt + /"],
    ["Ctrl+Shift+Tab", ["Ctrl", "Shift"], "Tab", "Ctrl + Shift + Tab"],
    ["Slash", [], "Slash", "/"],
    ["Alt+Digit1", ["Alt"], "Digit1", "Alt + 1"],
    ["Meta+Numpad7", ["Meta"], "Numpad7", "Meta + Num7"],
    ["Ctrl+NumpadAdd", ["Ctrl"], "NumpadAdd", "Ctrl + NumAdd"],
    ["Shift+Backslash", ["Shift"], "Backslash", "Shift + \\"],
    ["Alt+Backquote", ["Alt"], "Backquote", "Alt + `"],
    ["Alt+Escape", ["Alt"], "Escape", "Alt + Esc"],
    ["Alt+Delete", ["Alt"], "Delete", "Alt + Del"],
    ["Ctrl+ArrowUp", ["Ctrl"], "ArrowUp", "Ctrl + ↑"],
    ["Ctrl+ArrowLeft", ["Ctrl"], "ArrowLeft", "Ctrl + ←"],
    ["Alt+Quote", ["Alt"], "Quote", "Alt + '"],
    ["Alt+Comma", ["Alt"], "Comma", "Alt + ,"],
    ["Alt+F5", ["Alt"], "F5", "Alt + F5"],
    ["Alt+Key", ["Alt"], "Key", "Alt + Key"],
    ["Hyper+Alt+KeyX", ["Alt"], "KeyX", "Alt + X"],
  ])("%s", (binding, modifiers, code, shown) => {
    expect(parseBinding(binding)).toEqual({ modifiers, code });
    expect(formatBinding(binding)).toBe(shown);
  });

  it("shows nothing for no binding", () => {
    expect(formatBinding("")).toBe("");
    expect(formatBinding(null)).toBe("");
    expect(formatBinding(undefined)).toBe("");
  });
});

describe("isReservedBinding", () => {
  it.each([
    [["Ctrl"], "KeyZ", true],
    [["Meta"], "KeyZ", true],
    [["Ctrl", "Shift"], "KeyZ", true],
    [["Meta"], "KeyY", true],
    [["Alt", "Ctrl"], "KeyY", true],
    [["Alt"], "KeyZ", false],
    [["Shift"], "KeyY", false],
    [[], "KeyZ", false],
    [["Ctrl"], "KeyX", false],
  ])("%j %s → %s", (modifiers, code, reserved) => {
    expect(isReservedBinding(modifiers, code)).toBe(reserved);
  });
});

describe("overrides", () => {
  it("keeps only entries of existing actions that differ from the default and are not empty", () => {
    const list = [
      { actionId: "no.such", binding: "Alt+KeyQ" },
      { actionId: "nav.home", binding: "Alt+KeyH" },
      { actionId: "nav.payments", binding: "" },
      { actionId: "toString", binding: "Alt+KeyT" },
      { actionId: "year.open", binding: "Alt+KeyJ" },
      { actionId: "docs.open" },
      null,
      "nav.users",
    ];
    expect(overridesFromList(list)).toEqual({ "year.open": "Alt+KeyJ" });
    expect(
      overridesFromList([
        { actionId: "nav.home", binding: "Alt+KeyH" },
        { actionId: "x", binding: "A" },
      ]),
    ).toEqual({});
    expect(overridesFromList(null)).toEqual({});
  });

  it("lays the overrides over the defaults", () => {
    const bindings = effectiveBindings({ "nav.home": "Alt+KeyJ", "no.such": "Alt+KeyQ", "nav.users": "" });
    expect(bindings["nav.home"]).toBe("Alt+KeyJ");
    expect(bindings["nav.users"]).toBe("Alt+KeyU");
    expect(bindings).not.toHaveProperty("no.such");
    expect(Object.keys(bindings)).toHaveLength(17);
  });

  it.each([
    ["a new binding sets the override", "nav.home", "Shift+KeyA", { "nav.home": "Shift+KeyA", "help.open": "Alt+KeyK" }],
    ["the default removes it", "help.open", "Alt+Slash", {}],
    ["an empty binding removes it", "help.open", "", {}],
    ["an unknown action changes nothing", "no.such", "Alt+KeyQ", { "help.open": "Alt+KeyK" }],
  ])("%s", (_what, actionId, binding, expected) => {
    expect(withBinding({ "help.open": "Alt+KeyK" }, actionId, binding)).toEqual(expected);
  });

  it("lists the overrides in catalogue order", () => {
    expect(overridesToList({ "tabs.prev": "Alt+KeyP", "nav.home": "Alt+KeyJ" })).toEqual([
      { actionId: "nav.home", binding: "Alt+KeyJ" },
      { actionId: "tabs.prev", binding: "Alt+KeyP" },
    ]);
  });
});

describe("conflicts and refusals", () => {
  const bindings = effectiveBindings({ "docs.open": "Alt+KeyH" });

  it.each([
    ["Alt+KeyH", "nav.deposits", "nav.home"],
    ["Alt+KeyH", "nav.home", "docs.open"],
    ["Alt+KeyH", "docs.open", "nav.home"],
    ["Alt+Digit1", "nav.deposits", null],
    ["Alt+KeyQ", "nav.home", null],
    ["Slash", "nav.home", null],
    ["", "nav.home", null],
  ])("%s for %s conflicts with %s", (binding, actionId, conflict) => {
    expect(findConflictIn(bindings, binding, actionId)).toBe(conflict);
  });

  it.each([
    ["Alt+KeyH", "nav.deposits", REFUSED_IN_USE],
    ["Ctrl+KeyZ", "nav.deposits", REFUSED_RESERVED],
    ["Meta+Shift+KeyZ", "nav.deposits", REFUSED_RESERVED],
    ["Ctrl+KeyY", "nav.deposits", REFUSED_RESERVED],
    ["KeyA", "nav.deposits", REFUSED_BARE_KEY],
    ["Slash", "nav.deposits", REFUSED_BARE_KEY],
    ["Shift+KeyA", "nav.deposits", null],
    ["Alt+Digit1", "nav.deposits", null],
    ["Alt+KeyZ", "nav.deposits", null],
  ])("%s for %s: %s", (binding, actionId, refusal) => {
    expect(bindingRefusal(DEFAULT_SHORTCUT_BINDINGS, binding, actionId)).toBe(refusal);
  });

  it("refuses a bare key before anything else, and a used combination before a reserved one", () => {
    const reservedInUse = effectiveBindings({ "docs.open": "Ctrl+KeyZ" });
    expect(bindingRefusal(reservedInUse, "Ctrl+KeyZ", "nav.home")).toBe(REFUSED_IN_USE);
  });

  it("matches a press to the first action in catalogue order", () => {
    expect(actionForBinding(bindings, "Alt+KeyH")?.id).toBe("nav.home");
    expect(actionForBinding(bindings, "Alt+KeyD")).toBeUndefined();
    expect(actionForBinding(bindings, "Slash")?.id).toBe("search.focus");
  });
});
