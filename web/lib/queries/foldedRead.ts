// A cached read asked for again in bursts (a run of pushed changes, refreshes
// asked while a read runs): one read at a time and, however often it is asked
// meanwhile, exactly one more after the read under way; none after a read the
// end of the session cancelled. A failure keeps what the cache holds (the
// cache logs it) and does not stop the read that follows.

import { isCancelledError, type FetchQueryOptions, type Query, type QueryClient, type QueryKey } from "@tanstack/react-query";

/** The read that follows the one running, per cached read. */
const followUps = new WeakMap<Query, Promise<void>>();

/** Reads `options`' query again as above; the promise ends with the read asked for. */
export function readAgainFolded<T, K extends QueryKey>(
  client: QueryClient,
  options: FetchQueryOptions<T, Error, T, K>,
): Promise<void> {
  // Answers whether the read ended in an answer or a failure rather than being cancelled.
  const read = () =>
    client.fetchQuery({ ...options, staleTime: 0 }).then(
      () => true,
      (failure: unknown) => !isCancelledError(failure),
    );
  const query = client.getQueryCache().find({ queryKey: options.queryKey, exact: true });
  if (!query || query.state.fetchStatus !== "fetching") return read().then(() => undefined);
  let next = followUps.get(query);
  if (!next) {
    next = read().then(async (ended) => {
      followUps.delete(query);
      if (ended) await read();
    });
    followUps.set(query, next);
  }
  return next;
}
