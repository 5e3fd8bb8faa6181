"use client";

// The inline row form of the records pages: one cell per visible column of
// the table, typed by the page's field configuration (or the column type in
// force), with the keys, the save-on-leave rule, the delayed save, the
// validation, the uniqueness checks and the unsaved-changes question every
// records page shares. A page gives a `RowFormConfig`; the form does the rest.

import { Loader2Icon, SaveIcon, XIcon } from "lucide-react";
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type FocusEvent,
  type KeyboardEvent,
  type ReactNode,
} from "react";
import { toast } from "sonner";
import { Button } from "@/components/ui/button";
import { Checkbox } from "@/components/ui/checkbox";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "@/components/ui/tooltip";
import { checkFieldUniqueness, formatError, getNextSlNo, logger, recordFieldMemory } from "@/lib/api";
import { DEFAULT_DATE_FORMAT } from "@/lib/dateFormatUtils";
import { DATA_CHANGED, emitWindowEvent } from "@/lib/events";
import type { ColumnMeta, RequiredFieldsMap } from "@/lib/records";
import { mergeClassNames } from "@/lib/uiUtils";
import { FieldErrorTooltip, takenByFieldMessage } from "../editing/FieldErrorTooltip";
import { revealBesidePinnedColumn } from "../table/pinnedColumn";
import { isRealBlur, isWindowInactive, selectOnFocus } from "../editing/inputFocusUtils";
import { useFormFieldNavigation } from "../editing/useFormFieldNavigation";
import { DateInput } from "../editing/DateInput";
import { missingRequiredFields } from "../rules/recordValidation";
import type { RowFormProps, TableRecord } from "../table/types";
import {
  buildRecordPatch,
  changedFormKeys,
  firstFocusField,
  formRowPosition,
  formSnapshot,
  mapSaveError,
  submitBlockingErrors,
  type FieldErrors,
  type FormValues,
  type UniqueField,
} from "./formLogic";
import { UnsavedChangesDialog } from "./UnsavedChangesDialog";
import { useLeaveQuestion } from "./useLeaveQuestion";

/** A delayed save runs this long after the field that started it was left. */
export const DELAYED_SAVE_MS = 5000;

export const FIELDS_NEED_ATTENTION = "Some fields need attention";

/** What a page's own cell (a ledger picker, a field with suggestions) gets from the form. */
export interface CustomCellApi {
  field: string;
  value: unknown;
  values: FormValues;
  error: string | undefined;
  autoFocus: boolean;
  setValue(value: unknown): void;
  /** The field was left (a delayed-save field starts its timer). */
  leave(): void;
  /** Enter: save and close. */
  submit(): void;
  /** Escape. */
  cancel(): void;
}

/**
 * The props a text field with its own list (a ledger picker, a field with
 * suggestions) takes from the form: its text, and the form's handlers for
 * changing, leaving, Enter and Escape.
 */
export function listFieldProps(cell: CustomCellApi) {
  return {
    value: textValue(cell.value),
    onChange: (value: string) => cell.setValue(value),
    onBlur: cell.leave,
    onEnter: cell.submit,
    onEscape: cell.cancel,
    autoFocus: cell.autoFocus,
    error: cell.error,
  };
}

/** How the form draws and reads one field. */
export type FieldKind =
  | {
      kind: "input";
      /** A number (the amount): a text input with the decimal keyboard hint, its text read by the page's rules. */
      number?: boolean;
      align?: "right";
      inputMode?: "numeric" | "decimal";
      /** Clean-up of every change as typed. */
      clean?: (text: string) => string;
      /** Applied to the value when the field is left. */
      onLeave?: (text: string) => string;
    }
  | { kind: "date" }
  | { kind: "flag" }
  | { kind: "select"; options: readonly string[] }
  /** The serial cell: the row's position, read-only. */
  | { kind: "position" }
  /** Read-only text, or "Auto-generated on save" while empty. */
  | { kind: "narration" }
  | { kind: "blank" }
  | { kind: "custom"; render: (api: CustomCellApi) => ReactNode };

export interface FormValidationContext {
  year: number;
  requiredFields?: RequiredFieldsMap | null;
  /** The display format of each date column in force. */
  dateFormats: Record<string, string>;
}

export type FlagToggleOutcome<V> = { refused: string } | { changes: Partial<V> };

