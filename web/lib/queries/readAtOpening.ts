// A read a dialog shows fresh at each opening: read through the query cache
// when the dialog opens (and again when asked), and shown only once read
// since then, never what an earlier opening was shown or asked for. Reads that end while
// it stays open (a reconnection, a pushed change, another reader's) are
// shown as they come.

import { useQueries, useQueryClient, type QueryKey, type UseQueryOptions } from "@tanstack/react-query";
import { useEffect, useState } from "react";

/** How many reads of a query have ended, with data and with a failure. */
interface ReadMarks {
  data: number;
  errors: number;
}

/** The marks of each read at an opening, and the keys to ask anew whose reads from before it were still under way. */
interface Opening {
  marks: ReadMarks[];
  askAnew: QueryKey[];
}

export interface ReadAtOpening<T> {
  /** What was read since the opening; null until then, and while closed. */
  data: T | null;
  /** Open, and read since the opening (for a read that may answer null). */
  read: boolean;
  /** Open, and neither read nor failed since the opening. */
  loading: boolean;
  /** The failure of a read ended since the opening (a new object for each failure). */
  failure: Error | null;
  /** A read is under way. */
  reading: boolean;
  /** Reads again now; until it ends the dialog shows nothing read before. */
  readAgain: () => void;
}

/** Several reads shown together, each fresh at the opening (see `useReadsAtOpening`). */
export interface ReadsAtOpening {
  /** The data of every read, in their order, once each was read since the opening; null until then, and while closed. */
  data: unknown[] | null;
  /** A read failed since the opening. */
  failed: boolean;
  /** The failure of the first read that failed since the opening and is not under way again. */
  failure: Error | null;
  /** A read is under way. */
  reading: boolean;
  /** Reads every one again now; until they end the dialog shows nothing read before. */
  readAgain: () => void;
}

/** The options of a read of the cache, whatever it reads. */
interface ReadOptions {
  queryKey: QueryKey;
}

/** The reads of `queries`, shown together and only once each was read since the dialog opened. */
export function useReadsAtOpening(queries: readonly ReadOptions[], open: boolean): ReadsAtOpening {
  const client = useQueryClient();
  const results = useQueries({ queries: queries.map((options) => ({ ...(options as UseQueryOptions), enabled: open })) });
  const keys = queries.map((options) => options.queryKey);
  const marksNow = (): ReadMarks[] =>
    keys.map((key) => {
      const state = client.getQueryState(key);
      return { data: state?.dataUpdateCount ?? 0, errors: state?.errorUpdateCount ?? 0 };
    });
  const marks = marksNow();
  const [since, setSince] = useState<Opening>({ marks, askAnew: [] });
  const opening = open ? JSON.stringify(keys) : null;
  const [openedAs, setOpenedAs] = useState<string | null>(null);
  if (openedAs !== opening) {
    setOpenedAs(opening);
    const underWay = opening === null ? [] : keys.filter((key) => client.getQueryState(key)?.fetchStatus === "fetching");
    setSince({ marks, askAnew: underWay });
  }
  // A read asked before this opening and still under way (the dialog was closed and opened
  // again meanwhile) may answer for what has changed since: it is dropped and asked anew.
  useEffect(() => {
    for (const key of since.askAnew)
      void client
        .cancelQueries({ queryKey: key, exact: true })
        .then(() => client.refetchQueries({ queryKey: key, exact: true }));
  }, [client, since]);

  // The marks of the opening (none yet in the render that sees a new opening, which is drawn again at once).
  const at = (index: number): ReadMarks => since.marks[index] ?? { data: Infinity, errors: Infinity };
  const read = open && marks.every((mark, index) => mark.data > at(index).data);
  const failedAt = open
    ? results.findIndex((result, index) => marks[index].errors > at(index).errors && !result.isFetching)
    : -1;
  return {
    data: read ? results.map((result) => result.data) : null,
    failed: open && marks.some((mark, index) => mark.errors > at(index).errors),
    failure: failedAt >= 0 ? results[failedAt].error : null,
    reading: results.some((result) => result.isFetching),
    readAgain: () => {
      setSince({ marks: marksNow(), askAnew: [] });
      for (const key of keys) void client.refetchQueries({ queryKey: key, exact: true });
    },
  };
}

export function useReadAtOpening<T, K extends QueryKey>(
  options: UseQueryOptions<T, Error, T, K>,
  open: boolean,
): ReadAtOpening<T> {
  const reads = useReadsAtOpening([options], open);
  const data = reads.data === null ? null : ((reads.data[0] as T | undefined) ?? null);
  return {
    data,
    read: reads.data !== null,
    loading: open && data === null && !reads.failed,
    failure: reads.failure,
    reading: reads.reading,
    readAgain: reads.readAgain,
  };
}
