"use client";

import { Loader2, Redo2, Undo2 } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from "react";
import { Button } from "@/components/ui/button";
import { Popover, PopoverAnchor, PopoverContent } from "@/components/ui/popover";
import { cn } from "@/lib/utils";
import type { AuditLogEntry } from "@/lib/types";
import { HistoryChange } from "./HistoryChange";
import { entriesOfField, formatEntryTime, type FieldChange } from "./historyRules";
import { fieldTakesHistory, useScopedRecordHistory, type ScopedRecordHistory } from "./RecordHistoryScope";
import { useReloadRecordHistory } from "./useRecordHistory";
import { useRecordUndo, type UndoDirection } from "./useRecordUndo";

/** The pointer may take this long to travel from the cell to its popover. */
const CLOSE_DELAY_MS = 150;

export interface FieldHistoryPopoverProps {
  field: string;
  children: ReactNode;
}

/** Open while the pointer rests on the cell or on the popover. */
function useHoverOpen() {
  const [open, setOpen] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const cancelClose = useCallback(() => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
  }, []);
  const enter = useCallback(() => {
    cancelClose();
    setOpen(true);
  }, [cancelClose]);
  const leave = useCallback(() => {
    cancelClose();
    timer.current = setTimeout(() => setOpen(false), CLOSE_DELAY_MS);
  }, [cancelClose]);
  useEffect(() => cancelClose, [cancelClose]);
  return { open, setOpen, enter, leave };
}

function UndoRedoButtons({
  running,
  disabled,
  onRun,
}: {
  running: UndoDirection | null;
  disabled: boolean;
  onRun: (d: UndoDirection) => void;
}) {
  const button = (direction: UndoDirection, label: string, Icon: typeof Undo2) => (
    <Button
      type="button"
      variant="ghost"
      size="icon"
      className="size-7"
      aria-label={label}
      title={label}
      disabled={disabled || running !== null}
      onClick={() => onRun(direction)}
    >
      {running === direction ? <Loader2 className="animate-spin" /> : <Icon />}
    </Button>
  );
  return (
    <div className="flex items-center gap-1">
      {button("undo", "Undo last change", Undo2)}
      {button("redo", "Redo last change", Redo2)}
    </div>
  );
}

/**
 * A cell with the change history of its field, read once for its row by the
 * `RecordHistoryScope` around it: a blue mark when the field has changes, and
 * while the pointer rests on the cell a popover listing them with undo and
 * redo of the record's last change. Outside a scope (or while it is disabled)
 * and for the posting flags the cell shows its content alone.
 */
export function FieldHistoryPopover({ field, children }: FieldHistoryPopoverProps) {
  const history = useScopedRecordHistory();
  const entries = history?.entries;
  const changes = useMemo(() => entriesOfField(entries ?? [], field), [entries, field]);
  const hover = useHoverOpen();
  const box = useRef<HTMLDivElement>(null);

  if (!history || !fieldTakesHistory(field)) return <>{children}</>;
  const hasHistory = changes.length > 0;
  // The box stays the same whether or not the field has history, so the cell's
  // content is never mounted again; the popover exists only with history.
  return (
    <>
      <div
        ref={box}
        className={cn(
          // The cell's own ellipsis applies to the content inside this box.
          "relative min-w-0 overflow-hidden text-ellipsis",
          hasHistory ? "cursor-help" : "cursor-pointer",
        )}
        data-history={hasHistory ? "" : undefined}
        // Followed also before the history arrives, so a pointer already resting here opens it.
        onPointerEnter={hover.enter}
        onPointerLeave={hover.leave}
      >
        {children}
        {hasHistory && (
          <span
            aria-hidden
            data-slot="history-mark"
            className="pointer-events-none absolute top-0 right-0 size-1.5 rounded-full bg-blue-500"
          />
        )}
      </div>
      {hasHistory && <FieldChanges history={history} field={field} changes={changes} box={box} hover={hover} />}
    </>
  );
}

type FieldEntry = { entry: AuditLogEntry; change: FieldChange };

/** The popover of a cell whose field has changes, with undo and redo of the record's last change. */
function FieldChanges({
  history,
  field,
  changes,
  box,
  hover,
}: {
  history: ScopedRecordHistory;
  field: string;
  changes: readonly FieldEntry[];
  box: RefObject<HTMLDivElement | null>;
  hover: ReturnType<typeof useHoverOpen>;
}) {
  const reload = useReloadRecordHistory(history.entityType, history.entityId);
  const undo = useRecordUndo(history.entityType, history.entityId, reload);
  const { loading } = history;
  return (
    <Popover open={hover.open} onOpenChange={hover.setOpen}>
      <PopoverAnchor virtualRef={box} />
      <PopoverContent
        side="bottom"
        align="start"
        className="w-80 p-3"
        data-slot="field-history"
        onOpenAutoFocus={(event) => event.preventDefault()}
        onCloseAutoFocus={(event) => event.preventDefault()}
        onPointerEnter={hover.enter}
        onPointerLeave={hover.leave}
        // The row behind the popover must not take the click as a cell click.
        onClick={(event) => event.stopPropagation()}
      >
        <div className="mb-2 flex items-center justify-between gap-2">
          <h4 className="truncate text-sm font-semibold">History: {field}</h4>
          <UndoRedoButtons running={undo.running} disabled={loading} onRun={(direction) => void undo.run(direction)} />
        </div>
        <div className="max-h-[250px] space-y-2 overflow-y-auto text-xs">
          {loading ? (
            <p className="text-muted-foreground">Loading history...</p>
          ) : (
            changes.map(({ entry, change }) => (
              <div key={entry.id} className="border-b pb-1 last:border-b-0" data-slot="field-history-entry">
                <div className="text-muted-foreground">{formatEntryTime(entry.createdAt, "MMM d, HH:mm")}</div>
                <HistoryChange change={change} />
              </div>
            ))
          )}
        </div>
      </PopoverContent>
    </Popover>
  );
}
