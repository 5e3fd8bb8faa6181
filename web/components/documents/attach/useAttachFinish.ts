"use client";

// The attach dialog's run behind its button and its close requests. New pages
// are uploaded, then attached (each with the opening's batch id), then the
// phone's pages are attached, and only then are replaced pages detached.

import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { toast } from "sonner";
import { attachDocumentToRecord, deleteAttachment, formatError, logger } from "@/lib/api";
import { registerLeaveGuard } from "@/lib/leaveGuard";
import type { AttachDocumentsDialogProps, DesktopPanelHandle, MobilePanelHandle } from "./types";
import { finishSteps } from "./uploadPlan";

type FinishOptions = Pick<
  AttachDocumentsDialogProps,
  "onOpenChange" | "recordId" | "mainType" | "onUploadComplete" | "onAttachmentDeleted"
> & {
  batchId: string;
  desktop: RefObject<DesktopPanelHandle | null>;
  mobile: RefObject<MobilePanelHandle | null>;
};

export function useAttachFinish({
  onOpenChange,
  recordId,
  mainType,
  onUploadComplete,
  onAttachmentDeleted,
  batchId,
  desktop,
  mobile,
}: FinishOptions) {
  const [busy, setBusy] = useState(false);
  const [asking, setAsking] = useState(false);
  const running = useRef(false);
  // A leave of the page (a shortcut, a link) that waits on the pending question.
  const waitingLeave = useRef<(() => void) | null>(null);
  // Set once the question was answered by closing: the leave let go then is not asked about again.
  const answered = useRef(false);

  const takeLeave = useCallback(() => {
    const leave = waitingLeave.current;
    waitingLeave.current = null;
    return leave;
  }, []);
  const goOn = useCallback((leave: (() => void) | null) => {
    answered.current = true;
    leave?.();
  }, []);

  /** Answers whether the dialog closed: it does only when every page went through. */
  const run = useCallback(
    async (showBusy: boolean): Promise<boolean> => {
      if (running.current) return false;
      running.current = true;
      if (showBusy) setBusy(true);
      const attached: string[] = [];
      try {
        const result = (await desktop.current?.finalizeUploads()) ?? { entries: [], failed: 0 };
        const steps = finishSteps(result.entries);
        for (const document of steps.attach) {
          if (recordId) await attachDocumentToRecord(mainType, recordId, document.path, document.type, batchId);
          attached.push(document.path);
          onUploadComplete?.(document);
        }
        await mobile.current?.finalizeAllSessions();
        const detached: string[] = [];
        for (const document of steps.detach) {
          try {
            if (recordId) await deleteAttachment(mainType, recordId, document.path);
            detached.push(document.path);
            onAttachmentDeleted?.(document);
          } catch (failure) {
            logger.error(`Failed to replace page for ${document.type}:`, failure);
          }
        }
        desktop.current?.settle(attached, detached);
        if (result.failed > 0) return false;
        onOpenChange(false);
        return true;
      } catch (failure) {
        // The run stops at the failed attach; nothing replaced has been detached.
        logger.error("Failed to attach document:", failure);
        toast.error(formatError(failure));
        desktop.current?.settle(attached, []);
        return false;
      } finally {
        running.current = false;
        setBusy(false);
      }
    },
    [desktop, mobile, recordId, mainType, batchId, onUploadComplete, onAttachmentDeleted, onOpenChange],
  );

  /** The run; a leave of the page held meanwhile goes on once the dialog closed, and is dropped when it stays. */
  const finish = useCallback(
    async (showBusy: boolean): Promise<boolean> => {
      if (running.current) return false;
      const closed = await run(showBusy);
      const leave = takeLeave();
      if (closed) goOn(leave);
      return closed;
    },
    [run, takeLeave, goOn],
  );

  const pending = useCallback(() => Boolean(desktop.current?.hasPending() || mobile.current?.hasPending()), [desktop, mobile]);

  /** Escape or the close control: asks first while pages wait for upload. */
  const requestClose = useCallback(() => {
    if (running.current) return;
    if (pending()) setAsking(true);
    else onOpenChange(false);
  }, [pending, onOpenChange]);

  // Leaving the page would drop the pages too: the same question is asked, and the leave goes on once they are saved or given up.
  useEffect(
    () =>
      registerLeaveGuard({
        hold: (proceed) => {
          if (answered.current) return false;
          // While the button's run attaches, the dialog must stay: the leave waits for the run's end.
          if (!running.current && !pending()) return false;
          waitingLeave.current = proceed;
          if (running.current) return true;
          setAsking(true);
          return true;
        },
      }),
    [pending],
  );

  // Taken away by its owner (a row form given up) while a leave waited on the question: the question
  // cannot be answered any more, and what it asked about went with the owner, so the leave goes on.
  useEffect(
    () => () => {
      const leave = waitingLeave.current;
      waitingLeave.current = null;
      leave?.();
    },
    [],
  );

  const saveAndClose = useCallback(() => finish(false), [finish]);

  const discardAndClose = useCallback(async () => {
    const leave = takeLeave();
    await mobile.current?.discardAllSessions();
    onOpenChange(false);
    goOn(leave);
  }, [mobile, onOpenChange, takeLeave, goOn]);

  /** "Stay": the leave that waited on the answer is dropped. */
  const stay = useCallback(() => {
    waitingLeave.current = null;
  }, []);

  return { busy, asking, setAsking, finish, requestClose, saveAndClose, discardAndClose, stay };
}
