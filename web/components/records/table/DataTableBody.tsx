"use client";

// The body of the records table: the add row on top while it is open
// (adding, or staying open as the row form of the record it made, which is
// drawn there and not again among the rows), then the page's rows, each
// drawn as a row or, while edited, as the row form.

import type { ComponentType, PointerEventHandler, ReactNode, Ref, RefObject } from "react";
import type { RowAlert } from "../rules/rowAlerts";
import { DataTableRow, type RowColumn } from "./DataTableRow";
import type { CellUpdate } from "./renderTableCell";
import { createdIdOf, type AddRow, type RowEdit } from "./useRowEditing";
import type { RowFormProps, TableRecord } from "./types";

/** What the row form gets for adding and for editing alike. */
export type RowFormContext<T extends TableRecord> = Pick<
  RowFormProps<T>,
  "columns" | "columnTypes" | "documentConfigs" | "pageConfig" | "requiredFields"
>;

export interface DataTableBodyProps<T extends TableRecord> {
  bodyRef: RefObject<HTMLTableSectionElement | null>;
  tooltip: {
    onPointerOver: PointerEventHandler<HTMLElement>;
    onPointerMove: PointerEventHandler<HTMLElement>;
    onPointerLeave: () => void;
  };
  rows: readonly { id: string; original: T }[];
  columns: readonly RowColumn<T>[];
  rowRef: Ref<HTMLTableRowElement>;
  RowForm?: ComponentType<RowFormProps<T>>;
  formContext: RowFormContext<T>;
  addRows: readonly AddRow<T>[];
  closeAdd: (key: number) => void;
  /** The add row `key` names created `record`. */
  addCreated: (key: number, record: T) => void;
  /** The record of that id as the table holds it now; undefined while it holds none. */
  recordOf: (id: string) => T | undefined;
  editing: RowEdit | null;
  closeEdit: (token: object) => void;
  editCell: (rowId: string, columnId: string) => void;
  isSelected: (rowId: string) => boolean;
  isPending: (rowId: string) => boolean;
  focusedId: string | null;
  alertOf: (rowId: string) => RowAlert | undefined;
  entityType?: string;
  onUpdate?: CellUpdate;
  historyDisabled: boolean;
  onToggleSelected: (rowId: string, selected: boolean) => void;
  renderActions: (record: T) => ReactNode;
}

export function DataTableBody<T extends TableRecord>({
  bodyRef,
  tooltip,
  rows,
  columns,
  rowRef,
  RowForm,
  formContext,
  addRows,
  closeAdd,
  addCreated,
  recordOf,
  editing,
  closeEdit,
  editCell,
  isSelected,
  isPending,
  focusedId,
  alertOf,
  entityType,
  onUpdate,
  historyDisabled,
  onToggleSelected,
  renderActions,
}: DataTableBodyProps<T>) {
  const drawnInAddRows = new Set(addRows.flatMap((addRow) => createdIdOf(addRow) ?? []));
  const shownRows = drawnInAddRows.size > 0 ? rows.filter((row) => !drawnInAddRows.has(row.id)) : rows;
  return (
    <tbody
      ref={bodyRef}
      onPointerOver={tooltip.onPointerOver}
      onPointerMove={tooltip.onPointerMove}
      onPointerLeave={tooltip.onPointerLeave}
    >
      {RowForm &&
        addRows.map((addRow) => {
          const createdId = createdIdOf(addRow);
          // The record it made, as the table holds it now (changed since, maybe, by another user).
          const record = createdId === null ? undefined : recordOf(createdId);
          return (
            <RowForm
              key={addRow.key}
              {...formContext}
              initialData={record ?? addRow.created ?? undefined}
              rowIndex={shownRows.length}
              onCreated={(record) => addCreated(addRow.key, record)}
              onSuccess={() => closeAdd(addRow.key)}
              onCancel={() => closeAdd(addRow.key)}
            />
          );
        })}
      {shownRows.map((row, index) => {
        const record = row.original;
        if (RowForm && editing?.rowId === row.id) {
          return (
            <RowForm
              key={row.id}
              {...formContext}
              initialData={record}
              initialFocusField={editing.field}
              rowIndex={index}
              onSuccess={() => closeEdit(editing.token)}
              onCancel={() => closeEdit(editing.token)}
              leaveScope={editing.token}
            />
          );
        }
        return (
          <DataTableRow<T>
            key={row.id}
            record={record}
            rowId={row.id}
            rowRef={index === 0 ? rowRef : undefined}
            columns={columns}
            selected={isSelected(row.id)}
            pending={isPending(row.id)}
            focused={focusedId === row.id}
            alertSeverity={alertOf(row.id)?.severity}
            entityType={entityType}
            documentConfigs={formContext.documentConfigs}
            onUpdate={onUpdate}
            historyDisabled={historyDisabled}
            onToggleSelected={onToggleSelected}
            onEditCell={RowForm ? editCell : undefined}
            renderActions={renderActions}
          />
        );
      })}
    </tbody>
  );
}
