// Work the window does when it has nothing else to do.

interface IdleHost {
  requestIdleCallback?: (callback: () => void) => number;
  cancelIdleCallback?: (handle: number) => void;
}

/**
 * Runs `work` once the page is idle: at its next idle period where the
 * engine tells them (`requestIdleCallback`), else in a task of its own
 * (`setTimeout`, as in web views without idle periods). Gives the function
 * that calls it off; once run, that does nothing.
 */
export function whenIdle(work: () => void, host: IdleHost = globalThis as IdleHost): () => void {
  if (typeof host.requestIdleCallback === "function" && typeof host.cancelIdleCallback === "function") {
    const handle = host.requestIdleCallback(() => work());
    return () => host.cancelIdleCallback!(handle);
  }
  const timer = setTimeout(work, 0);
  return () => clearTimeout(timer);
}
