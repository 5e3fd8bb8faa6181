"use client";

// A form over a server read, keeping the rules of `serverForm.ts`: it is
// offered for saving only once read (a failed read says so, with a way to
// read again), typing wins over every read, the untouched fields follow the
// server, and a save writes the changed fields over the server's copy as it
// is when the save runs. What is typed while a save runs stays, unsaved.

import { useQueries, useQueryClient, type DataTag, type QueryKey, type UseQueryOptions } from "@tanstack/react-query";
import { useLayoutEffect, useRef, useState } from "react";
import { formatError } from "@/lib/api";
import { useReadsAtOpening } from "@/lib/queries";
import { same } from "./fieldsLeftAlone";
import { UNREAD, afterSave, changedKeys, followServer, hasUnsaved, writtenOver, type ServerFormState } from "./serverForm";

/** The server's copy of what a form edits, as the form shows it. */
export interface ServerRead<T extends object> {
  /** The server's copy as last read; null until read, and when the read was emptied (the session ended). */
  form: T | null;
  /** Why the read failed, while there is nothing read to show. */
  failure: string | null;
  /** Reads again (the failed read's button). */
  retry: () => void;
  /** Reads the server's copy anew, for a save to write over; throws when it cannot be read. */
  readNow: () => Promise<T>;
  /**
   * Marks the read stale, so it is read again while shown: after a write from
   * here, another window's save that reached the server while this write's
   * reply was on its way shows, not the older copy sent here.
   */
  readAgain: () => Promise<void>;
}

/** What a save writes: the form as sent (the changed fields over the server's copy now) and the fields changed here. */
export interface FormWrite<T extends object> {
  values: T;
  changed: (keyof T & string)[];
}

export type ServerFormStatus = "loading" | "failed" | "ready";

/**
 * The state of a form over `read`. `save(write)` sends through `write`, which
 * answers the server's copy once stored (or nothing when it stored the form
 * as sent); a save fails as `write` or the read before it fails, and nothing
 * typed is lost then.
 */
export function useServerForm<T extends object>(read: ServerRead<T>) {
  const [state, setState] = useState<ServerFormState<T>>(() => followServer(UNREAD, read.form));
  // The server's copy this form last followed: a new copy (a read, a push) is followed once, in the render that sees it.
  const [followed, setFollowed] = useState(read.form);
  let current = state;
  if (followed !== read.form) {
    current = followServer(state, read.form);
    setFollowed(read.form);
    setState(current);
  }
  const [saving, setSaving] = useState(false);
  // What the handlers read between renders: an edit or a save's end counts at once.
  const latest = useRef({ state: current, read, saving: false });
  useLayoutEffect(() => {
    latest.current = { ...latest.current, state: current, read };
  });

  const commit = (next: ServerFormState<T>) => {
    latest.current = { ...latest.current, state: next };
    setState(next);
  };

  /** Changes the form as shown; nothing changes before the server's copy was read. */
  const edit = (change: (values: T) => T) => {
    const now = latest.current.state;
    if (now.values !== null) commit({ ...now, values: change(now.values) });
  };

  const save = async (write: (sent: FormWrite<T>) => Promise<T | void>): Promise<boolean> => {
    const { state: asked, read: reader, saving: busy } = latest.current;
    if (busy || asked.values === null || asked.base === null) return false;
    const [values, base] = [asked.values, asked.base];
    latest.current.saving = true;
    setSaving(true);
    try {
      const now = await reader.readNow();
      const sent = writtenOver(values, base, now);
      const stored = (await write({ values: sent, changed: changedKeys(asked) })) ?? sent;
      commit(afterSave(latest.current.state, values, stored, base));
      await reader.readAgain();
      return true;
    } finally {
      latest.current.saving = false;
      setSaving(false);
    }
  };

  const status: ServerFormStatus = current.values !== null ? "ready" : read.failure !== null ? "failed" : "loading";
  return {
    status,
    /** The form as shown; null until read. */
    values: current.values,
    /** The read's failure, while nothing was read. */
    failure: status === "failed" ? read.failure : null,
    retry: read.retry,
    saving,
    /** Whether Save may run: read, and no save under way. */
    canSave: status === "ready" && !saving,
    edit,
    /** Sets one field. */
    set: <K extends keyof T>(key: K, value: T[K]) => edit((values) => ({ ...values, [key]: value })),
    save,
    /** The fields changed here and not saved, as of this render. */
    changed: changedKeys(current),
    /** Whether something typed is not saved yet, as of now (for the leave question). */
    hasUnsavedChanges: () => hasUnsaved(latest.current.state),
    /** Gives up what was typed: every field shows the server's copy. */
    discard: () => {
      const now = latest.current.state;
      commit({ ...now, values: now.base });
    },
  };
}

