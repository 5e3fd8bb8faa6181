"use client";

import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import {
  ArrowDownIcon,
  ArrowUpDownIcon,
  ArrowUpIcon,
  CalendarIcon,
  CheckSquareIcon,
  ChevronDownSquareIcon,
  GripVerticalIcon,
  HashIcon,
  PaperclipIcon,
  TypeIcon,
  XIcon,
} from "lucide-react";
import { memo, useRef, useState, type CSSProperties, type ReactNode } from "react";
import {
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuSub,
  DropdownMenuSubContent,
  DropdownMenuSubTrigger,
} from "@/components/ui/dropdown-menu";
import { DATE_FORMAT_OPTIONS } from "@/lib/dateFormatUtils";
import type { ColumnMeta, ColumnType, NumberColumnFormat } from "@/lib/types";
import { cn } from "@/lib/utils";
import { SPECIAL_COLUMNS } from "../table/columnLayout";
import { LazyDropdownMenu } from "../table/lazyOverlay";
import { ColumnFilterPopover } from "./ColumnFilterPopover";
import type { EngineHeader } from "./engineTypes";

const TYPE_ICONS: Readonly<Record<ColumnType, typeof TypeIcon>> = {
  text: TypeIcon,
  number: HashIcon,
  select: ChevronDownSquareIcon,
  date: CalendarIcon,
  checkbox: CheckSquareIcon,
  docs: PaperclipIcon,
};

const NUMBER_FORMATS: readonly { label: string; format: NumberColumnFormat }[] = [
  { label: "Just Numbers (1234)", format: "raw" },
  { label: "With .00 (1234.00)", format: "decimal" },
  { label: "With Separators (1,234)", format: "separator" },
  { label: "Both (1,234.00)", format: "decimal-separator" },
];

/** The smallest width a column can be resized to without its own minimum. */
export const DEFAULT_MIN_COLUMN_WIDTH = 50;

export interface DraggableColumnHeaderProps {
  header: EngineHeader;
  /** The label. */
  children: ReactNode;
  /** The column's type in effect. */
  meta: ColumnMeta;
  onMetaChange: (meta: ColumnMeta) => void;
  /**
   * The table state the cell shows: given, the cell is drawn again only when
   * one of these (or the label, type or callback) changes.
   */
  width?: number;
  sorted?: false | "asc" | "desc";
  filterValue?: unknown;
  resizing?: boolean;
  /** False for a table whose columns have fixed types: no type button. */
  typeMenu?: boolean;
}

/** The type button and its "Property Settings" menu: sorting, and the column's type and format. */
function ColumnTypeMenu({
  column,
  meta,
  onChange,
}: {
  column: EngineHeader["column"];
  meta: ColumnMeta;
  onChange: (meta: ColumnMeta) => void;
}) {
  const TypeGlyph = TYPE_ICONS[meta.type] ?? TypeIcon;
  return (
    <LazyDropdownMenu
      content={{ align: "start", className: "w-52", onPointerDown: (event) => event.stopPropagation() }}
      trigger={
        <button
          type="button"
          aria-label={`Column type: ${meta.type}`}
          // Pressing the menu's button does not start a drag.
          onPointerDown={(event) => event.stopPropagation()}
          className="shrink-0 rounded p-0.5 text-muted-foreground hover:bg-accent hover:text-foreground"
        >
          <TypeGlyph className="size-3.5" />
        </button>
      }
    >
      <DropdownMenuLabel>Property Settings</DropdownMenuLabel>
      <DropdownMenuItem onSelect={() => column.toggleSorting(false)}>
        <ArrowUpIcon /> Sort Ascending
      </DropdownMenuItem>
      <DropdownMenuItem onSelect={() => column.toggleSorting(true)}>
        <ArrowDownIcon /> Sort Descending
      </DropdownMenuItem>
      <DropdownMenuItem onSelect={() => column.clearSorting()}>
        <XIcon /> Clear Sort
      </DropdownMenuItem>
      <DropdownMenuSeparator />
      <DropdownMenuItem onSelect={() => onChange({ type: "text" })}>
        <TypeIcon /> Text
      </DropdownMenuItem>
      <DropdownMenuSub>
        <DropdownMenuSubTrigger>
          <HashIcon /> Number
        </DropdownMenuSubTrigger>
        <DropdownMenuSubContent>
          {NUMBER_FORMATS.map(({ label, format }) => (
            <DropdownMenuItem key={format} onSelect={() => onChange({ type: "number", format })}>
              {label}
            </DropdownMenuItem>
          ))}
        </DropdownMenuSubContent>
      </DropdownMenuSub>
      <DropdownMenuItem onSelect={() => onChange({ type: "select" })}>
        <ChevronDownSquareIcon /> Select
      </DropdownMenuItem>
      <DropdownMenuSub>
        <DropdownMenuSubTrigger>
          <CalendarIcon /> Date
        </DropdownMenuSubTrigger>
        <DropdownMenuSubContent>
          {DATE_FORMAT_OPTIONS.map(({ label, value }) => (
            <DropdownMenuItem key={value} onSelect={() => onChange({ type: "date", format: value })}>
              {label}
            </DropdownMenuItem>
          ))}
        </DropdownMenuSubContent>
      </DropdownMenuSub>
      <DropdownMenuItem onSelect={() => onChange({ type: "checkbox" })}>
        <CheckSquareIcon /> Checkbox
      </DropdownMenuItem>
    </LazyDropdownMenu>
  );
}

