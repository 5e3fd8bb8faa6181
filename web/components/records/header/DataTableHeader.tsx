"use client";

// The header row of the records table: plain cells for select, expand and
// actions, and for the rest draggable cells with sorting, type menu, filter
// and resize handle. The drag reorders the columns.

import {
  DndContext,
  KeyboardSensor,
  PointerSensor,
  closestCenter,
  useSensor,
  useSensors,
  type DragEndEvent,
} from "@dnd-kit/core";
import { SortableContext, horizontalListSortingStrategy, sortableKeyboardCoordinates } from "@dnd-kit/sortable";
import type { ColumnSizingState, SortingState } from "@tanstack/react-table";
import { memo } from "react";
import type { ColumnMeta } from "@/lib/types";
import { ACTIONS_COLUMN, EXPAND_COLUMN, SELECT_COLUMN } from "../table/columnLayout";
import { TableCheckbox } from "../table/TableCheckbox";
import { DraggableColumnHeader } from "./DraggableColumnHeader";
import type { EngineHeader } from "./engineTypes";

/** Columns whose header is plain: no drag, no menu, no filter. */
export const PLAIN_HEADERS: ReadonlySet<string> = new Set([SELECT_COLUMN, EXPAND_COLUMN, ACTIONS_COLUMN]);

const TEXT_TYPE: ColumnMeta = { type: "text" };
const noTypeChange = () => undefined;

export interface DataTableHeaderProps {
  headers: readonly EngineHeader[];
  sortableIds: string[];
  onDragEnd: (event: DragEndEvent) => void;
  labels: ReadonlyMap<string, string>;
  types: Readonly<Record<string, ColumnMeta>>;
  typeChangers: ReadonlyMap<string, (meta: ColumnMeta) => void>;
  filterValues: ReadonlyMap<string, unknown>;
  /** Read through the headers; given so the row is drawn again when they change. */
  sorting: SortingState;
  sizing: ColumnSizingState;
  resizingColumn: string | false | undefined;
  selectAll: boolean | "indeterminate";
  onSelectAll: (checked: boolean) => void;
  /** False for a table whose columns have fixed types: no type buttons. */
  typeMenus?: boolean;
}

/**
 * Drawn again only when the header state changes, not at every keystroke of
 * the search or turn of the page.
 */
export const DataTableHeader = memo(function DataTableHeader({
  headers,
  sortableIds,
  onDragEnd,
  labels,
  types,
  typeChangers,
  filterValues,
  resizingColumn,
  selectAll,
  onSelectAll,
  typeMenus = true,
}: DataTableHeaderProps) {
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 8 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  return (
    <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
      <SortableContext items={sortableIds} strategy={horizontalListSortingStrategy}>
        <tr>
          {headers.map((header) => {
            const id = header.column.id;
            if (id === SELECT_COLUMN) {
              return (
                <th key={id} data-column-id={id} style={{ width: header.getSize() }} className="h-9 border-b bg-muted/60 px-2">
                  <TableCheckbox aria-label="Select all" checked={selectAll} onCheckedChange={onSelectAll} />
                </th>
              );
            }
            if (PLAIN_HEADERS.has(id)) {
              return (
                <th key={id} data-column-id={id} style={{ width: header.getSize() }} className="h-9 border-b bg-muted/60 px-2">
                  {id === ACTIONS_COLUMN ? "" : (labels.get(id) ?? "")}
                </th>
              );
            }
            return (
              <DraggableColumnHeader
                key={id}
                header={header}
                meta={types[id] ?? TEXT_TYPE}
                onMetaChange={typeChangers.get(id) ?? noTypeChange}
                width={header.getSize()}
                sorted={header.column.getIsSorted()}
                filterValue={filterValues.get(id)}
                resizing={resizingColumn === id}
                typeMenu={typeMenus}
              >
                {labels.get(id) ?? id}
              </DraggableColumnHeader>
            );
          })}
        </tr>
      </SortableContext>
    </DndContext>
  );
});
