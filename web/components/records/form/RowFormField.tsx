"use client";

// One field of the row form, drawn by its kind: a text input, a date, a flag
// box, a select, the row's position, the narration, or the page's own cell.

import type { FocusEvent, KeyboardEvent, ReactNode } from "react";
import { toast } from "sonner";
import { Checkbox } from "@/components/ui/checkbox";
import { INVALID_FIELD } from "@/components/ui/input";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { DEFAULT_DATE_FORMAT } from "@/lib/dateFormatUtils";
import { normalizeDocuments } from "@/lib/documents/documentFileUtils";
import type { ColumnMeta, RequiredFieldsMap } from "@/lib/types";
import { cn } from "@/lib/utils";
import { DateInput } from "../editing/DateInput";
import { FieldErrorTooltip } from "../editing/FieldErrorTooltip";
import { selectOnFocus } from "../editing/inputFocusUtils";
import type { DocumentRef } from "@/lib/types";
import type { TableRecord } from "../table/types";
import type { FormValues } from "./formLogic";
import { RowFormDocuments } from "./RowFormDocuments";
import { textValue, type FieldKind, type RowFormConfig } from "./rowFormConfig";

const FIELD_IS_EMPTY = "Field is empty";

/** What every field of a form shares: its values and the form's handlers. */
export interface RowFormFieldContext<V extends FormValues, R extends TableRecord> {
  config: RowFormConfig<V, R>;
  isNew: boolean;
  values: V;
  errors: Readonly<Record<string, string>>;
  requiredFields: RequiredFieldsMap | undefined;
  focusField: string | undefined;
  /** The serial cell's text. */
  position: ReactNode;
  /** The id of the edited record; null for a new one. */
  recordId: string | null;
  /** A save is under way. */
  saving: boolean;
  /** A removal of a document of the saved record went through: the record holds this list now. */
  documentsSaved(documents: DocumentRef[]): void;
  /** The values as held now, also between renders. */
  currentValues(): V;
  setField(field: string, value: unknown): void;
  /** Holds values changed in `field` (several keys at once, as a flag box's). */
  changeValues(next: V, field: string): void;
  wasSubmitted(): boolean;
  validateField(field: string): void;
  submit(close: boolean): void;
  /** Saves a flag ticked or a choice made, as a record's row does at once (see `RowSaveApi.saveAtOnce`). */
  saveAtOnce(): void;
  cancel(): void;
  leaveField(field: string, next: EventTarget | null | undefined): void;
  leaveCustomField(field: string): void;
  /** Escape and Enter in an input of `field`. */
  onInputKeyDown(event: KeyboardEvent<HTMLElement>, field: string): void;
  /** A complete date moves on to the next field. */
  focusNext(): void;
  /** Notes the select whose list is open (null: none): its trigger's blur is not a leave. */
  setOpenSelect(field: string | null): void;
  /** The select whose list is open now. */
  openSelect(): string | null;
}

export function RowFormField<V extends FormValues, R extends TableRecord>({
  field,
  kind,
  meta,
  form,
}: {
  field: string;
  kind: FieldKind;
  meta: ColumnMeta | undefined;
  form: RowFormFieldContext<V, R>;
}) {
  const { config, isNew, values, errors, requiredFields } = form;
  const value = values[field];
  const error = errors[field];
  const autoFocus = field === form.focusField;
  const emptyMark = !isNew && !error && config.isFieldEmpty(field, values, requiredFields);
  const inputClass = cn(
    "h-8 w-full min-w-0 rounded-md border border-input bg-transparent px-2 text-sm outline-none focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50",
    INVALID_FIELD,
    error && "pr-6",
    emptyMark && "border-destructive/60",
  );
  const common = {
    name: field,
    "aria-label": field,
    autoFocus,
    title: emptyMark ? FIELD_IS_EMPTY : undefined,
    "aria-invalid": error ? true : undefined,
    onKeyDown: (event: KeyboardEvent<HTMLElement>) => form.onInputKeyDown(event, field),
    onBlur: (event: FocusEvent<HTMLElement>) => void form.leaveField(field, event.relatedTarget),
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
            onChange={(event) => form.setField(field, kind.clean ? kind.clean(event.target.value) : event.target.value)}
            className={cn(inputClass, kind.align === "right" && "text-right tabular-nums")}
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
            onChange={(event) => form.setField(field, event.target.value)}
            onComplete={form.focusNext}
            className={cn("h-8", emptyMark && "[&_input]:border-destructive/60")}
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
            className={cn(dimmed && "opacity-50")}
            // A click on the box gives it the focus: leaving it is a field's leave, which closes the row when it goes out.
            onBlur={(event) => void form.leaveField(field, event.relatedTarget)}
            onKeyDown={(event) => {
              if (event.key === "Enter") {
                event.preventDefault();
                void form.submit(true);
              } else if (event.key === "Escape") {
                event.preventDefault();
                form.cancel();
              }
            }}
            onCheckedChange={(next) => {
              const set = next === true;
              const outcome = config.toggleFlag?.(form.currentValues(), field, set) ?? {
                changes: { [field]: set } as Partial<V>,
              };
              if ("refused" in outcome) {
                toast.error(outcome.refused);
                return;
              }
              form.changeValues({ ...form.currentValues(), ...outcome.changes }, field);
              form.saveAtOnce();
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
              form.setOpenSelect(open ? field : null);
            }}
            onValueChange={(choice) => {
              form.setField(field, choice);
              form.saveAtOnce();
            }}
          >
            <SelectTrigger
              aria-label={field}
              autoFocus={autoFocus}
              className="h-8 w-full px-2 text-xs"
              onBlur={(event) => {
                if (form.openSelect() === field) return;
                void form.leaveField(field, event.relatedTarget);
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
      return <div className="px-1 text-sm tabular-nums text-muted-foreground">{form.position}</div>;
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
    case "documents":
      return (
        <RowFormDocuments
          value={values.documents}
          values={values}
          recordId={form.recordId}
          mainType={config.entityType}
          recordType={config.recordType}
          saving={form.saving}
          current={() => normalizeDocuments(form.currentValues().documents)}
          setDocuments={(documents) => form.setField("documents", documents)}
          removalSaved={form.documentsSaved}
          submitAndClose={() => form.submit(true)}
        />
      );
    case "custom":
      return (
        <div
          title={emptyMark ? FIELD_IS_EMPTY : undefined}
          className={cn(emptyMark && "rounded-md outline outline-1 outline-destructive/60")}
        >
          <FieldErrorTooltip error={error ? { message: error } : null}>
            {kind.render({
              field,
              value,
              values,
              error,
              autoFocus,
              setValue: (next) => form.setField(field, next),
              leave: () => form.leaveCustomField(field),
              submit: () => void form.submit(true),
              cancel: form.cancel,
            })}
          </FieldErrorTooltip>
        </div>
      );
  }
}