export interface RowFormConfig<V extends FormValues, R extends TableRecord> {
  entityType: string;
  /** The `type` of the changes the form raises ("BankPayment"). */
  recordType: string;
  /** Fields by column id; other columns are drawn by their type in force. */
  fields: Readonly<Record<string, FieldKind>>;
  /** Fields whose leaving, in an existing row, starts the delayed save instead of saving. */
  delayedSaveFields: readonly string[];
  /** Checked when left, and marked when a save is refused for them. */
  uniqueFields: readonly UniqueField[];
  initialValues(row: R | undefined): V;
  /** A flag box changed; without this, the flag simply takes the new state. */
  toggleFlag?(values: V, field: string, set: boolean): FlagToggleOutcome<V>;
  /** Flags drawn dimmed (refused while their condition is not met). */
  isFlagDimmed?(values: V, field: string): boolean;
  validate(values: V, context: FormValidationContext): FieldErrors;
  /** Whether a field of an existing row carries the "Field is empty" mark. */
  isFieldEmpty(field: string, values: V, requiredFields?: RequiredFieldsMap | null): boolean;
  /** The narration a save stores. */
  narration(values: V): string;
  buildRequest(values: V, year: number, narration: string): Record<string, unknown>;
  create(request: Record<string, unknown>): Promise<R>;
  update(id: string, patch: Record<string, unknown>): Promise<R>;
  /** After a save, the value recorded as a remembered input linked to another field. */
  fieldMemory?: { tableId: string; columnId: string; linkedColumnId: string };
  log: { created: string; updated: string };
}

export interface RecordRowFormProps<V extends FormValues, R extends TableRecord> extends RowFormProps<R> {
  config: RowFormConfig<V, R>;
  year: number;
  /** The page's rows as held (not as sorted), for the position an edited row shows. */
  rows: readonly TableRecord[];
}

const FIELD_IS_EMPTY = "Field is empty";

/** Columns drawn as empty cells in the form. */
const EMPTY_COLUMNS: ReadonlySet<string> = new Set(["expand", "select"]);

function kindOfColumn(id: string, meta: ColumnMeta | undefined, fields: Readonly<Record<string, FieldKind>>): FieldKind {
  const own = fields[id];
  if (own) return own;
  switch (meta?.type) {
    case "number":
      return { kind: "input", number: true, align: "right" };
    case "date":
      return { kind: "date" };
    case "checkbox":
      return { kind: "flag" };
    case "docs":
      return { kind: "blank" };
    default:
      return { kind: "input" };
  }
}

