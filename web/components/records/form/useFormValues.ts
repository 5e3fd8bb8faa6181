"use client";

// The values and field errors of a row form, held twice: in state for
// drawing, and in refs for the event handlers, which always read the latest,
// also between renders. The snapshot is what the server is known to hold.

import { useCallback, useRef, useState, type MutableRefObject } from "react";
import { DEFAULT_DATE_FORMAT } from "@/lib/dateFormatUtils";
import type { ColumnMeta, DocumentConfig, PageConfig, RequiredFieldsMap } from "@/lib/types";
import type { TableRecord } from "../table/types";
import { formSnapshot, type FieldErrors, type FormValues } from "./formLogic";
import type { FormValidationContext, RowFormConfig } from "./rowFormConfig";

/** What the form's handlers read of its props: always those of the last render. */
export interface RowFormLatest<V extends FormValues, R extends TableRecord> {
  initialData: R | undefined;
  requiredFields: RequiredFieldsMap | undefined;
  year: number;
  config: RowFormConfig<V, R>;
  onSuccess: () => void;
  onCancel: () => void;
  /** The add row's create went through with this record. */
  onCreated: ((record: R) => void) | undefined;
  columnTypes: Record<string, ColumnMeta>;
  documentConfigs: readonly DocumentConfig[];
  pageConfig: PageConfig | null | undefined;
}

/** `initialValues` gives the values the form opens with; it is called once. */
export function useFormValues<V extends FormValues, R extends TableRecord>(
  latestRef: MutableRefObject<RowFormLatest<V, R>>,
  initialValues: () => V,
) {
  const [values, setValuesState] = useState<V>(initialValues);
  const [errors, setErrorsState] = useState<FieldErrors>({});
  const valuesRef = useRef(values);
  const errorsRef = useRef(errors);
  /** The values last known to match the server: what "unsaved" is measured against. */
  const snapshotRef = useRef<V>(values);

  const setValues = useCallback((next: V) => {
    valuesRef.current = next;
    setValuesState(next);
  }, []);
  const setErrors = useCallback((next: FieldErrors) => {
    errorsRef.current = next;
    setErrorsState(next);
  }, []);
  const setFieldError = useCallback(
    (field: string, message: string | undefined) => {
      const current = errorsRef.current;
      if (current[field] === message) return;
      const next = { ...current };
      if (message === undefined) delete next[field];
      else next[field] = message;
      setErrors(next);
    },
    [setErrors],
  );

  const validationContext = useCallback((): FormValidationContext => {
    const { requiredFields: map, year: workingYear, columnTypes: types } = latestRef.current;
    const dateFormats: Record<string, string> = {};
    for (const [id, meta] of Object.entries(types)) {
      if (meta?.type === "date") dateFormats[id] = meta.format || DEFAULT_DATE_FORMAT;
    }
    return { year: workingYear, requiredFields: map, dateFormats };
  }, [latestRef]);

  const validateField = useCallback(
    (field: string) => {
      const all = latestRef.current.config.validate(valuesRef.current, validationContext());
      setFieldError(field, all[field]);
    },
    [latestRef, setFieldError, validationContext],
  );

  /** The server holds this value of a field now, changed outside a save: it no longer counts as unsaved. */
  const settleField = useCallback((field: string, value: unknown) => {
    snapshotRef.current = { ...snapshotRef.current, [field]: value };
  }, []);

  const isUnchanged = () => formSnapshot(valuesRef.current) === formSnapshot(snapshotRef.current);

  return {
    values,
    errors,
    valuesRef,
    errorsRef,
    snapshotRef,
    setValues,
    setErrors,
    setFieldError,
    validationContext,
    validateField,
    settleField,
    isUnchanged,
  };
}

export type FormValuesApi<V extends FormValues> = ReturnType<typeof useFormValues<V, TableRecord>>;
