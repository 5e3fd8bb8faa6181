"use client";

import { Loader2 } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { Button } from "@/components/ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { formatError, redoBatch, undoBatch } from "@/lib/api";
import { ACTIVITY_REFRESH, emitWindowEvent } from "@/lib/events";
import { cn } from "@/lib/utils";
import { activityRecordLabel, batchActivityTime, batchSummary, type ActivityBatch } from "./activityRules";
import { ACTION_ICONS, TONE_CLASSES } from "./activityStyles";

const BATCH_LOOKS = {
  DELETE: { tone: "red", icon: "bin" },
  RECONCILE: { tone: "cyan", icon: "arrows" },
} as const;

/** Undo or redo of a whole batch. */
function useBatchUndo(batch: ActivityBatch) {
  const [running, setRunning] = useState(false);
  const redo = batch.members.every((member) => member.isUndone);
  const run = async () => {
    setRunning(true);
    try {
      const outcome = await (redo ? redoBatch : undoBatch)(batch.batchId);
      if (outcome.success) {
        const count = Number((outcome as { undone?: unknown }).undone ?? 0);
        toast.success(redo ? `Batch redone (${count} restored)` : `Batch undone (${count} reverted)`);
        emitWindowEvent(ACTIVITY_REFRESH);
      } else {
        toast.error(outcome.message || (redo ? "Failed to redo batch" : "Failed to undo batch"));
      }
    } catch (failure) {
      toast.error(formatError(failure));
    } finally {
      setRunning(false);
    }
  };
  return { redo, running, run };
}

/** A batch operation's entries as one card, with undo or redo of them all. */
export function ActivityBatchCard({ batch, isNew }: { batch: ActivityBatch; isNew: boolean }) {
  const looks = Object.hasOwn(BATCH_LOOKS, batch.action)
    ? BATCH_LOOKS[batch.action as keyof typeof BATCH_LOOKS]
    : ({ tone: "green", icon: "plus" } as const);
  const Icon = ACTION_ICONS[looks.icon];
  const first = batch.members[0];
  const { redo, running, run } = useBatchUndo(batch);
  const [verb, ...object] = batchSummary(batch).split(" ");
  return (
    <li
      className={cn("rounded-md border p-2 text-sm", isNew && "bg-blue-50 transition-colors dark:bg-blue-950/30")}
      data-slot="activity-batch"
      data-batch-id={batch.batchId}
    >
      <div className="flex items-start gap-2">
        <span
          className={cn("mt-0.5 flex size-7 shrink-0 items-center justify-center rounded-full", TONE_CLASSES[looks.tone].icon)}
        >
          <Icon className="size-4" aria-hidden />
        </span>
        <div className="min-w-0 flex-1">
          <p>
            <span className="font-medium">{first.changedBy || "Unknown"}</span> {verb}{" "}
            <Tooltip>
              <TooltipTrigger asChild>
                <span className="cursor-help font-medium underline decoration-dotted">{object.join(" ")}</span>
              </TooltipTrigger>
              <TooltipContent>
                <div className="mb-1 font-semibold">Batched records</div>
                <ul>
                  {batch.members.map((member) => (
                    <li key={member.id}>{activityRecordLabel(member)}</li>
                  ))}
                </ul>
              </TooltipContent>
            </Tooltip>
          </p>
          <p className="mt-0.5 text-xs text-muted-foreground">{batchActivityTime(first.createdAt, new Date())}</p>
        </div>
        <Button
          type="button"
          size="sm"
          variant="outline"
          className={cn(!redo && batch.action === "DELETE" && "border-destructive text-destructive")}
          disabled={running}
          onClick={() => void run()}
        >
          {running && <Loader2 className="animate-spin" />}
          {redo ? "Redo All" : "Undo All"}
        </Button>
      </div>
    </li>
  );
}
