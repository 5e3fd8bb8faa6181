import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { ReactElement } from "react";
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";

// A small stand-in of the command layer: one signed-in user and the user's stored shortcut list.
const server = vi.hoisted(() => ({
  user: { id: "u1", name: "Rana", role: "ADMIN" } as { id: string; name: string; role: string } | null,
  shortcuts: [] as { actionId: string; binding: string }[],
}));
const api = vi.hoisted(() => ({
  getCurrentUser: vi.fn(),
  logout: vi.fn(),
  undoLastAction: vi.fn(),
  redoLastAction: vi.fn(),
  getUserShortcuts: vi.fn(),
  saveUserShortcuts: vi.fn(),
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
}));
vi.mock("@/lib/api", () => api);

const router = vi.hoisted(() => ({ push: vi.fn(), replace: vi.fn(), refresh: vi.fn(), prefetch: vi.fn() }));
const nav = vi.hoisted(() => ({ path: "/bank-payments" }));
vi.mock("next/navigation", () => ({ useRouter: () => router, usePathname: () => nav.path }));

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock("sonner", () => ({ toast: toasts }));

const logged = vi.hoisted(() => ({ error: [] as unknown[][], info: [] as unknown[][] }));
vi.mock("@/lib/logger", () => ({
  logger: {
    error: (...args: unknown[]) => logged.error.push(args),
    info: (...args: unknown[]) => logged.info.push(args),
    warn: vi.fn(),
    debug: vi.fn(),
  },
}));

const { GlobalUndoRedo } = await import("./GlobalUndoRedo");
const { Navbar } = await import("./Navbar");
const { ShortcutsProvider } = await import("./ShortcutsProvider");
const { SIDEBAR_ENTRIES, Sidebar } = await import("./Sidebar");
const { YearProvider, useYear } = await import("./YearProvider");
const { cycleTabs } = await import("./useGlobalShortcuts");
const store = await import("@/lib/shortcutStore");
const { onSessionEnded } = await import("@/lib/session");
const { queryWrapper } = await import("@/tests/queryWrapper");
const { useCurrentUser } = await import("@/lib/queries");

/** Render options giving the components a cache of server reads of this test's own. */
const withCache = () => ({ wrapper: queryWrapper().wrapper });

/** Counts the session ends from now on, and at each one whether the page had gone to the login page already. */
function watchSessionEnds() {
  const ends: boolean[] = [];
  const stop = onSessionEnded(() => ends.push(router.push.mock.calls.some(([path]) => path === "/login")));
  onTestFinished(stop);
  return ends;
}
const { ACTIVITY_REFRESH, VELK_SHORTCUT, VELK_SHORTCUTS_DIALOG, emitWindowEvent } = await import("@/lib/events");

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((res) => {
    resolve = res;
  });
  return { promise, resolve };
}

/**
 * Renders with a cache of server reads of this test's own, and waits until the
 * signed-in user has been read (or failed) and no read is under way, as the
 * page stands once it has settled.
 */
async function renderSettled(ui: ReactElement) {
  const { client, wrapper } = queryWrapper();
  const view = render(ui, { wrapper });
  await waitFor(() => {
    expect(client.getQueryState(["get_current_user"])?.status).not.toBe("pending");
    expect(client.isFetching()).toBe(0);
  });
  return { ...view, client };
}

beforeEach(() => {
  server.user = { id: "u1", name: "Rana", role: "ADMIN" };
  server.shortcuts = [];
  api.getCurrentUser.mockReset().mockImplementation(async () => server.user);
  api.logout.mockReset().mockResolvedValue(null);
  api.undoLastAction.mockReset();
  api.redoLastAction.mockReset();
  api.getUserShortcuts.mockReset().mockImplementation(async () => server.shortcuts);
  api.saveUserShortcuts.mockReset().mockImplementation(async (list: typeof server.shortcuts) => {
    server.shortcuts = list;
    return null;
  });
  nav.path = "/bank-payments";
  store.clearShortcutStore();
  // Radix menus and selects ask for these; jsdom has none.
  Element.prototype.scrollIntoView ??= () => undefined;
  Element.prototype.hasPointerCapture ??= () => false;
  Element.prototype.releasePointerCapture ??= () => undefined;
});
afterEach(() => {
  vi.clearAllMocks();
  logged.error.length = 0;
  logged.info.length = 0;
  localStorage.clear();
  cleanup();
  document.body.innerHTML = "";
  Object.defineProperty(window, "innerWidth", { value: 1024, configurable: true });
});

