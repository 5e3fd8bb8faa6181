// A read a dialog shows fresh at each opening: read through the query cache
// when the dialog opens (and again when asked), and shown only once read
// since then, never what an earlier opening was shown or asked for. Reads that end while
// it stays open (a reconnection, a pushed change, another reader's) are
// shown as they come.

import { useQuery, useQueryClient, type QueryKey, type UseQueryOptions } from "@tanstack/react-query";
import { useEffect, useState } from "react";

/** How many reads of a query have ended, with data and with a failure. */
interface ReadMarks {
  data: number;
  errors: number;
}

/** The marks at an opening, and the key to ask anew when a read from before it was still under way. */
interface Opening extends ReadMarks {
  askAnew: QueryKey | null;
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

export function useReadAtOpening<T, K extends QueryKey>(
  options: UseQueryOptions<T, Error, T, K>,
  open: boolean,
): ReadAtOpening<T> {
  const client = useQueryClient();
  const query = useQuery({ ...options, enabled: open });
  const { queryKey } = options;
  const marksNow = (): ReadMarks => {
    const state = client.getQueryState(queryKey);
    return { data: state?.dataUpdateCount ?? 0, errors: state?.errorUpdateCount ?? 0 };
  };
  const marks = marksNow();
  const [since, setSince] = useState<Opening>({ ...marks, askAnew: null });
  const opening = open ? JSON.stringify(queryKey) : null;
  const [openedAs, setOpenedAs] = useState<string | null>(null);
  if (openedAs !== opening) {
    setOpenedAs(opening);
    const underWay = opening !== null && client.getQueryState(queryKey)?.fetchStatus === "fetching";
    setSince({ ...marks, askAnew: underWay ? queryKey : null });
  }
  // A read asked before this opening and still under way (the dialog was closed and opened
  // again meanwhile) may answer for what has changed since: it is dropped and asked anew.
  useEffect(() => {
    const key = since.askAnew;
    if (key)
      void client
        .cancelQueries({ queryKey: key, exact: true })
        .then(() => client.refetchQueries({ queryKey: key, exact: true }));
  }, [client, since]);

  const read = open && marks.data > since.data;
  const data = read ? (query.data ?? null) : null;
  const failure = open && marks.errors > since.errors && !query.isFetching ? query.error : null;
  const readAgain = () => {
    setSince({ ...marksNow(), askAnew: null });
    void client.refetchQueries({ queryKey, exact: true });
  };
  return {
    data,
    read,
    loading: open && data === null && marks.errors === since.errors,
    failure,
    reading: query.isFetching,
    readAgain,
  };
}
