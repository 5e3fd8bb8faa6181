"use client";

import { MoreHorizontalIcon } from "lucide-react";
import { memo, type ReactNode, type Ref } from "react";
import { DropdownMenuLabel } from "@/components/ui/dropdown-menu";
import type { ColumnMeta, DocumentConfig } from "@/lib/types";
import { cn } from "@/lib/utils";
import { clickOpensEditor, isDocumentsCellIncomplete, isMarkedEmpty } from "./cellMarks";
import { ACTIONS_COLUMN, DOCS_COLUMN, EXPAND_COLUMN, SELECT_COLUMN } from "./columnLayout";
import { renderTableCell, type CellUpdate } from "./renderTableCell";
import { FieldHistorySlot, RowHistorySlot } from "./slots";
import { TableCheckbox } from "./TableCheckbox";
import { LazyDropdownMenu } from "./lazyOverlay";
import type { RecordColumn, TableRecord } from "./types";

/** One column as the rows draw it. */
export interface RowColumn<T extends TableRecord = TableRecord> {
  id: string;
  /** The page's definition; absent for the table's own select and actions columns. */
  definition?: RecordColumn<T>;
  width: number;
  /** The type in effect. */
  meta: ColumnMeta;
  /** Reads the cell's value from a record. */
  read: (record: T) => unknown;
}

/** Cells drawn without the field history around them. */
const WITHOUT_HISTORY: ReadonlySet<string> = new Set([SELECT_COLUMN, EXPAND_COLUMN, ACTIONS_COLUMN, "narration"]);

/** The fields whose cells show their history, kept for each set of columns the rows are drawn with. */
const historyFieldsOf = new WeakMap<readonly RowColumn[], readonly string[]>();
function historyFields(columns: readonly RowColumn[]): readonly string[] {
  let fields = historyFieldsOf.get(columns);
  if (!fields) {
    fields = columns.map((column) => column.id).filter((id) => !WITHOUT_HISTORY.has(id));
    historyFieldsOf.set(columns, fields);
  }
  return fields;
}

export interface DataTableRowProps<T extends TableRecord = TableRecord> {
  record: T;
  rowId: string;
  columns: readonly RowColumn<T>[];
  selected: boolean;
  pending: boolean;
  focused: boolean;
  alertSeverity?: "warning" | "info";
  entityType?: string;
  documentConfigs: readonly DocumentConfig[];
  onUpdate?: CellUpdate;
  /** The field histories are off while a row is edited or added. */
  historyDisabled: boolean;
  onToggleSelected: (rowId: string, selected: boolean) => void;
  /** Opens the row form on the clicked column; absent without a row form. */
  onEditCell?: (rowId: string, columnId: string) => void;
  /** The row's action menu items. */
  renderActions: (record: T) => ReactNode;
  rowRef?: Ref<HTMLTableRowElement>;
}

function RowActionsMenu<T extends TableRecord>({
  record,
  renderActions,
}: {
  record: T;
  renderActions: (record: T) => ReactNode;
}) {
  return (
    <LazyDropdownMenu
      content={{ align: "end" }}
      trigger={
        <button
          type="button"
          aria-label="Row actions"
          className="inline-flex size-7 items-center justify-center rounded hover:bg-accent"
        >
          <MoreHorizontalIcon className="size-4" />
        </button>
      }
    >
      <DropdownMenuLabel>Actions</DropdownMenuLabel>
      {renderActions(record)}
    </LazyDropdownMenu>
  );
}

function DataTableRowInner<T extends TableRecord>({
  record,
  rowId,
  columns,
  selected,
  pending,
  focused,
  alertSeverity,
  entityType,
  documentConfigs,
  onUpdate,
  historyDisabled,
  onToggleSelected,
  onEditCell,
  renderActions,
  rowRef,
}: DataTableRowProps<T>) {
  return (
    <tr
      ref={rowRef}
      data-row-id={rowId}
      data-state={selected ? "selected" : undefined}
      className={cn(
        "h-9 border-b transition-colors hover:bg-muted/40",
        selected && "bg-muted",
        pending && "row-pending",
        alertSeverity === "warning" && "row-alert-warning",
        alertSeverity === "info" && "row-alert-info",
        focused && "row-focus-flash",
      )}
    >
      <RowHistorySlot
        entityType={entityType}
        entityId={rowId}
        fields={historyFields(columns as readonly RowColumn[])}
        isDisabled={historyDisabled}
      >
        {columns.map((column) => {
          const value = column.read(record);
          if (column.id === SELECT_COLUMN) {
            return (
              <td
                key={column.id}
                data-column-id={column.id}
                style={{ width: column.width }}
                className="px-2"
                onClick={(event) => event.stopPropagation()}
              >
                <TableCheckbox
                  aria-label="Select row"
                  checked={selected}
                  onCheckedChange={(next) => onToggleSelected(rowId, next)}
                />
              </td>
            );
          }
          if (column.id === ACTIONS_COLUMN) {
            return (
              <td key={column.id} data-column-id={column.id} style={{ width: column.width }} className="px-1 text-center">
                <RowActionsMenu record={record} renderActions={renderActions} />
              </td>
            );
          }
          const content = renderTableCell(
            { value, record, columnId: column.id, column: column.definition, entityType, documentConfigs },
            column.meta,
            column.definition?.noCellEdit ? undefined : onUpdate,
          );
          const docs = column.id === DOCS_COLUMN;
          const incomplete = docs
            ? isDocumentsCellIncomplete(value, record.paymentType, documentConfigs)
            : isMarkedEmpty(column.id, column.meta, value);
          const editable = onEditCell !== undefined && clickOpensEditor(column.id, column.meta);
          return (
            <td
              key={column.id}
              data-column-id={column.id}
              data-empty={incomplete ? "" : undefined}
              title={incomplete && !docs ? "Field is empty" : undefined}
              style={{ width: column.width, maxWidth: column.width }}
              className={cn("overflow-hidden px-2 text-sm text-ellipsis whitespace-nowrap", editable && "cursor-pointer")}
              onClick={editable ? () => onEditCell(rowId, column.id) : undefined}
            >
              {WITHOUT_HISTORY.has(column.id) ? content : <FieldHistorySlot field={column.id}>{content}</FieldHistorySlot>}
            </td>
          );
        })}
      </RowHistorySlot>
    </tr>
  );
}

/** A body row, drawn again only when one of its inputs changes by identity. */
export const DataTableRow = memo(DataTableRowInner) as typeof DataTableRowInner;
