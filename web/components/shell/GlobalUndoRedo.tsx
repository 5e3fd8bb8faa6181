"use client";

import { useEffect, useRef } from "react";
import { toast } from "sonner";
import { formatError, redoLastAction, undoLastAction } from "@/lib/api";
import { useCurrentUser } from "@/lib/queries";
import { ACTIVITY_REFRESH, emitWindowEvent } from "@/lib/events";
import { logger } from "@/lib/logger";
import { undoDirectionOf, undoFailureText, undoResultLabel, type UndoDirection, type UndoResult } from "@/lib/undoRedo";

const COMMANDS: Record<UndoDirection, { run: (userId: string | null) => Promise<unknown>; verb: string }> = {
  undo: { run: undoLastAction, verb: "Undid" },
  redo: { run: redoLastAction, verb: "Redid" },
};

/**
 * The global undo and redo keys: Cmd/Ctrl+Z undoes the signed-in user's last
 * server action, Cmd/Ctrl+Shift+Z and Cmd/Ctrl+Y redo, also while typing in a
 * text field. One runs at a time.
 */
export function GlobalUndoRedo() {
  const userId = useRef<string | null>(null);
  const user = useCurrentUser();
  useEffect(() => {
    userId.current = user?.id ?? null;
  }, [user]);
  const running = useRef(false);

  useEffect(() => {
    const run = async (direction: UndoDirection) => {
      const { run: send, verb } = COMMANDS[direction];
      running.current = true;
      try {
        const result = (await send(userId.current)) as UndoResult | null;
        logger.info(`[GlobalUndoRedo] ${verb}: ${JSON.stringify(result)}`);
        toast.success(undoResultLabel(verb, result));
        emitWindowEvent(ACTIVITY_REFRESH);
      } catch (failure) {
        toast.error(undoFailureText(direction, formatError(failure)));
      } finally {
        running.current = false;
      }
    };
    const onKeyDown = (event: KeyboardEvent) => {
      const direction = undoDirectionOf(event);
      if (!direction) return;
      event.preventDefault();
      if (running.current) return;
      void run(direction);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);

  return null;
}