/** Presses a key on the focused element (or the body); returns whether its default was prevented. */
function press(
  init: KeyboardEventInit & { code?: string },
  target: Element = document.activeElement ?? document.body,
): boolean {
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  act(() => {
    target.dispatchEvent(event);
  });
  return event.defaultPrevented;
}

function textField(): HTMLInputElement {
  const input = document.createElement("input");
  document.body.appendChild(input);
  input.focus();
  return input;
}

describe("YearProvider", () => {
  function ShowYear() {
    const { year, setYear } = useYear();
    return (
      <button type="button" onClick={() => setYear(2024)}>
        year {year}
      </button>
    );
  }

  it("fails outside a provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => render(<ShowYear />)).toThrow("useYear must be used within a YearProvider");
  });

  it("reads the stored year, falls back to the current year, and follows changes here and in other windows", () => {
    localStorage.setItem("selected-year", "abc");
    render(
      <YearProvider>
        <ShowYear />
        <ShowYear />
      </YearProvider>,
    );
    const current = new Date().getFullYear();
    expect(screen.getAllByText(`year ${current}`)).toHaveLength(2);
    fireEvent.click(screen.getAllByRole("button")[0]);
    expect(screen.getAllByText("year 2024")).toHaveLength(2);
    expect(localStorage.getItem("selected-year")).toBe("2024");

    localStorage.setItem("selected-year", "2019");
    act(() => {
      window.dispatchEvent(new StorageEvent("storage", { key: "selected-year", newValue: "2019" }));
    });
    expect(screen.getAllByText("year 2019")).toHaveLength(2);
  });
});

describe("GlobalUndoRedo", () => {
  it("undoes from a text field with the user's id, shows the result and refreshes the activity", async () => {
    api.undoLastAction.mockResolvedValue({ entityType: "BANK_RECEIPT", action: "DELETE", batched: true, undone: 4 });
    const refreshed = vi.fn();
    window.addEventListener(ACTIVITY_REFRESH, refreshed);
    await renderSettled(<GlobalUndoRedo />);
    const input = textField();
    expect(press({ key: "z", code: "KeyZ", metaKey: true }, input)).toBe(true);
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith("Undid batch delete of 4 entries"));
    expect(api.undoLastAction).toHaveBeenCalledWith("u1");
    expect(logged.info[0][0]).toBe(
      '[GlobalUndoRedo] Undid: {"entityType":"BANK_RECEIPT","action":"DELETE","batched":true,"undone":4}',
    );
    expect(refreshed).toHaveBeenCalledTimes(1);
    window.removeEventListener(ACTIVITY_REFRESH, refreshed);
  });

  it.each([
    [{ key: "Z", shiftKey: true, ctrlKey: true }],
    [{ key: "z", shiftKey: true, metaKey: true }],
    [{ key: "y", ctrlKey: true }],
  ])("redoes on %j", async (keys) => {
    api.redoLastAction.mockResolvedValue({ entityType: "BankPayment", action: "UPDATE", batched: false, undone: 1 });
    await renderSettled(<GlobalUndoRedo />);
    expect(press(keys)).toBe(true);
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith("Redid Payment update"));
    expect(api.redoLastAction).toHaveBeenCalledTimes(1);
    expect(api.undoLastAction).not.toHaveBeenCalled();
  });

  it("sends one undo for two quick presses, and none while the first runs", async () => {
    const reply = deferred<unknown>();
    api.undoLastAction.mockReturnValue(reply.promise);
    await renderSettled(<GlobalUndoRedo />);
    press({ key: "z", ctrlKey: true });
    expect(press({ key: "z", ctrlKey: true })).toBe(true);
    press({ key: "y", ctrlKey: true });
    reply.resolve({ entityType: "BANK_PAYMENT", action: "CREATE", batched: false, undone: 1 });
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith("Undid Payment create"));
    expect(api.undoLastAction).toHaveBeenCalledTimes(1);
    expect(api.redoLastAction).not.toHaveBeenCalled();
    // Once the first has ended, the next press is sent.
    press({ key: "z", ctrlKey: true });
    await waitFor(() => expect(api.undoLastAction).toHaveBeenCalledTimes(2));
  });

  it.each([
    ["z", "undo", "Nothing to undo for this user", "Nothing to undo"],
    ["y", "redo", "NOTHING TO REDO", "Nothing to redo"],
    ["z", "undo", "Cannot undo: the bank payment no longer exists", "Cannot undo: the bank payment no longer exists"],
  ])("shows the failure of %s (%s) as its short text or itself", async (key, _direction, message, shown) => {
    api.undoLastAction.mockRejectedValue(new Error(message));
    api.redoLastAction.mockRejectedValue(new Error(message));
    await renderSettled(<GlobalUndoRedo />);
    press({ key, ctrlKey: true });
    await waitFor(() => expect(toasts.error).toHaveBeenCalledWith(shown));
    expect(toasts.success).not.toHaveBeenCalled();
  });

  it("sends a null user id when the user could not be read, and leaves other keys alone", async () => {
    api.getCurrentUser.mockRejectedValue(new Error("offline"));
    api.undoLastAction.mockResolvedValue({ entityType: "BANK_PAYMENT", action: "CREATE", batched: false, undone: 1 });
    await renderSettled(<GlobalUndoRedo />);
    expect(logged.error[0][0]).toBe("[Query] get_current_user failed:");
    expect(press({ key: "z" })).toBe(false);
    expect(press({ key: "x", ctrlKey: true })).toBe(false);
    press({ key: "z", ctrlKey: true });
    await waitFor(() => expect(toasts.success).toHaveBeenCalledTimes(1));
    expect(api.undoLastAction).toHaveBeenCalledWith(null);
  });
});

