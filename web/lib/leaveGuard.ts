// Work that would be lost by leaving where the user is: a row form with
// values it cannot save on its own. Every way out of a page (a link, a
// navigation shortcut, the working year, sign-out, another row opened in
// place of the edited one) asks here first; a guard that holds unsaved work
// takes the leave over, asks the user, and lets it go on once the work is
// saved or given up, or drops it when the user stays.

export interface LeaveGuard {
  /**
   * The edit the guard stands for, when that edit can be left alone (another
   * row opened in its place); absent: the guard is asked only when the whole
   * page is left.
   */
  scope?: unknown;
  /**
   * Whether leaving now would lose work. When it would, the guard keeps
   * `proceed` and answers true: it runs `proceed` later, once nothing stands
   * in the way any more, or never when the user stays.
   */
  hold(proceed: () => void): boolean;
}

const guards = new Set<LeaveGuard>();

/** Adds a guard; returns the function that removes it. */
export function registerLeaveGuard(guard: LeaveGuard): () => void {
  guards.add(guard);
  return () => {
    guards.delete(guard);
  };
}

/**
 * Asks the guards (only those of `scope` when one is given) in turn; the
 * first that holds unsaved work takes the leave over and true is answered.
 * When that guard lets the leave go on, the guards are asked again, so a
 * second one with unsaved work asks too. False: nothing stands in the way,
 * and `proceed` is not run.
 */
export function holdLeave(proceed: () => void, scope?: unknown): boolean {
  for (const guard of [...guards]) {
    if (scope !== undefined && guard.scope !== scope) continue;
    if (guard.hold(() => requestLeave(proceed, scope))) return true;
  }
  return false;
}

/** Leaves at once when nothing stands in the way, else once the guard that asks lets it. */
export function requestLeave(proceed: () => void, scope?: unknown): void {
  if (!holdLeave(proceed, scope)) proceed();
}

/** An anchor clicked now is let through: its leave was already allowed. */
let passing: HTMLAnchorElement | null = null;

function leavingAnchor(event: MouseEvent): HTMLAnchorElement | null {
  if (event.defaultPrevented || event.button !== 0) return null;
  if (event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return null;
  const target = event.target instanceof Element ? event.target : null;
  const anchor = target?.closest("a[href]");
  if (!(anchor instanceof HTMLAnchorElement) || anchor === passing) return null;
  if ((anchor.target && anchor.target !== "_self") || anchor.hasAttribute("download")) return null;
  const to = new URL(anchor.href, window.location.href);
  const here = window.location;
  if (to.origin !== here.origin) return null;
  // A link to the page already shown does not leave it.
  if (to.pathname === here.pathname && to.search === here.search) return null;
  return anchor;
}

/**
 * Holds back clicks on the interface's own links while a guard has unsaved
 * work; the click is made again once the guard lets the leave go on. Watches
 * clicks before any other handler sees them; returns the function that stops.
 */
export function guardLinkClicks(root: Document = document): () => void {
  const onClick = (event: MouseEvent) => {
    const anchor = leavingAnchor(event);
    if (!anchor) return;
    const held = holdLeave(() => {
      if (!anchor.isConnected) return;
      passing = anchor;
      try {
        anchor.click();
      } finally {
        passing = null;
      }
    });
    if (!held) return;
    event.preventDefault();
    event.stopPropagation();
  };
  root.addEventListener("click", onClick, true);
  return () => root.removeEventListener("click", onClick, true);
}
