"use client";

import { ChevronDown, ChevronRight, Clock, Loader2, Undo2, User as UserIcon } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { HistoryChange, fieldChangesOf, fieldNameLabel } from "@/components/history";
import { Button } from "@/components/ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { formatError, undoAction } from "@/lib/api";
import { ACTIVITY_REFRESH, emitWindowEvent } from "@/lib/events";
import type { AuditLogEntry } from "@/lib/types";
import { cn } from "@/lib/utils";
import { actionStyle, activityRecordLabel, canUndoEntry, entityLabel, relativeActivityTime } from "./activityRules";
import { ACTION_ICONS, TONE_CLASSES } from "./activityStyles";

/** Undo of a record's latest change from its activity entry. */
function EntryUndoButton({ entry }: { entry: AuditLogEntry }) {
  const [running, setRunning] = useState(false);
  const undo = async () => {
    setRunning(true);
    try {
      const outcome = await undoAction(entry.entityType, entry.entityId);
      if (outcome.success) {
        toast.success("Action undone");
        emitWindowEvent(ACTIVITY_REFRESH);
      } else {
        toast.error(outcome.message || "Failed to undo");
      }
    } catch (failure) {
      toast.error(formatError(failure));
    } finally {
      setRunning(false);
    }
  };
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <Button
          type="button"
          variant="ghost"
          size="icon"
          className="size-7 opacity-0 group-hover:opacity-100 focus-visible:opacity-100"
          aria-label="Undo"
          disabled={running}
          onClick={(event) => {
            event.stopPropagation();
            void undo();
          }}
        >
          {running ? <Loader2 className="animate-spin" /> : <Undo2 />}
        </Button>
      </TooltipTrigger>
      <TooltipContent>Undo the latest change on this record (not necessarily this row)</TooltipContent>
    </Tooltip>
  );
}

/** One entry of the activity panel: who did what to which record, when; expanded, its changes field by field. */
export function ActivityLogEntry({ entry, isNew }: { entry: AuditLogEntry; isNew: boolean }) {
  const [expanded, setExpanded] = useState(false);
  const style = actionStyle(entry.action);
  const Icon = ACTION_ICONS[style.icon];
  const tone = TONE_CLASSES[style.tone];
  const changes = fieldChangesOf(entry);
  const label = activityRecordLabel(entry);
  return (
    <li
      className={cn(
        "group rounded-md border p-2 text-sm",
        isNew && "bg-blue-50 transition-colors dark:bg-blue-950/30",
        entry.isUndone && "opacity-60",
      )}
      data-slot="activity-entry"
      data-entry-id={entry.id}
      data-new={isNew ? "" : undefined}
    >
      <div className="flex cursor-pointer items-start gap-2" onClick={() => setExpanded((value) => !value)}>
        <span className={cn("mt-0.5 flex size-7 shrink-0 items-center justify-center rounded-full", tone.icon)}>
          <Icon className="size-4" aria-hidden />
        </span>
        <div className="min-w-0 flex-1">
          <p className="leading-snug">
            <span className="font-medium">{entry.changedBy || "Unknown"}</span> {style.verb}{" "}
            <span className="text-muted-foreground">{entityLabel(entry.entityType)}</span>{" "}
            {/* A long name is cut to the panel's width; the whole of it shows on hover. */}
            <span className="inline-block max-w-full truncate align-bottom font-medium" title={label}>
              {label}
            </span>{" "}
            <span className={cn("ml-1 rounded border px-1 text-xs", tone.badge)}>{style.badge}</span>
          </p>
          <p className="mt-0.5 flex items-center gap-1 text-xs text-muted-foreground">
            <Clock className="size-3" aria-hidden />
            {relativeActivityTime(entry.createdAt, new Date())}
          </p>
        </div>
        <div className="flex shrink-0 items-center">
          {canUndoEntry(entry) && <EntryUndoButton entry={entry} />}
          {changes.length > 0 && (
            <Button
              type="button"
              variant="ghost"
              size="icon"
              className="size-7"
              aria-label={expanded ? "Collapse" : "Expand"}
              aria-expanded={expanded}
              onClick={(event) => {
                event.stopPropagation();
                setExpanded((value) => !value);
              }}
            >
              {expanded ? <ChevronDown /> : <ChevronRight />}
            </Button>
          )}
        </div>
      </div>
      {expanded && changes.length > 0 && (
        <div className="mt-2 space-y-1 border-t pt-2 text-xs" data-slot="activity-changes">
          {changes.map((change) => (
            <div key={change.field} className="flex flex-wrap items-center gap-1">
              <span className="font-medium">{fieldNameLabel(change.field)}:</span>
              <HistoryChange change={change} />
            </div>
          ))}
          {entry.changedBy && (
            <p className="flex items-center gap-1 text-muted-foreground">
              <UserIcon className="size-3" aria-hidden />
              {entry.changedBy}
            </p>
          )}
        </div>
      )}
    </li>
  );
}