describe("global shortcut handler", () => {
  /** Mounts the handler and waits until it knows the user and, for a signed-in one, holds the user's bindings. */
  async function mount() {
    const view = await renderSettled(<ShortcutsProvider />);
    if (server.user) await waitFor(() => expect(store.isShortcutStoreLoaded()).toBe(true));
    return view;
  }
  const announced = () => {
    const heard: string[] = [];
    const listener = (event: Event) => heard.push((event as CustomEvent<{ action: string }>).detail.action);
    window.addEventListener(VELK_SHORTCUT, listener);
    return { heard, stop: () => window.removeEventListener(VELK_SHORTCUT, listener) };
  };

  it("asks for bindings only once the server names a signed-in user", async () => {
    server.user = null;
    await mount();
    expect(api.getCurrentUser).toHaveBeenCalled();
    expect(api.getUserShortcuts).not.toHaveBeenCalled();
  });

  it("navigates on Alt+H outside a text field and not inside one", async () => {
    await mount();
    expect(press({ code: "KeyH", key: "˙", altKey: true })).toBe(true);
    expect(router.push).toHaveBeenCalledWith("/dashboard");
    router.push.mockClear();
    const input = textField();
    expect(press({ code: "KeyH", key: "˙", altKey: true }, input)).toBe(false);
    const area = document.createElement("div");
    area.contentEditable = "true";
    document.body.appendChild(area);
    area.focus();
    press({ code: "KeyH", altKey: true }, area);
    expect(router.push).not.toHaveBeenCalled();
  });

  it("announces page actions, but lets / type in a text field", async () => {
    await mount();
    const { heard, stop } = announced();
    expect(press({ code: "Slash", key: "/" })).toBe(true);
    expect(press({ code: "KeyD", altKey: true })).toBe(true);
    const input = textField();
    expect(press({ code: "Slash", key: "/" }, input)).toBe(false);
    stop();
    expect(heard).toEqual(["search.focus", "docs.open"]);
  });

  it("keeps the administrators' shortcuts from other users", async () => {
    server.user = { id: "u2", name: "Omar", role: "USER" };
    await mount();
    expect(press({ code: "KeyM", altKey: true })).toBe(false);
    expect(router.push).not.toHaveBeenCalled();
    expect(press({ code: "Digit2", altKey: true })).toBe(true);
    expect(router.push).toHaveBeenCalledWith("/bank-payments");
  });

  it("lets an administrator use them", async () => {
    await mount();
    expect(press({ code: "KeyM", altKey: true })).toBe(true);
    expect(router.push).toHaveBeenCalledWith("/admin/master-data");
  });

  it("signs out on its shortcut, forgetting the bindings", async () => {
    server.shortcuts = [{ actionId: "nav.home", binding: "Alt+KeyJ" }];
    await mount();
    expect(store.getShortcutBindings()["nav.home"]).toBe("Alt+KeyJ");
    const ends = watchSessionEnds();
    press({ code: "KeyL", altKey: true });
    await waitFor(() => expect(router.push).toHaveBeenCalledWith("/login"));
    expect(api.logout).toHaveBeenCalledTimes(1);
    expect(store.getShortcutBindings()["nav.home"]).toBe("Alt+KeyH");
    // What was kept for the user is emptied before the login page shows.
    expect(ends).toEqual([false]);
  });

  it("stays when signing out fails", async () => {
    api.logout.mockRejectedValue(new Error("offline"));
    await mount();
    const ends = watchSessionEnds();
    press({ code: "KeyL", altKey: true });
    await waitFor(() => expect(logged.error.map((line) => line[0])).toContain("[Shortcuts] Logout failed:"));
    expect(router.push).not.toHaveBeenCalled();
    expect(ends).toEqual([]);
  });

  it("acts on the user's own bindings", async () => {
    server.shortcuts = [{ actionId: "nav.home", binding: "Alt+KeyJ" }];
    await mount();
    press({ code: "KeyH", altKey: true });
    expect(router.push).not.toHaveBeenCalled();
    press({ code: "KeyJ", altKey: true });
    expect(router.push).toHaveBeenCalledWith("/dashboard");
  });

  it("drops the bindings of the previous user when another user signs in", async () => {
    server.shortcuts = [{ actionId: "nav.home", binding: "Alt+KeyJ" }];
    const first = await mount();
    first.unmount();
    // The main layout comes back for someone else without an explicit sign-out.
    server.user = { id: "u2", name: "Omar", role: "USER" };
    server.shortcuts = [];
    await mount();
    await waitFor(() => {
      expect(api.getUserShortcuts).toHaveBeenCalledTimes(2);
      expect(store.isShortcutStoreLoaded()).toBe(true);
    });
    expect(store.getShortcutBindings()["nav.home"]).toBe("Alt+KeyH");
  });

  it("cycles the tabs of an open dialog from a text field, wrapping around", async () => {
    await mount();
    document.body.insertAdjacentHTML(
      "beforeend",
      `<main><div role="tablist"><button role="tab" aria-selected="true">M1</button><button role="tab">M2</button></div></main>
       <div role="dialog" data-state="open"><input id="field" />
         <div role="tablist"><button role="tab">A</button><button role="tab">B</button><button role="tab" data-state="active">C</button></div>
       </div>`,
    );
    const clicked: string[] = [];
    document
      .querySelectorAll('[role="tab"]')
      .forEach((tab) => tab.addEventListener("click", () => clicked.push(tab.textContent ?? "")));
    const field = document.getElementById("field") as HTMLInputElement;
    field.focus();
    expect(press({ code: "Tab", ctrlKey: true }, field)).toBe(true);
    expect(press({ code: "Tab", ctrlKey: true, shiftKey: true }, field)).toBe(true);
    expect(clicked).toEqual(["A", "B"]);
  });

  it("cycles the main area's tabs when no dialog is open, and does nothing without tabs", () => {
    document.body.innerHTML = `<main><div role="tablist"><button role="tab">X</button><button role="tab">Y</button></div></main>`;
    const clicked: string[] = [];
    document
      .querySelectorAll('[role="tab"]')
      .forEach((tab) => tab.addEventListener("click", () => clicked.push(tab.textContent ?? "")));
    cycleTabs(-1);
    cycleTabs(1);
    expect(clicked).toEqual(["Y", "Y"]);
    document.body.innerHTML = `<main><div role="tablist"></div></main>`;
    expect(() => cycleTabs(1)).not.toThrow();
  });

  it("opens the help dialog on its shortcut", async () => {
    await mount();
    press({ code: "Slash", altKey: true });
    await screen.findByText("Keyboard Shortcuts");
  });
});