function textValue(value: unknown): string {
  return value === null || value === undefined ? "" : String(value);
}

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
  onSuccess,
  onCancel,
  leaveScope,
}: RecordRowFormProps<V, R>) {
  const isNew = !initialData;
  // The form belongs to the working year it was opened in, also while the page turns to another.
  const [year] = useState(openedYear);
  const recordId = initialData?.id === null || initialData?.id === undefined ? null : String(initialData.id);

  const [values, setValuesState] = useState<V>(() => config.initialValues(initialData));
  const [errors, setErrorsState] = useState<FieldErrors>({});
  const [saving, setSaving] = useState(false);

  // What the event handlers read: always the latest, also between renders.
  const valuesRef = useRef(values);
  const errorsRef = useRef(errors);
  /** The values last known to match the server: what "unsaved" is measured against. */
  const snapshotRef = useRef<V>(values);
  const rowRef = useRef<HTMLTableRowElement | null>(null);
  const latest = useRef({ initialData, requiredFields, year, config, onSuccess, onCancel, columnTypes });
  useLayoutEffect(() => {
    latest.current = { initialData, requiredFields, year, config, onSuccess, onCancel, columnTypes };
  });
  const closed = useRef(false);
  const submitted = useRef(false);
  const openSelect = useRef<string | null>(null);
  const delayTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const running = useRef(false);
  const created = useRef(false);
  const queued = useRef<{ close: boolean } | null>(null);
  const { focusPrev, focusNext } = useFormFieldNavigation(rowRef);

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
    const { requiredFields: map, year: workingYear, columnTypes: types } = latest.current;
    const dateFormats: Record<string, string> = {};
    for (const [id, meta] of Object.entries(types)) {
      if (meta?.type === "date") dateFormats[id] = meta.format || DEFAULT_DATE_FORMAT;
    }
    return { year: workingYear, requiredFields: map, dateFormats };
  }, []);

  const validateField = useCallback(
    (field: string) => {
      const all = latest.current.config.validate(valuesRef.current, validationContext());
      setFieldError(field, all[field]);
    },
    [setFieldError, validationContext],
  );

  const setField = useCallback(
    (field: string, value: unknown) => {
      if (closed.current) return;
      setValues({ ...valuesRef.current, [field]: value });
      if (submitted.current) validateField(field);
    },
    [setValues, validateField],
  );

  const isUnchanged = () => formSnapshot(valuesRef.current) === formSnapshot(snapshotRef.current);

  const stopDelayedSave = () => {
    if (delayTimer.current !== null) clearTimeout(delayTimer.current);
    delayTimer.current = null;
  };

  const finish = (close: () => void) => {
    if (closed.current) return;
    closed.current = true;
    stopDelayedSave();
    close();
  };

  /**
   * Whether leaving the row now loses what was typed: a new row's values
   * (unless its create is under way), or the changes of an edited row that
   * the save on leaving would refuse (a saveable edit is saved as the row goes).
   */
  const leavingLosesWork = () => {
    if (closed.current || created.current || running.current || isUnchanged()) return false;
    if (isNew || Object.keys(errorsRef.current).length > 0) return true;
    return Object.keys(latest.current.config.validate(valuesRef.current, validationContext())).length > 0;
  };

  const question = useLeaveQuestion({
    losesWork: leavingLosesWork,
    scope: leaveScope,
    row: rowRef,
    save: async () => {
      await submit(true);
      return closed.current;
    },
    discard: () => finish(latest.current.onCancel),
  });

  // ---- saving -----------------------------------------------------------------

  const showSaveError = (failure: unknown) => {
    const text = formatError(failure);
    logger.error("Failed to save", failure);
    const outcome = mapSaveError(text, latest.current.config.uniqueFields);
    if ("field" in outcome) setFieldError(outcome.field, outcome.message);
    else toast.error(text);
  };

  /** Marks the fields whose errors stop a submit of `checked`; any there are also give the one toast. */
  const blockedByFieldErrors = (checked: V, unchanged: boolean): boolean => {
    const { config: cfg } = latest.current;
    const blocking = submitBlockingErrors({
      held: errorsRef.current,
      fresh: cfg.validate(checked, validationContext()),
      uniqueFields: cfg.uniqueFields,
      unchanged,
    });
    if (Object.keys(blocking).length === 0) return false;
    setErrors(blocking);
    toast.error(FIELDS_NEED_ATTENTION);
    return true;
  };

  /** The save steps for `saved`; answers whether the save went through and whether the form should close. */
  const save = async (saved: V, close: boolean): Promise<{ ok: boolean; close: boolean }> => {
    const { config: cfg, year: workingYear, initialData: row } = latest.current;
    const narration = cfg.narration(saved);
    const request = cfg.buildRequest(saved, workingYear, narration);

    if (row && recordId !== null) {
      if (formSnapshot(saved) === formSnapshot(snapshotRef.current)) return { ok: true, close };
      const patch = buildRecordPatch({
        request,
        changedKeys: changedFormKeys(saved, snapshotRef.current),
        derivedKeys: ["narration"],
        row,
      });
      if (Object.keys(patch).length === 0) {
        emitWindowEvent(DATA_CHANGED, { type: cfg.recordType, action: "update", data: { ...row, documents: saved.documents } });
        snapshotRef.current = saved;
        return { ok: true, close };
      }
      let reply: R;
      try {
        reply = await cfg.update(recordId, patch);
      } catch (failure) {
        showSaveError(failure);
        return { ok: false, close: false };
      }
      toast.success("Saved");
      logger.info(cfg.log.updated);
      emitWindowEvent(DATA_CHANGED, { type: cfg.recordType, action: "update", data: reply });
    } else {
      let reply: R;
      try {
        reply = await cfg.create(request);
      } catch (failure) {
        showSaveError(failure);
        return { ok: false, close: false };
      }
      created.current = true;
      toast.success("Created");
      logger.info(cfg.log.created);
      emitWindowEvent(DATA_CHANGED, { type: cfg.recordType, action: "create", data: reply });
    }

    const memory = cfg.fieldMemory;
    if (memory) {
      const value = textValue(saved[memory.columnId]).trim();
      const linkedValue = textValue(saved[memory.linkedColumnId]).trim();
      if (value !== "" && linkedValue !== "") {
        recordFieldMemory({ tableId: memory.tableId, columnId: memory.columnId, value, linkedColumnId: memory.linkedColumnId, linkedValue }).catch(
          () => undefined,
        );
      }
    }
    snapshotRef.current = saved;
    return { ok: true, close: isNew || close };
  };

  /**
   * Saves the form (or the values it held when a field was left) unless a
   * field holds an error or the full validation fails. One save runs at a
   * time: a create asked for again while one is under way is dropped (it is
   * the same row); an update asked for meanwhile runs once the running one
   * ends, with whatever is then left to send, unless that one failed.
   */
  const submit = async (close: boolean, values: V = valuesRef.current): Promise<void> => {
    stopDelayedSave();
    if (created.current || closed.current) return;
    if (running.current) {
      if (!isNew) queued.current = { close: close || (queued.current?.close ?? false) };
      return;
    }
    const unchanged = !isNew && formSnapshot(values) === formSnapshot(snapshotRef.current);
    if (unchanged && !close) return;
    submitted.current = true;
    if (blockedByFieldErrors(values, unchanged)) return;
    if (unchanged) {
      finish(latest.current.onSuccess);
      return;
    }
    running.current = true;
    setSaving(true);
    let outcome = { ok: false, close: false };
    try {
      outcome = await save(values, close);
    } finally {
      running.current = false;
      setSaving(false);
    }
    if (outcome.close) finish(latest.current.onSuccess);
    const again = queued.current;
    queued.current = null;
    if (again && outcome.ok && !closed.current) await submit(again.close);
  };

  // ---- leaving fields ---------------------------------------------------------

  /**
   * The leave rule of an existing row: save the values as they were when the
   * field was left, and close when the focus went outside the row.
   */
  const leaveRule = (next: EventTarget | null | undefined, left: V = valuesRef.current) => {
    if (isNew || closed.current || question.isOpen() || isWindowInactive()) return;
    const close = isRealBlur(rowRef.current, next);
    if (formSnapshot(left) === formSnapshot(snapshotRef.current)) {
      if (close && isUnchanged() && !blockedByFieldErrors(left, true)) finish(latest.current.onSuccess);
      return;
    }
    void submit(close, left);
  };

  const leaveField = async (field: string, next: EventTarget | null | undefined) => {
    if (closed.current || question.isOpen()) return;
    const kind = latest.current.config.fields[field];
    if (kind?.kind === "input" && kind.onLeave) {
      const current = textValue(valuesRef.current[field]);
      const formatted = kind.onLeave(current);
      if (formatted !== current) setValues({ ...valuesRef.current, [field]: formatted });
    }
    validateField(field);
    // What the user left; typing on in the next field meanwhile is that field's to save.
    const left = valuesRef.current;
    const unique = latest.current.config.uniqueFields.find((candidate) => candidate.field === field);
    const value = textValue(left[field]);
    if (unique && value.trim() !== "") {
      let free: boolean;
      try {
        free = await checkFieldUniqueness(latest.current.config.entityType, field, value, latest.current.year, recordId);
      } catch {
        free = true; // a failed check is not held against the value
      }
      if (closed.current || textValue(valuesRef.current[field]) !== value) return;
      if (free === false) {
        setFieldError(field, unique.message);
        return;
      }
      if (errorsRef.current[field] === unique.message) setFieldError(field, undefined);
    }
    leaveRule(next, left);
  };

  /** A field with a delayed save was left: after 5 s the row is saved (and closed when focus had left it). */
  const scheduleDelayedSave = () => {
    if (isNew || closed.current || question.isOpen() || isWindowInactive()) return;
    const closeAfter = isRealBlur(rowRef.current, document.activeElement);
    stopDelayedSave();
    delayTimer.current = setTimeout(() => {
      delayTimer.current = null;
      void submit(closeAfter && isRealBlur(rowRef.current, document.activeElement));
    }, DELAYED_SAVE_MS);
  };

  // ---- cancelling ---------------------------------------------------------------

  const cancel = () => {
    if (closed.current) return;
    stopDelayedSave();
    if (isUnchanged()) {
      finish(latest.current.onCancel);
      return;
    }
    question.ask();
  };

  // ---- life -------------------------------------------------------------------------

  // A new row takes the next serial number; it does not count as a change.
  useEffect(() => {
    if (!isNew) return;
    let current = true;
    getNextSlNo(latest.current.config.entityType, latest.current.year).then(
      (next) => {
        if (!current || closed.current) return;
        const slNo = textValue(next);
        snapshotRef.current = { ...snapshotRef.current, slNo };
        setValues({ ...valuesRef.current, slNo });
      },
      (failure: unknown) => logger.error("Failed to fetch next slNo:", failure),
    );
    return () => {
      current = false;
    };
  }, [isNew, setValues]);

  // Changes not yet saved when the form goes away (another row opened, the
  // page left) are sent at once, never dropped; a new row is not created so.
  const flush = useRef<() => void>(() => undefined);
  flush.current = () => {
    const pending = delayTimer.current !== null;
    stopDelayedSave();
    if (closed.current || isNew) return;
    if (pending || !isUnchanged()) void submit(false);
  };
  useEffect(() => {
    // Leaving the window: best effort, the command is handed to the socket at once.
    const onPageHide = () => flush.current();
    window.addEventListener("pagehide", onPageHide);
    return () => {
      window.removeEventListener("pagehide", onPageHide);
      flush.current();
    };
  }, []);

  // ---- cells ----------------------------------------------------------------------

  const columnIds = useMemo(() => columns.map((column) => column.id), [columns]);
  const focusField = useMemo(() => firstFocusField(initialFocusField, columnIds), [initialFocusField, columnIds]);

  const requiredAndEmpty = (field: string) =>
    missingRequiredFields(valuesRef.current, latest.current.requiredFields).includes(field);

  /** Tab in a required empty field keeps the focus there; Shift+Tab moves to the previous field. */
  const onCellKeyDown = (field: string) => (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== "Tab" || event.defaultPrevented) return;
    if (requiredAndEmpty(field)) {
      event.preventDefault();
      validateField(field);
      return;
    }
    if (event.shiftKey) {
      event.preventDefault();
      focusPrev();
    }
  };

  const onInputKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key === "Escape") {
      event.preventDefault();
      cancel();
    } else if (event.key === "Enter") {
      event.preventDefault();
      void submit(true);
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

  const position = formRowPosition(
    isNew ? { adding: true, rowsOnPage: rowIndex } : { adding: false, id: initialData?.id, rows },
  );

  const renderField = (field: string, kind: FieldKind, meta: ColumnMeta | undefined): ReactNode => {
    const value = values[field];
    const error = errors[field];
    const autoFocus = field === focusField;
    const emptyMark = !isNew && !error && config.isFieldEmpty(field, values, requiredFields);
    const inputClass = mergeClassNames(
      "h-8 w-full min-w-0 rounded-md border border-input bg-transparent px-2 text-sm outline-none focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50",
      error && "border-destructive pr-6 focus-visible:border-destructive focus-visible:ring-destructive/30",
      emptyMark && "border-destructive/60",
    );
    const common = {
      name: field,
      "aria-label": field,
      autoFocus,
      title: emptyMark ? FIELD_IS_EMPTY : undefined,
      "aria-invalid": error ? true : undefined,
      onKeyDown: onInputKeyDown,
      onBlur: (event: FocusEvent<HTMLElement>) => void leaveField(field, event.relatedTarget),
    };
    switch (kind.kind) {
      case "input":
        return (
          <FieldErrorTooltip error={error ? { message: error } : null}>
            <input
              {...common}
              // A number is typed into a text field too: the form keeps the text as typed, which the page's rules read.
              type="text"
              inputMode={kind.inputMode ?? (kind.number ? "decimal" : undefined)}
              autoComplete="off"
              value={textValue(value)}
              onFocus={selectOnFocus}
              onChange={(event) => setField(field, kind.clean ? kind.clean(event.target.value) : event.target.value)}
              className={mergeClassNames(inputClass, kind.align === "right" && "text-right tabular-nums")}
            />
          </FieldErrorTooltip>
        );
      case "date":
        return (
          <FieldErrorTooltip error={error ? { message: error } : null}>
            <DateInput
              {...common}
              format={meta?.type === "date" && meta.format ? meta.format : DEFAULT_DATE_FORMAT}
              value={textValue(value)}
              onFocus={selectOnFocus}
              onChange={(event) => setField(field, event.target.value)}
              onComplete={focusNext}
              className={mergeClassNames("h-8", emptyMark && "[&_input]:border-destructive/60")}
            />
          </FieldErrorTooltip>
        );
      case "flag": {
        const dimmed = config.isFlagDimmed?.(values, field) ?? false;
        return (
          <div className="flex items-center justify-center">
            <Checkbox
              aria-label={field}
              autoFocus={autoFocus}
              checked={value === true}
              className={mergeClassNames(dimmed && "opacity-50")}
              onKeyDown={(event) => {
                if (event.key === "Enter") {
                  event.preventDefault();
                  void submit(true);
                } else if (event.key === "Escape") {
                  event.preventDefault();
                  cancel();
                }
              }}
              onCheckedChange={(next) => {
                const set = next === true;
                const outcome = config.toggleFlag?.(valuesRef.current, field, set) ?? { changes: { [field]: set } as Partial<V> };
                if ("refused" in outcome) {
                  toast.error(outcome.refused);
                  return;
                }
                setValues({ ...valuesRef.current, ...outcome.changes });
                if (submitted.current) validateField(field);
                if (!isNew) void submit(false);
              }}
            />
          </div>
        );
      }
      case "select":
        return (
          <FieldErrorTooltip error={error ? { message: error } : null}>
            <Select
              value={textValue(value) || undefined}
              onOpenChange={(open) => {
                openSelect.current = open ? field : null;
              }}
              onValueChange={(choice) => {
                setField(field, choice);
                if (!isNew) void submit(false);
              }}
            >
              <SelectTrigger
                aria-label={field}
                autoFocus={autoFocus}
                className="h-8 w-full px-2 text-xs"
                onBlur={(event) => {
                  if (openSelect.current === field) return;
                  void leaveField(field, event.relatedTarget);
                }}
              >
                <SelectValue placeholder="Select..." />
              </SelectTrigger>
              <SelectContent>
                {kind.options.map((option) => (
                  <SelectItem key={option} value={option} className="text-xs">
                    {option}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </FieldErrorTooltip>
        );
      case "position":
        return <div className="px-1 text-sm tabular-nums text-muted-foreground">{position}</div>;
      case "narration": {
        const text = textValue(value);
        return text === "" ? (
          <span className="text-xs text-muted-foreground">Auto-generated on save</span>
        ) : (
          <span className="block truncate font-mono text-xs" title={text}>
            {text}
          </span>
        );
      }
      case "blank":
        return null;
      case "custom":
        return (
          <div title={emptyMark ? FIELD_IS_EMPTY : undefined} className={mergeClassNames(emptyMark && "rounded-md outline outline-1 outline-destructive/60")}>
            <FieldErrorTooltip error={error ? { message: error } : null}>
              {kind.render({
                field,
                value,
                values,
                error,
                autoFocus,
                setValue: (next) => setField(field, next),
                leave: () => {
                  if (closed.current || question.isOpen()) return;
                  validateField(field);
                  if (config.delayedSaveFields.includes(field)) scheduleDelayedSave();
                  else leaveRule(document.activeElement);
                },
                submit: () => void submit(true),
                cancel,
              })}
            </FieldErrorTooltip>
          </div>
        );
    }
  };

  const actionButton = (label: string, tip: string, icon: ReactNode, onClick: () => void) => (
    <Tooltip>
      <TooltipTrigger asChild>
        <Button
          type="button"
          size="icon"
          variant="ghost"
          aria-label={label}
          className="size-7"
          // Keeps the focus in the field, so the button does not count as leaving it.
          onMouseDown={(event) => event.preventDefault()}
          onClick={onClick}
          // Escape cancels at once, also while the button's tooltip is shown (which takes the key first).
          onKeyDown={(event) => {
            if (event.key !== "Escape") return;
            event.preventDefault();
            cancel();
          }}
        >
          {icon}
        </Button>
      </TooltipTrigger>
      <TooltipContent>{tip}</TooltipContent>
    </Tooltip>
  );

  return (
    <TooltipProvider>
      <tr
        ref={rowRef}
        data-row-form={isNew ? "new" : "edit"}
        data-row-id={recordId ?? undefined}
        className="h-10 border-b bg-accent/30"
        onKeyDown={onRowKeyDown}
        onFocus={(event) => {
          question.onRowFocus(event);
          if (event.target instanceof HTMLElement) revealBesidePinnedColumn(event.target);
        }}
      >
        {columns.map((column) => {
          const id = column.id;
          let content: ReactNode = null;
          if (id === "actions") {
            content = (
              <div className="flex items-center justify-center gap-0.5">
                {actionButton(
                  "Save",
                  "Save (Enter)",
                  saving ? <Loader2Icon className="animate-spin" /> : <SaveIcon />,
                  () => void submit(true),
                )}
                {actionButton("Cancel", "Cancel (Esc)", <XIcon />, cancel)}
              </div>
            );
          } else if (!EMPTY_COLUMNS.has(id)) {
            const meta = columnTypes[id] ?? column.meta;
            content = renderField(id, kindOfColumn(id, meta, config.fields), meta);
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