/**
 * The label's tooltip: its whole text, given only while the column is too
 * narrow to show it all. Measured when the pointer or the focus reaches it.
 */
function useFullLabelTooltip() {
  const label = useRef<HTMLSpanElement>(null);
  const [tooltip, setTooltip] = useState<string | undefined>(undefined);
  const measure = () => {
    const element = label.current;
    if (!element) return;
    const cut = element.scrollWidth > element.clientWidth;
    setTooltip(cut ? (element.textContent ?? "").toUpperCase() : undefined);
  };
  return { label, tooltip, measure };
}

/**
 * A column's label: a click moves its sorting one step (with Shift, adds the
 * column to the sorting); an arrow shows the direction, a faint one on hover
 * while unsorted. Its whole text shows as a tooltip when cut.
 */
export function ColumnSortLabel({
  column,
  sorted,
  children,
}: {
  column: Pick<EngineHeader["column"], "getCanSort" | "getToggleSortingHandler">;
  sorted: false | "asc" | "desc";
  children: ReactNode;
}) {
  const { label: fullLabelRef, tooltip: fullLabelTooltip, measure: measureFullLabel } = useFullLabelTooltip();
  return (
    <button
      type="button"
      onClick={column.getCanSort() ? column.getToggleSortingHandler() : undefined}
      onPointerEnter={measureFullLabel}
      onFocus={measureFullLabel}
      title={fullLabelTooltip}
      className="flex min-w-0 flex-1 items-center gap-1 text-left text-[11px] font-bold whitespace-nowrap uppercase"
    >
      <span ref={fullLabelRef} className="truncate">
        {children}
      </span>
      {sorted === "asc" ? (
        <ArrowUpIcon aria-label="Sorted ascending" className="size-3 shrink-0 text-primary" />
      ) : sorted === "desc" ? (
        <ArrowDownIcon aria-label="Sorted descending" className="size-3 shrink-0 text-primary" />
      ) : (
        <ArrowUpDownIcon className="size-3 shrink-0 opacity-0 group-hover/header:opacity-40" />
      )}
    </button>
  );
}

function HeaderCell({
  header,
  children,
  meta,
  onMetaChange,
  width,
  sorted: sortedState,
  filterValue,
  resizing,
  typeMenu = true,
}: DraggableColumnHeaderProps) {
  const { column } = header;
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } = useSortable({
    id: column.id,
  });
  const sorted = sortedState ?? column.getIsSorted();
  const isResizing = resizing ?? column.getIsResizing();
  const style: CSSProperties = {
    width: width ?? header.getSize(),
    minWidth: column.columnDef.minSize ?? DEFAULT_MIN_COLUMN_WIDTH,
    maxWidth: column.columnDef.maxSize,
    transform: CSS.Translate.toString(transform ? { ...transform, scaleX: 1, scaleY: 1 } : null),
    transition: transition ?? "transform var(--default-transition-duration, 150ms) ease-out",
    ...(isDragging ? { opacity: 0.8, zIndex: 20, position: "relative", scale: "1.02" } : {}),
  };

  return (
    <th
      ref={setNodeRef}
      style={style}
      data-column-id={column.id}
      className={cn(
        "group/header relative h-9 border-b bg-muted/60 px-1 text-left align-middle",
        isDragging && "bg-accent shadow-md",
      )}
    >
      <div className="flex min-w-0 items-center gap-0.5">
        <button
          type="button"
          ref={setActivatorNodeRef}
          aria-label="Drag to reorder column"
          className="shrink-0 cursor-grab text-muted-foreground opacity-0 group-hover/header:opacity-100 focus-visible:opacity-100"
          {...attributes}
          {...listeners}
        >
          <GripVerticalIcon className="size-3.5" />
        </button>
        {typeMenu && <ColumnTypeMenu column={column} meta={meta} onChange={onMetaChange} />}
        <ColumnSortLabel column={column} sorted={sorted}>
          {children}
        </ColumnSortLabel>
        {!SPECIAL_COLUMNS.has(column.id) && (
          <ColumnFilterPopover column={column} filterValue={filterValue} flag={meta.type === "checkbox"} />
        )}
      </div>
      {column.getCanResize() && (
        <div
          role="separator"
          aria-label="Resize column"
          onMouseDown={(event) => header.getResizeHandler()(event)}
          onTouchStart={(event) => header.getResizeHandler()(event)}
          onClick={(event) => event.stopPropagation()}
          className={cn(
            "absolute top-0 right-0 h-full w-1 cursor-col-resize touch-none select-none bg-border/60 opacity-0 group-hover/header:opacity-100",
            isResizing && "w-1.5 bg-primary opacity-100",
          )}
        />
      )}
    </th>
  );
}

/** The header's engine object is read only by its event handlers; any version of it serves. */
function sameHeader(previous: DraggableColumnHeaderProps, next: DraggableColumnHeaderProps): boolean {
  if (next.width === undefined) return false;
  return (
    previous.header.id === next.header.id &&
    previous.children === next.children &&
    previous.meta === next.meta &&
    previous.onMetaChange === next.onMetaChange &&
    previous.width === next.width &&
    previous.sorted === next.sorted &&
    previous.filterValue === next.filterValue &&
    previous.resizing === next.resizing &&
    previous.typeMenu === next.typeMenu
  );
}

/** One header cell: drag to reorder, resize, sort, filter, and pick the column's type and format. */
export const DraggableColumnHeader = memo(HeaderCell, sameHeader);