describe("help dialog", () => {
  async function openDialog() {
    await renderSettled(<ShortcutsProvider />);
    await waitFor(() => expect(store.isShortcutStoreLoaded()).toBe(true));
    act(() => emitWindowEvent(VELK_SHORTCUTS_DIALOG));
    await screen.findByText("Keyboard Shortcuts");
  }
  const bindingButton = (label: string) => screen.getByRole("button", { name: new RegExp(`^${label}: `) });

  it("lists the groups, leaving the administrators' shortcuts out for other users", async () => {
    server.user = { id: "u2", name: "Omar", role: "USER" };
    await openDialog();
    expect(screen.getAllByRole("heading", { level: 3 }).map((h) => h.textContent)).toEqual(["Navigation", "Global", "Page"]);
    expect(screen.queryByText("Go to Master Data")).toBeNull();
    expect(bindingButton("Show keyboard shortcuts")).toHaveTextContent("Alt + /");
    expect(screen.getByText("Ctrl+Tab works in the desktop app; the browser reserves it.")).toBeInTheDocument();
  });

  it("shows the administrators' group to an administrator", async () => {
    await openDialog();
    expect(screen.getAllByRole("heading", { level: 3 })).toHaveLength(4);
    expect(screen.getByText("Go to Master Data")).toBeInTheDocument();
  });

  it("records a new binding, refusing bare keys, used and reserved combinations", async () => {
    await openDialog();
    const button = bindingButton("Go to Bank Daily Deposits");
    fireEvent.click(button);
    expect(button).toHaveTextContent("Press keys…");
    const { heard, stop } = (() => {
      const got: string[] = [];
      const listener = (event: Event) => got.push((event as CustomEvent<{ action: string }>).detail.action);
      window.addEventListener(VELK_SHORTCUT, listener);
      return { heard: got, stop: () => window.removeEventListener(VELK_SHORTCUT, listener) };
    })();

    press({ code: "ShiftLeft", key: "Shift", shiftKey: true }, button);
    press({ code: "KeyA", key: "a" }, button);
    press({ code: "KeyH", altKey: true }, button);
    press({ code: "KeyZ", key: "z", ctrlKey: true }, button);
    press({ code: "Slash", key: "/" }, button);
    expect(toasts.error.mock.calls.map((call) => call[0])).toEqual([
      "Add a modifier (Alt, Ctrl or Shift) — bare keys can't be shortcuts",
      "That combination is already used — pick another",
      "That combination is reserved for undo / redo",
      "Add a modifier (Alt, Ctrl or Shift) — bare keys can't be shortcuts",
    ]);
    // None of those presses reached the global handler.
    expect(router.push).not.toHaveBeenCalled();
    expect(api.saveUserShortcuts).not.toHaveBeenCalled();
    expect(button).toHaveTextContent("Press keys…");

    expect(press({ code: "KeyA", key: "A", shiftKey: true }, button)).toBe(true);
    await waitFor(() => expect(button).toHaveTextContent("Shift + A"));
    stop();
    expect(heard).toEqual([]);
    expect(api.saveUserShortcuts).toHaveBeenCalledWith([{ actionId: "nav.deposits", binding: "Shift+KeyA" }]);
    expect(screen.getByRole("button", { name: "Reset to default" })).toBeInTheDocument();
  });

  it("stops recording on Escape or when the button loses the focus, leaving the binding", async () => {
    await openDialog();
    const button = bindingButton("Go to Dashboard");
    fireEvent.click(button);
    press({ code: "Escape", key: "Escape" }, button);
    expect(button).toHaveTextContent("Alt + H");
    expect(screen.getByText("Keyboard Shortcuts")).toBeInTheDocument();
    fireEvent.click(button);
    fireEvent.blur(button);
    expect(button).toHaveTextContent("Alt + H");
    press({ code: "KeyJ", altKey: true }, button);
    expect(api.saveUserShortcuts).not.toHaveBeenCalled();
  });

  it("marks bindings in use by another action and resets one or all", async () => {
    server.shortcuts = [
      { actionId: "docs.open", binding: "Alt+KeyH" },
      { actionId: "year.open", binding: "Alt+KeyJ" },
    ];
    await openDialog();
    expect(screen.getAllByText("in use")).toHaveLength(2);
    fireEvent.focus(screen.getAllByText("in use")[0]);
    expect((await screen.findAllByText('Also used by "Open Documents"')).length).toBeGreaterThan(0);

    const docsRow = bindingButton("Open Documents").closest("li") as HTMLElement;
    fireEvent.click(docsRow.querySelector("button:last-child") as HTMLElement);
    await waitFor(() => expect(screen.queryByText("in use")).toBeNull());
    expect(server.shortcuts).toEqual([{ actionId: "year.open", binding: "Alt+KeyJ" }]);

    fireEvent.click(screen.getByRole("button", { name: "Reset all" }));
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith("Shortcuts reset to defaults"));
    expect(server.shortcuts).toEqual([]);
    expect(screen.queryByRole("button", { name: "Reset to default" })).toBeNull();
  });
});

