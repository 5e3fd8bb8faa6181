// Waiting for what the page shows in tests that fake the timers. Testing
// Library's waits time themselves with the faked setTimeout (and never end),
// and vitest's own wait moves the fake clock on with every try, which a test
// of a delay must not have. This one checks again on the real clock, with
// React's updates flushed between tries, and leaves the fake clock where it is.

import { act } from "@testing-library/react";

// Taken when the test file loads, before a test fakes them.
const realSetTimeout = globalThis.setTimeout;
const realNow = performance.now.bind(performance);

/** Resolves once `check` passes; fails with its last error after `timeoutMs` of real time. */
export async function untilShown(check: () => void, timeoutMs = 10_000): Promise<void> {
  const started = realNow();
  for (;;) {
    let failure: unknown = null;
    await act(async () => {
      try {
        check();
      } catch (error) {
        failure = error;
      }
    });
    if (failure === null) return;
    if (realNow() - started > timeoutMs) throw failure;
    await act(() => new Promise<void>((resolve) => realSetTimeout(resolve, 10)));
  }
}

/**
 * Lets the replies a test has given run their course before it checks that
 * they changed nothing: what a reply sets off in promise callbacks is done
 * before the next task, which this waits for on the real clock.
 */
export async function afterGivenReplies(): Promise<void> {
  await act(() => new Promise<void>((resolve) => realSetTimeout(resolve, 0)));
}
