// The page's cache of server reads. One `QueryClient` serves the whole page
// (given to the components by `ServerDataProvider`); `connectQueryClient`
// keeps it true to the server: the `DATA_CHANGED` pushes (and the local
// notices raised under that name), and the few other window events that
// change what the server holds, make the reads they concern stale in one
// place, `changes.ts`; a reconnection makes every read stale, as pushes may
// have been missed while away; the end of a session empties it, so the next
// user never meets the last one's data, not even in the bar still shown
// until the page is left.
//
// Its reads for a user wait while no user is known on the connection
// (`isUserKnown`): the cache takes that as its network being down, so a read
// asked for meanwhile (the reads a reconnection makes stale among them) is
// held without being sent, and goes out once the session gate finds a user
// signed in; when the gate finds none, the end of the session drops it
// unsent. The browser's own idea of being online plays no part. The reads that
// need no user (`networkMode: "always"`) run at any time.

import { QueryCache, QueryClient, onlineManager } from "@tanstack/react-query";
import { DATA_CHANGED, WS_RECONNECTED, onWindowEvent, type WindowEventName } from "../events";
import { logger } from "../logger";
import { isUserKnown, onSessionEnded, onUserKnownChange } from "../session";
import { READS_CHANGED_BY_EVENT, applyDataChange, invalidateReads } from "./changes";
import { commandOf } from "./keys";

/** The caches' reads run while a user is known on the connection, and wait otherwise. */
function readWhileUserKnown(): void {
  onlineManager.setEventListener((setOnline) => {
    setOnline(isUserKnown());
    return onUserKnownChange(setOnline);
  });
}

/**
 * A cache as the window uses it: a read that fails is logged once, whoever
 * asked, and reported at once (no retries behind the user's back); focus or
 * the browser's idea of being online refetches nothing, the socket's own
 * reconnection does. Reads are read again when a component asks for them
 * after they went stale; those the pushes keep current say so with a longer
 * `staleTime` of their own. Reads for a user wait while none is known on
 * the connection (see above).
 */
export function createQueryClient(): QueryClient {
  readWhileUserKnown();
  return new QueryClient({
    queryCache: new QueryCache({
      onError: (failure, query) => logger.error(`[Query] ${commandOf(query.queryKey) ?? "read"} failed:`, failure),
    }),
    defaultOptions: {
      queries: { retry: false, refetchOnWindowFocus: false, refetchOnReconnect: false },
      mutations: { retry: false },
    },
  });
}

/**
 * Empties the cache at the end of a session. A read under way is cancelled
 * with its query, so its reply lands nowhere. A read a component still shows
 * (the bar's inbox and user, shown until the page is left) is emptied where
 * it is, so the component shows nothing of the user, and is not read again
 * until a component asks anew, as a read for a user who is gone would only
 * fail; every other read is removed.
 */
function forgetSession(client: QueryClient): void {
  const cache = client.getQueryCache();
  for (const query of cache.getAll()) {
    if (query.getObserversCount() > 0) query.reset();
    else cache.remove(query);
  }
}

/** Ties `client` to the window's changes and the session; the returned function unties it. */
export function connectQueryClient(client: QueryClient): () => void {
  const stops = [
    onWindowEvent(DATA_CHANGED, (change) => applyDataChange(client, change)),
    ...Object.entries(READS_CHANGED_BY_EVENT).map(([event, commands]) =>
      onWindowEvent(event as WindowEventName, () => invalidateReads(client, commands)),
    ),
    onWindowEvent(WS_RECONNECTED, () => void client.invalidateQueries()),
    onSessionEnded(() => forgetSession(client)),
  ];
  return () => {
    for (const stop of stops) stop();
  };
}