describe("Navbar", () => {
  function mountBar() {
    return renderSettled(
      <YearProvider>
        <Navbar notifications={<span>inbox here</span>} activity={<span>activity here</span>} />
      </YearProvider>,
    );
  }

  it("shows the user, the places and the help binding", async () => {
    server.shortcuts = [{ actionId: "help.open", binding: "Ctrl+Shift+KeyK" }];
    await store.loadUserShortcuts();
    await mountBar();
    expect(await screen.findByTestId("navbar-user")).toHaveTextContent("Rana(ADMIN)");
    expect(screen.getByText("inbox here")).toBeInTheDocument();
    expect(screen.getByText("activity here")).toBeInTheDocument();
    expect(screen.getByRole("link", { name: "Back to Home" })).toHaveAttribute("href", "/");
    fireEvent.focus(screen.getByRole("button", { name: "Keyboard Shortcuts" }));
    expect((await screen.findAllByText("Keyboard Shortcuts (Ctrl + Shift + K)")).length).toBeGreaterThan(0);
  });

  it("reads the user once for the sign-in, showing the same user on every path", async () => {
    const view = await mountBar();
    expect(await screen.findByTestId("navbar-user")).toHaveTextContent("Rana");
    nav.path = "/dashboard";
    view.rerender(
      <YearProvider>
        <Navbar />
      </YearProvider>,
    );
    // A read the new path started would be under way until its reply.
    await waitFor(() => expect(view.client.isFetching()).toBe(0));
    expect(api.getCurrentUser).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId("navbar-user")).toHaveTextContent("Rana");
  });

  it("logs a failed user read", async () => {
    api.getCurrentUser.mockRejectedValue(new Error("offline"));
    await mountBar();
    expect(logged.error.map((line) => line[0])).toContain("[Query] get_current_user failed:");
    expect(screen.queryByTestId("navbar-user")).toBeNull();
  });

  it("signs out: forgets the bindings and the user, then goes to the login page", async () => {
    server.shortcuts = [{ actionId: "nav.home", binding: "Alt+KeyJ" }];
    await store.loadUserShortcuts();
    await mountBar();
    const ends = watchSessionEnds();
    fireEvent.click(screen.getByRole("button", { name: "Log out" }));
    await waitFor(() => expect(router.push).toHaveBeenCalledWith("/login"));
    expect(api.logout).toHaveBeenCalledTimes(1);
    expect(store.getShortcutBindings()["nav.home"]).toBe("Alt+KeyH");
    await waitFor(() => expect(screen.queryByTestId("navbar-user")).toBeNull());
    expect(toasts.success).toHaveBeenCalledWith("Logged out successfully");
    expect(ends).toEqual([false]);
  });

  it("stays on the page when signing out fails", async () => {
    api.logout.mockRejectedValue(new Error("Server unreachable"));
    await mountBar();
    const ends = watchSessionEnds();
    fireEvent.click(screen.getByRole("button", { name: "Log out" }));
    await waitFor(() => expect(toasts.error).toHaveBeenCalledWith("Server unreachable"));
    expect(ends).toEqual([]);
    expect(router.push).not.toHaveBeenCalled();
    expect(await screen.findByTestId("navbar-user")).toBeInTheDocument();
  });

  it("renders nothing on the phone upload page", async () => {
    nav.path = "/m-upload";
    const { container } = await renderSettled(
      <YearProvider>
        <Navbar />
        <Sidebar />
      </YearProvider>,
    );
    expect(container).toBeEmptyDOMElement();
  });
});