/** Why a form cannot be saved when what it edits was removed on the server. */
const GONE = "It is no longer on the server: it was removed meanwhile.";

/** The data of each read of a list of queries' options, in their order. */
type ReadData<Q extends readonly unknown[]> = {
  [I in keyof Q]: Q[I] extends { queryKey: DataTag<QueryKey, infer R, Error> } ? R : never;
};

/** The options of a read of the cache, as `queryOptions` makes them: the key tagged with the data read. */
type ReadOptions = { queryKey: DataTag<QueryKey, unknown, Error> };

/** The options as the cache takes them, whatever the data each reads. */
const asOptions = (options: ReadOptions) => options as unknown as UseQueryOptions;

/** Where a form's reads stand: the data of every one once all are read, or why one failed. */
interface ReadsState {
  data: readonly unknown[] | null;
  failure: unknown;
  retry: () => void;
}

/**
 * The `ServerRead` of reads that stand as `reads` says: `formOf` makes the
 * form of their data (null when it holds nothing this form edits; it throws
 * when a stored value cannot be read, which is a failed read). The form keeps
 * its object while its content is the same, so a read that changed nothing
 * changes nothing on the form.
 */
function useFormOfReads<const Q extends readonly ReadOptions[], T extends object>(
  queries: Q,
  reads: ReadsState,
  formOf: (data: ReadData<Q>) => T | null,
): ServerRead<T> {
  const client = useQueryClient();
  let next: T | null = null;
  let unreadable: unknown = null;
  if (reads.data !== null) {
    try {
      next = formOf(reads.data as ReadData<Q>);
    } catch (failure) {
      unreadable = failure;
    }
  }
  const [kept, setKept] = useState(next);
  const form = same(kept, next) ? kept : next;
  if (form !== kept) setKept(form);
  const failure =
    form !== null
      ? null
      : reads.failure !== null
        ? formatError(reads.failure)
        : unreadable !== null
          ? formatError(unreadable)
          : reads.data !== null
            ? GONE
            : null;
  return {
    form,
    failure,
    retry: reads.retry,
    readAgain: async () => {
      await Promise.all(queries.map(({ queryKey }) => client.invalidateQueries({ queryKey, exact: true })));
    },
    readNow: async () => {
      const data = await Promise.all(queries.map((options) => client.fetchQuery({ ...asOptions(options), staleTime: 0 })));
      const fresh = formOf(data as ReadData<Q>);
      if (fresh === null) throw new Error(GONE);
      return fresh;
    },
  };
}

/**
 * A `ServerRead` of queries of the cache, read together: `formOf` makes the
 * form of their data once every one is read (null when it holds nothing this
 * form edits, such as a rule deleted meanwhile; it throws when a stored value
 * cannot be read).
 */
export function useQueriesRead<const Q extends readonly ReadOptions[], T extends object>(
  queries: Q,
  formOf: (data: ReadData<Q>) => T | null,
): ServerRead<T> {
  const results = useQueries({ queries: queries.map(asOptions) });
  const read = results.every((result) => result.data !== undefined);
  const failed = results.find((result) => result.data === undefined && result.isError && !result.isFetching);
  const reads: ReadsState = {
    data: read ? results.map((result) => result.data) : null,
    failure: failed ? failed.error : null,
    retry: () => {
      for (const result of results) if (result.isError) void result.refetch();
    },
  };
  return useFormOfReads(queries, reads, formOf);
}

/** A `ServerRead` of one query of the cache (see `useQueriesRead`). */
export function useQueryRead<const O extends ReadOptions, T extends object>(
  options: O,
  formOf: (data: ReadData<[O]>[0]) => T | null,
): ServerRead<T> {
  return useQueriesRead([options], ([data]) => formOf(data));
}

/**
 * A `ServerRead` of queries read fresh at each opening of a dialog (see
 * `useReadsAtOpening`): nothing while closed, and at an opening nothing until
 * every one was read since, so a form never shows what an earlier opening
 * read. Reads that end while it is open are followed as `useQueriesRead`'s.
 */
export function useQueriesReadAtOpening<const Q extends readonly ReadOptions[], T extends object>(
  queries: Q,
  open: boolean,
  formOf: (data: ReadData<Q>) => T | null,
): ServerRead<T> {
  const reads = useReadsAtOpening(queries, open);
  return useFormOfReads(queries, { data: reads.data, failure: reads.failure, retry: reads.readAgain }, formOf);
}
