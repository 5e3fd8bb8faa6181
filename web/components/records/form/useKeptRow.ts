"use client";

// A row form's side of the row kept over a return to the sign-in page: while
// open, the form offers its unsaved values (the fields changed since it last
// matched the server) to be kept; opened to restore a kept row, it opens with
// the kept values over its own, which still count as unsaved.

import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { registerUnsavedRow, restoredValuesFor, settleRestoredValues } from "@/lib/keptRow";
import { changedFormKeys, type FormValues } from "./formLogic";
import type { FormValuesApi } from "./useFormValues";

/** The kept values this form opens with, read once when it opens; null when it restores nothing. */
export function useRestoredValues(entityType: string, recordId: string | null): Record<string, unknown> | null {
  const [restored] = useState(() => restoredValuesFor(entityType, recordId));
  useEffect(() => {
    if (restored) settleRestoredValues();
  }, [restored]);
  return restored;
}

export interface KeptRowOptions<V extends FormValues> {
  entityType: string;
  recordId: string | null;
  form: FormValuesApi<V>;
  /** With restored values: the values the form would have opened with, what the server holds. */
  restoredOver: (() => V) | null;
  /** Whether the form is closed already: it then holds nothing to keep. */
  isClosed: () => boolean;
  /** Ends the form without saving: its values are kept instead. */
  release: () => void;
}

export function useKeptRow<V extends FormValues>({
  entityType,
  recordId,
  form,
  restoredOver,
  isClosed,
  release,
}: KeptRowOptions<V>) {
  const latest = useRef({ isClosed, release });
  useLayoutEffect(() => {
    latest.current = { isClosed, release };
  });
  const { valuesRef, snapshotRef } = form;

  // Restored values are not saved yet: the form measures them against what it would have opened with.
  const baseline = useRef(restoredOver);
  useLayoutEffect(() => {
    if (baseline.current) snapshotRef.current = baseline.current();
    baseline.current = null;
  }, [snapshotRef]);

  useEffect(
    () =>
      registerUnsavedRow({
        read: () => {
          if (latest.current.isClosed()) return null;
          const values = valuesRef.current;
          const keys = changedFormKeys(values, snapshotRef.current);
          return { entityType, recordId, changes: Object.fromEntries(keys.map((key) => [key, values[key]])) };
        },
        release: () => latest.current.release(),
      }),
    [entityType, recordId, valuesRef, snapshotRef],
  );
}
