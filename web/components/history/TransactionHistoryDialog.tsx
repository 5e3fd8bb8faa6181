"use client";

import { History, Loader2, Redo2, Undo2, User as UserIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "@/components/ui/tooltip";
import type { AuditLogEntry } from "@/lib/types";
import { cn } from "@/lib/utils";
import { HistoryChange } from "./HistoryChange";
import { fieldNameLabel, formatEntryTime, recordHistoryBadge, shownRecordChanges, type BadgeTone } from "./historyRules";
import { useRecordHistory } from "./useRecordHistory";
import { useRecordUndo, type UndoDirection } from "./useRecordUndo";

export interface TransactionHistoryDialogProps {
  entityType: string;
  entityId: string;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title?: string;
}

const TONES: Readonly<Record<BadgeTone, string>> = {
  green: "bg-green-100 text-green-800 dark:bg-green-900/40 dark:text-green-300",
  blue: "bg-blue-100 text-blue-800 dark:bg-blue-900/40 dark:text-blue-300",
  teal: "bg-teal-100 text-teal-800 dark:bg-teal-900/40 dark:text-teal-300",
  orange: "bg-orange-100 text-orange-800 dark:bg-orange-900/40 dark:text-orange-300",
  purple: "bg-purple-100 text-purple-800 dark:bg-purple-900/40 dark:text-purple-300",
  outline: "border text-foreground",
};

function HistoryEntry({ entry }: { entry: AuditLogEntry }) {
  const badge = recordHistoryBadge(entry.action);
  const changes = shownRecordChanges(entry);
  return (
    <li className="relative border-l-2 border-muted pb-4 pl-4" data-slot="record-history-entry">
      <div className="flex flex-wrap items-center gap-2 text-xs">
        <span className={cn("rounded px-1.5 py-0.5 font-medium", TONES[badge.tone])}>{badge.label}</span>
        <span className="text-muted-foreground">{formatEntryTime(entry.createdAt, "MMM d, yyyy HH:mm:ss")}</span>
        {entry.changedBy && (
          <span className="inline-flex items-center gap-1 text-muted-foreground">
            <UserIcon className="size-3" aria-hidden />
            {entry.changedBy}
          </span>
        )}
      </div>
      {changes.length > 0 && (
        <ul className="mt-1 space-y-1 text-sm">
          {changes.map((change) => (
            <li key={change.field} className="flex flex-wrap items-center gap-1">
              <span className="font-medium">{fieldNameLabel(change.field)}:</span>
              <HistoryChange change={change} />
            </li>
          ))}
        </ul>
      )}
      {entry.action === "CREATE" && <p className="mt-1 text-sm text-muted-foreground">Initial record created.</p>}
    </li>
  );
}

function HeaderButton({
  direction,
  running,
  onRun,
}: {
  direction: UndoDirection;
  running: UndoDirection | null;
  onRun: (d: UndoDirection) => void;
}) {
  const Icon = direction === "undo" ? Undo2 : Redo2;
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <Button type="button" variant="outline" size="sm" disabled={running !== null} onClick={() => onRun(direction)}>
          {running === direction ? <Loader2 className="animate-spin" /> : <Icon />}
          {direction === "undo" ? "Undo" : "Redo"}
        </Button>
      </TooltipTrigger>
      <TooltipContent>{direction === "undo" ? "Undo last change" : "Redo last change"}</TooltipContent>
    </Tooltip>
  );
}

/** The whole change history of one record, newest first, with undo and redo of its last change. */
export function TransactionHistoryDialog({
  entityType,
  entityId,
  open,
  onOpenChange,
  title = "Transaction History",
}: TransactionHistoryDialogProps) {
  const { entries, loading, reload } = useRecordHistory(entityType, entityId, open);
  const undo = useRecordUndo(entityType, entityId, reload);
  const run = (direction: UndoDirection) => void undo.run(direction);

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent
        className="flex max-h-[80vh] max-w-[672px] flex-col"
        data-slot="record-history"
        // The dialog itself takes the focus, not "Undo": an Enter right after opening must not undo, and
        // the first Escape must close the dialog rather than the button's tooltip shown on focus.
        onOpenAutoFocus={(event) => {
          event.preventDefault();
          (event.currentTarget as HTMLElement | null)?.focus();
        }}
      >
        <DialogHeader>
          <div className="flex items-center justify-between gap-2 pr-6">
            <DialogTitle className="flex items-center gap-2">
              <History className="size-5" aria-hidden />
              {title}
            </DialogTitle>
            <TooltipProvider>
              <div className="flex gap-2">
                <HeaderButton direction="undo" running={undo.running} onRun={run} />
                <HeaderButton direction="redo" running={undo.running} onRun={run} />
              </div>
            </TooltipProvider>
          </div>
          <DialogDescription className="sr-only">Every change made to this record, newest first.</DialogDescription>
        </DialogHeader>
        <div className="min-h-0 flex-1 overflow-y-auto">
          {loading && entries.length === 0 ? (
            <p className="py-6 text-center text-sm text-muted-foreground">Loading history...</p>
          ) : entries.length === 0 ? (
            <p className="py-6 text-center text-sm text-muted-foreground">No history found for this record.</p>
          ) : (
            <ol className="pt-2">
              {entries.map((entry) => (
                <HistoryEntry key={entry.id} entry={entry} />
              ))}
            </ol>
          )}
        </div>
      </DialogContent>
    </Dialog>
  );
}
