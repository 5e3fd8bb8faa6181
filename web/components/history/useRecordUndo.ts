"use client";

import { useCallback, useState } from "react";
import { toast } from "sonner";
import { redoAction, undoAction } from "@/lib/api";

export type UndoDirection = "undo" | "redo";

const TEXTS: Readonly<Record<UndoDirection, { done: string; failed: string }>> = {
  undo: { done: "Action undone", failed: "Failed to undo" },
  redo: { done: "Action redone", failed: "Failed to redo" },
};

/**
 * Undo and redo of a record's last change from a history: one at a time; on
 * success a toast and `onDone`, on failure the server's message (or a
 * general one) as an error toast.
 */
export function useRecordUndo(entityType: string, entityId: string, onDone: () => void) {
  const [running, setRunning] = useState<UndoDirection | null>(null);
  const run = useCallback(
    async (direction: UndoDirection) => {
      if (running) return;
      setRunning(direction);
      try {
        const outcome = await (direction === "undo" ? undoAction : redoAction)(entityType, entityId);
        if (outcome.success) {
          toast.success(TEXTS[direction].done);
          onDone();
        } else {
          toast.error(outcome.message || TEXTS[direction].failed);
        }
      } finally {
        setRunning(null);
      }
    },
    [running, entityType, entityId, onDone],
  );
  return { running, run };
}
