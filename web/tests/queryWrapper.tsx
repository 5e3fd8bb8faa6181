// Component tests render inside a cache of server reads of their own: a fresh
// client per test, tied to the window's changes and the session as the page's
// is until the test ends, with no retries and nothing collected meanwhile. A
// test starts as in a window whose session gate found a user signed in on
// its connection, so the reads for a user run.

import { notifyManager, type QueryClient } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { onTestFinished } from "vitest";
import { ServerDataProvider } from "@/components/shell/ServerDataProvider";
import { connectQueryClient, createQueryClient } from "@/lib/queries";
import { noteUserKnown } from "@/lib/session";

// Components hear of a settled read in the same turn as the reply's other
// effects, as they did before reads went through the cache, not a timer later.
notifyManager.setScheduler(queueMicrotask);

/** A client for one test, tied to the window's changes and the session until the test ends. */
export function freshQueryClient(): QueryClient {
  const client = createQueryClient();
  const defaults = client.getDefaultOptions();
  client.setDefaultOptions({ ...defaults, queries: { ...defaults.queries, retry: false, gcTime: Infinity } });
  const disconnect = connectQueryClient(client);
  noteUserKnown();
  onTestFinished(() => {
    disconnect();
    client.clear();
  });
  return client;
}

/** A wrapper for `render`/`renderHook` and the client it provides; every render with it shares that client. */
export function queryWrapper(client: QueryClient = freshQueryClient()) {
  function Wrapper({ children }: { children: ReactNode }) {
    return <ServerDataProvider client={client}>{children}</ServerDataProvider>;
  }
  return { client, wrapper: Wrapper };
}
