// The "Undo" offered with the toast of every confirmed match: it takes the
// whole confirmation back by its batch.

import { toast } from "sonner";
import { undoBatch } from "@/lib/api";
import { ACTIVITY_REFRESH, emitWindowEvent } from "@/lib/events";

/** Undoes the batch and tells the user (and the activity panel) how it went. */
export async function undoConfirmation(batchId: string): Promise<void> {
  const outcome = await undoBatch(batchId);
  if (outcome.success) {
    const undone = Number((outcome as { undone?: unknown }).undone ?? 0);
    toast.success(`Undone (${undone} lines)`);
    emitWindowEvent(ACTIVITY_REFRESH);
  } else {
    toast.error(outcome.message || "Undo failed");
  }
}

/** A success toast with the action "Undo" of the batch, when the reply named one. */
export function toastWithUndo(message: string, batchId: string | null): void {
  toast.success(message, batchId ? { action: { label: "Undo", onClick: () => void undoConfirmation(batchId) } } : undefined);
}