describe("Sidebar", () => {
  /** A part of the frame beside the sidebar that reads the signed-in user, as the bar does. */
  function UserReader() {
    return <p>{useCurrentUser()?.name}</p>;
  }

  const setWidth = (width: number) => {
    Object.defineProperty(window, "innerWidth", { value: width, configurable: true });
    act(() => {
      window.dispatchEvent(new Event("resize"));
    });
  };

  it("lists both groups with their titles and marks the current page", () => {
    render(<Sidebar />, withCache());
    expect(screen.getAllByRole("heading", { level: 2 }).map((h) => h.textContent)).toEqual(["Bank", "Admin"]);
    expect(screen.getAllByRole("link").map((link) => link.getAttribute("href"))).toEqual([
      "/bank-daily-deposits",
      "/bank-payments",
      "/bank-receipts",
      "/bank-reconciliation",
      "/admin/master-data",
      "/admin/reminders",
      "/admin/server",
      "/admin/users",
      "/admin/settings",
    ]);
    expect(screen.getByRole("link", { name: "Bank Payments" })).toHaveAttribute("aria-current", "page");
  });

  it.each([
    ["an administrator", "ADMIN"],
    ["a plain user", "USER"],
  ])("offers the administration pages to %s too", async (_who, role) => {
    server.user = { id: "u2", name: "Omar", role };
    const { client } = await renderSettled(
      <>
        <UserReader />
        <Sidebar />
      </>,
    );
    expect(client.getQueryData(["get_current_user"])).toMatchObject({ role });
    expect(screen.getAllByRole("heading", { level: 2 }).map((h) => h.textContent)).toEqual(["Bank", "Admin"]);
    expect(screen.getByRole("link", { name: "Server Connection" })).toHaveAttribute("href", "/admin/server");
    expect(screen.getAllByRole("link")).toHaveLength(SIDEBAR_ENTRIES.length);
  });

  it.each([
    ["an administrator", "ADMIN"],
    ["a plain user", "USER"],
  ])("fetches every page it offers %s ahead once no read is under way", async (_who, role) => {
    router.prefetch.mockReset();
    const user = { id: "u3", name: "Huda", role };
    const held = deferred<typeof user>();
    api.getCurrentUser.mockImplementation(() => held.promise);
    render(
      <>
        <UserReader />
        <Sidebar />
      </>,
      withCache(),
    );
    // A task after the render's own: a fetch ahead asked at the render would have run by then.
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(router.prefetch).not.toHaveBeenCalled();
    await act(async () => held.resolve(user));
    await waitFor(() => expect(router.prefetch).toHaveBeenCalled());
    expect(router.prefetch.mock.calls.map(([route]) => route)).toEqual(SIDEBAR_ENTRIES.map((entry) => entry.route));
  });

  it("collapses by itself in a narrow window and never expands by itself", () => {
    Object.defineProperty(window, "innerWidth", { value: 700, configurable: true });
    render(<Sidebar />, withCache());
    const sidebar = screen.getByTestId("sidebar");
    expect(sidebar).toHaveAttribute("data-collapsed", "true");
    expect(screen.queryByRole("heading")).toBeNull();
    setWidth(1200);
    expect(sidebar).toHaveAttribute("data-collapsed", "true");
    fireEvent.click(screen.getByRole("button", { name: "Expand sidebar" }));
    expect(sidebar).toHaveAttribute("data-collapsed", "false");
    setWidth(760);
    expect(sidebar).toHaveAttribute("data-collapsed", "true");
  });

  it("shows each icon's title and binding as its tooltip when collapsed", async () => {
    server.shortcuts = [{ actionId: "nav.receipts", binding: "Ctrl+Alt+KeyR" }];
    await store.loadUserShortcuts();
    render(<Sidebar />, withCache());
    fireEvent.click(screen.getByRole("button", { name: "Collapse sidebar" }));
    fireEvent.focus(screen.getByRole("link", { name: "Bank Receipt" }));
    expect((await screen.findAllByText("Bank Receipt (Ctrl + Alt + R)")).length).toBeGreaterThan(0);
  });
});

describe("YearSelector", () => {
  it("holds the stored year even outside the years offered, and changes the year for every reader", async () => {
    localStorage.setItem("selected-year", "2019");
    await act(async () => {
      render(
        <YearProvider>
          <Navbar />
        </YearProvider>,
        withCache(),
      );
    });
    const trigger = screen.getByTestId("year-selector");
    expect(trigger).toHaveTextContent("");
    act(() => emitWindowEvent(VELK_SHORTCUT, { action: "year.open" }));
    const option = await screen.findByRole("option", { name: "2024" });
    fireEvent.click(option);
    await waitFor(() => expect(localStorage.getItem("selected-year")).toBe("2024"));
    expect(trigger).toHaveTextContent("2024");
    expect(router.refresh).toHaveBeenCalled();
  });
});
