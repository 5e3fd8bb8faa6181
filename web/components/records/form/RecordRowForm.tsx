"use client";

// The inline row form of the records pages: one cell per visible column of
// the table, typed by the page's field configuration (or the column type in
// force), with the keys, the save-on-leave rule, the delayed save, the
// validation, the uniqueness checks and the unsaved-changes question every
// records page shares. A page gives a `RowFormConfig`; the form does the rest.

import { useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { TooltipProvider } from "@/components/ui/tooltip";
import { takenByFieldMessage } from "../editing/FieldErrorTooltip";
import { useFormFieldNavigation } from "../editing/useFormFieldNavigation";
import { useRecordsPageContext } from "../page/RecordsPageContext";
import { missingRequiredFields } from "../rules/recordValidation";
import { revealInTableView } from "../table/tableView";
import type { TableRecord } from "../table/types";
import { firstFocusField, formRowPosition, type FormValues } from "./formLogic";
import { EMPTY_COLUMNS, kindOfColumn, type RecordRowFormProps } from "./rowFormConfig";
import { RowFormActions } from "./RowFormActions";
import { RowFormField, type RowFormFieldContext } from "./RowFormField";
import { UnsavedChangesDialog } from "./UnsavedChangesDialog";
import { useDelayedSaveTimer } from "./useDelayedSave";
import { useFieldLeaving } from "./useFieldLeaving";
import { useFormCancel } from "./useFormCancel";
import { useFormLife } from "./useFormLife";
import { useFormValues, type RowFormLatest } from "./useFormValues";
import { useKeptRow, useRestoredValues } from "./useKeptRow";
import { useRowSave } from "./useRowSave";

export { DELAYED_SAVE_MS } from "./useDelayedSave";
export {
  listFieldProps,
  type CustomCellApi,
  type FieldKind,
  type RecordRowFormProps,
  type RowFormConfig,
} from "./rowFormConfig";

/**
 * A row of the records table in editing: the add row when `initialData` is
 * absent, else the editor of that record.
 */
export function RecordRowForm<V extends FormValues, R extends TableRecord>({
  config,
  year: openedYear,
  rows,
  initialData,
  initialFocusField,
  rowIndex,
  columns,
  columnTypes,
  requiredFields,
  documentConfigs,
  pageConfig,
  onSuccess,
  onCancel,
  onCreated,
  leaveScope,
}: RecordRowFormProps<V, R>) {
  const isNew = !initialData;
  // The form belongs to the working year it was opened in, also while the page turns to another.
  const [year] = useState(openedYear);
  const recordId = initialData?.id === null || initialData?.id === undefined ? null : String(initialData.id);

  const rowRef = useRef<HTMLTableRowElement | null>(null);
  const current: RowFormLatest<V, R> = {
    initialData,
    requiredFields,
    year,
    config,
    onSuccess,
    onCancel,
    onCreated,
    columnTypes,
    documentConfigs,
    pageConfig,
  };
  const latest = useRef(current);
  useLayoutEffect(() => {
    latest.current = current;
  });
  const openSelectRef = useRef<string | null>(null);
  const { focusPrev, focusNext } = useFormFieldNavigation(rowRef);

  const restored = useRestoredValues(config.entityType, recordId);
  const form = useFormValues(latest, () => ({ ...config.initialValues(initialData), ...restored }) as V);
  // While the focus is in the row the user may be typing: a delayed save waits.
  const delayedSave = useDelayedSaveTimer(() => Boolean(rowRef.current?.contains(document.activeElement)));
  const saver = useRowSave({ isNew, recordId, latest, form, stopDelayedSave: delayedSave.stop });
  const { question, cancel } = useFormCancel({ latest, rowRef, form, saver, delayedSave, leaveScope });
  const { leaveField, leaveCustomField, onRowFocus, onRowBlur } = useFieldLeaving({
    recordId,
    latest,
    rowRef,
    form,
    saver,
    question,
    delayedSave,
  });
  // The page tells how to hear that the record was deleted elsewhere, and what to say then.
  const { deletion } = useRecordsPageContext();
  useFormLife({ isNew, recordId, record: initialData, deletion, latest, form, saver, delayedSave });
  useKeptRow({
    entityType: config.entityType,
    recordId,
    form,
    restoredOver: restored ? () => config.initialValues(initialData) : null,
    isClosed: saver.isClosed,
    release: () => {
      delayedSave.stop();
      saver.finish(() => undefined);
    },
  });

  // ---- cells ----------------------------------------------------------------------

  const columnIds = useMemo(() => columns.map((column) => column.id), [columns]);
  const focusField = useMemo(() => firstFocusField(initialFocusField, columnIds), [initialFocusField, columnIds]);

  /** Holds values changed in `field`, with what the page's change hook makes of them. */
  const changeValues = (next: V, field: string) => {
    if (saver.isClosed()) return;
    form.setValues(config.onFieldChange ? config.onFieldChange(next, field) : next);
    if (saver.wasSubmitted()) form.validateField(field);
  };
  const setField = (field: string, value: unknown) => changeValues({ ...form.valuesRef.current, [field]: value }, field);

  /** Tab in a required empty field keeps the focus there; Shift+Tab moves to the previous field. */
  const onCellKeyDown = (field: string) => (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== "Tab" || event.defaultPrevented) return;
    // Keys from dialogs a cell opens (drawn elsewhere on the page) are theirs.
    if (!(event.target instanceof Node) || !rowRef.current?.contains(event.target)) return;
    if (missingRequiredFields(form.valuesRef.current, latest.current.requiredFields).includes(field)) {
      event.preventDefault();
      form.validateField(field);
      return;
    }
    if (event.shiftKey) {
      event.preventDefault();
      focusPrev();
    }
  };

  const onInputKeyDown = (event: KeyboardEvent<HTMLElement>, field: string) => {
    if (event.key === "Escape") {
      event.preventDefault();
      const instead = config.escapeField?.(form.valuesRef.current, field) ?? null;
      if (instead) changeValues(instead, field);
      else cancel();
    } else if (event.key === "Enter") {
      event.preventDefault();
      void saver.submit(true);
    }
  };

  const onRowKeyDown = (event: KeyboardEvent<HTMLTableRowElement>) => {
    if (event.key !== "Escape") return;
    if (event.defaultPrevented && !takenByFieldMessage(event.nativeEvent)) return;
    // Keys from popovers and lists drawn elsewhere on the page are theirs.
    if (!(event.target instanceof Node) || !rowRef.current?.contains(event.target)) return;
    event.preventDefault();
    cancel();
  };

  const fieldContext: RowFormFieldContext<V, R> = {
    config,
    isNew,
    values: form.values,
    errors: form.errors,
    requiredFields,
    focusField,
    recordId,
    saving: saver.saving,
    documentsSaved: (documents) => form.settleField("documents", documents),
    position: formRowPosition(isNew ? { adding: true, rowsOnPage: rowIndex } : { adding: false, id: initialData?.id, rows }),
    currentValues: () => form.valuesRef.current,
    setField,
    changeValues,
    wasSubmitted: saver.wasSubmitted,
    validateField: form.validateField,
    submit: (close) => void saver.submit(close),
    saveAtOnce: () => void saver.saveAtOnce(),
    cancel,
    leaveField: (field, next) => void leaveField(field, next),
    leaveCustomField,
    onInputKeyDown,
    focusNext,
    setOpenSelect: (field) => {
      openSelectRef.current = field;
    },
    openSelect: () => openSelectRef.current,
  };

  return (
    <TooltipProvider>
      <tr
        ref={rowRef}
        data-row-form={isNew ? "new" : "edit"}
        data-row-id={recordId ?? undefined}
        className="h-10 border-b bg-accent/30"
        onKeyDown={onRowKeyDown}
        onFocus={(event) => {
          onRowFocus();
          question.onRowFocus(event);
          if (event.target instanceof HTMLElement) revealInTableView(event.target);
        }}
        // Before the field's own leave, which may read what it was left with.
        onBlurCapture={onRowBlur}
      >
        {columns.map((column) => {
          const id = column.id;
          let content: ReactNode = null;
          if (id === "actions") {
            content = <RowFormActions saving={saver.saving} onSave={() => void saver.submit(true)} onCancel={cancel} />;
          } else if (!EMPTY_COLUMNS.has(id)) {
            const meta = columnTypes[id] ?? column.meta;
            content = <RowFormField field={id} kind={kindOfColumn(id, meta, config.fields)} meta={meta} form={fieldContext} />;
          }
          return (
            <td
              key={id}
              data-column-id={id}
              style={{ width: column.width, maxWidth: column.width }}
              className="px-1 py-1 align-middle"
              onClick={(event) => event.stopPropagation()}
              onKeyDown={onCellKeyDown(id)}
            >
              {content}
            </td>
          );
        })}
      </tr>
      <UnsavedChangesDialog {...question.dialog} />
    </TooltipProvider>
  );
}
