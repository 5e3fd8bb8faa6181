"use client";

// A row form's side of the row kept over a return to the sign-in page: while
// open, the form offers its unsaved values (the fields changed since it last
// matched the server) to be kept; opened to restore a kept row, it takes the
// kept values over what it opened with.

import { useEffect, useLayoutEffect, useRef } from "react";
import { registerUnsavedRow, takeRestoredValues } from "@/lib/keptRow";
import { changedFormKeys, type FormValues } from "./formLogic";
import type { FormValuesApi } from "./useFormValues";

export interface KeptRowOptions<V extends FormValues> {
  entityType: string;
  recordId: string | null;
  form: FormValuesApi<V>;
  /** Whether the form is closed already: it then holds nothing to keep. */
  isClosed: () => boolean;
  /** Ends the form without saving: its values are kept instead. */
  release: () => void;
}

export function useKeptRow<V extends FormValues>({ entityType, recordId, form, isClosed, release }: KeptRowOptions<V>) {
  const latest = useRef({ isClosed, release });
  useLayoutEffect(() => {
    latest.current = { isClosed, release };
  });
  const { valuesRef, snapshotRef, setValues } = form;

  useEffect(() => {
    const restored = takeRestoredValues(entityType, recordId);
    if (restored) setValues({ ...valuesRef.current, ...restored });
    return registerUnsavedRow({
      read: () => {
        if (latest.current.isClosed()) return null;
        const values = valuesRef.current;
        const keys = changedFormKeys(values, snapshotRef.current);
        return { entityType, recordId, changes: Object.fromEntries(keys.map((key) => [key, values[key]])) };
      },
      release: () => latest.current.release(),
    });
  }, [entityType, recordId, valuesRef, snapshotRef, setValues]);
}
