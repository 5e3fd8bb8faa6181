import { afterEach, describe, expect, it, vi } from "vitest";
import { guardLinkClicks, holdLeave, registerLeaveGuard, requestLeave, type LeaveGuard } from "./leaveGuard";

const removers: (() => void)[] = [];
afterEach(() => {
  for (const remove of removers.splice(0)) remove();
  document.body.innerHTML = "";
  window.history.replaceState(null, "", "/");
});

/** A guard that holds every leave while `busy` is set, keeping the last one to let go by hand. */
function guard(scope?: unknown) {
  const held: { proceed: (() => void) | null; busy: boolean } = { proceed: null, busy: true };
  const entry: LeaveGuard = {
    scope,
    hold(proceed) {
      if (!held.busy) return false;
      held.proceed = proceed;
      return true;
    },
  };
  removers.push(registerLeaveGuard(entry));
  /** The user answered: the work is saved or given up, and the leave goes on. */
  const letGo = () => {
    held.busy = false;
    held.proceed?.();
  };
  return { held, letGo };
}

describe("leave guards", () => {
  it("leaves at once when no guard holds work", () => {
    const idle = guard();
    idle.held.busy = false;
    const proceed = vi.fn();
    requestLeave(proceed);
    expect(proceed).toHaveBeenCalledTimes(1);
    expect(holdLeave(proceed)).toBe(false);
    expect(proceed).toHaveBeenCalledTimes(1);
  });

  it("waits for every guard with work, one after the other, then leaves once", () => {
    const first = guard();
    const second = guard();
    const proceed = vi.fn();
    requestLeave(proceed);
    expect(proceed).not.toHaveBeenCalled();
    expect(second.held.proceed).toBeNull();

    first.letGo();
    expect(proceed).not.toHaveBeenCalled();
    expect(second.held.proceed).not.toBeNull();
    second.letGo();
    expect(proceed).toHaveBeenCalledTimes(1);
  });

  it.each([
    { asked: "the page", scope: undefined, holdsScoped: true, holdsPageWide: true },
    { asked: "the edit of this guard", scope: "edit-a", holdsScoped: true, holdsPageWide: false },
    { asked: "another edit", scope: "edit-b", holdsScoped: false, holdsPageWide: false },
  ])("a leave of $asked asks the guards it concerns", ({ scope, holdsScoped, holdsPageWide }) => {
    const scoped = guard("edit-a");
    const pageWide = guard();
    const proceed = vi.fn();
    const held = holdLeave(proceed, scope);
    expect(held).toBe(holdsScoped || holdsPageWide);
    expect(scoped.held.proceed !== null).toBe(holdsScoped);
    // The guards are asked in turn: the page-wide one is reached only once the scoped one lets go.
    if (holdsScoped) scoped.letGo();
    expect(pageWide.held.proceed !== null).toBe(holdsPageWide);
  });
});

describe("link clicks", () => {
  function link(href: string, attributes: Record<string, string> = {}): HTMLAnchorElement {
    const anchor = document.createElement("a");
    anchor.href = href;
    anchor.textContent = "go";
    for (const [name, value] of Object.entries(attributes)) anchor.setAttribute(name, value);
    document.body.append(anchor);
    return anchor;
  }

  function watch() {
    removers.push(guardLinkClicks(document));
    const reached: MouseEvent[] = [];
    const onClick = (event: MouseEvent) => {
      reached.push(event);
      // The test page itself never navigates.
      event.preventDefault();
    };
    document.addEventListener("click", onClick);
    removers.push(() => document.removeEventListener("click", onClick));
    return reached;
  }

  interface LinkCase {
    case: string;
    href: string;
    attributes?: Record<string, string>;
    init?: MouseEventInit;
    held: boolean;
  }

  it.each<LinkCase>([
    { case: "another page of the interface", href: "/admin/server", held: true },
    { case: "with a query", href: "/bank-payments?tab=2", held: true },
    { case: "the page shown", href: "/bank-payments", held: false },
    { case: "another site", href: "https://example.com/admin", held: false },
    { case: "a new window", href: "/admin/server", attributes: { target: "_blank" }, held: false },
    { case: "a download", href: "/report.csv", attributes: { download: "" }, held: false },
    { case: "Ctrl held", href: "/admin/server", init: { ctrlKey: true }, held: false },
    { case: "the middle button", href: "/admin/server", init: { button: 1 }, held: false },
  ])("a link to $case is held: $held", ({ href, attributes, init, held }) => {
    window.history.replaceState(null, "", "/bank-payments");
    const work = guard();
    const reached = watch();
    const anchor = link(href, attributes);
    anchor.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ...init }));
    expect(reached).toHaveLength(held ? 0 : 1);
    expect(work.held.proceed !== null).toBe(held);
  });

  it("makes the held click again once the guard lets it go, and lets it through", () => {
    window.history.replaceState(null, "", "/bank-payments");
    const work = guard();
    const reached = watch();
    const anchor = link("/dashboard");
    anchor.click();
    expect(reached).toHaveLength(0);
    work.letGo();
    expect(reached).toHaveLength(1);
    expect(reached[0].target).toBe(anchor);
  });

  it("lets every click through while no guard holds work", () => {
    window.history.replaceState(null, "", "/bank-payments");
    guard().held.busy = false;
    const reached = watch();
    link("/dashboard").click();
    expect(reached).toHaveLength(1);
  });
});
