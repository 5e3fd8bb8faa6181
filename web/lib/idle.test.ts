import { afterEach, describe, expect, it, vi } from "vitest";
import { whenIdle } from "./idle";

/** A host with idle periods the test starts by hand. */
function idleHost() {
  const waiting = new Map<number, () => void>();
  let next = 1;
  return {
    requestIdleCallback: (callback: () => void) => {
      waiting.set(next, callback);
      return next++;
    },
    cancelIdleCallback: (handle: number) => void waiting.delete(handle),
    runIdle: () => {
      const callbacks = [...waiting.values()];
      waiting.clear();
      for (const callback of callbacks) callback();
    },
  };
}

describe("whenIdle", () => {
  afterEach(() => vi.useRealTimers());

  it.each([
    ["runs at the next idle period", false, 1],
    ["runs nothing once called off", true, 0],
  ])("with idle periods, %s", (_name, callOff, runs) => {
    const host = idleHost();
    const work = vi.fn();
    const stop = whenIdle(work, host);
    expect(work).not.toHaveBeenCalled();
    if (callOff) stop();
    host.runIdle();
    expect(work).toHaveBeenCalledTimes(runs);
    stop();
    expect(work).toHaveBeenCalledTimes(runs);
  });

  it.each([
    ["runs in a task of its own", false, 1],
    ["runs nothing once called off", true, 0],
  ])("without idle periods, %s", (_name, callOff, runs) => {
    vi.useFakeTimers();
    const work = vi.fn();
    const stop = whenIdle(work, {});
    expect(work).not.toHaveBeenCalled();
    if (callOff) stop();
    vi.runAllTimers();
    expect(work).toHaveBeenCalledTimes(runs);
  });
});
