"use client";

// The attach dialog's run behind its button and its close requests. New pages
// are uploaded, then attached (each with the opening's batch id), then the
// phone's pages are attached, and only then are replaced pages detached.

import { useCallback, useRef, useState, type RefObject } from "react";
import { toast } from "sonner";
import { attachDocumentToRecord, deleteAttachment, formatError, logger } from "@/lib/api";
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

  /** Returns once the run ended; the dialog closes only when every page went through. */
  const finish = useCallback(
    async (showBusy: boolean) => {
      if (running.current) return;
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
        if (result.failed === 0) onOpenChange(false);
      } catch (failure) {
        // The run stops at the failed attach; nothing replaced has been detached.
        logger.error("Failed to attach document:", failure);
        toast.error(formatError(failure));
        desktop.current?.settle(attached, []);
      } finally {
        running.current = false;
        setBusy(false);
      }
    },
    [desktop, mobile, recordId, mainType, batchId, onUploadComplete, onAttachmentDeleted, onOpenChange],
  );

  /** Escape or the close control: asks first while pages wait for upload. */
  const requestClose = useCallback(() => {
    if (running.current) return;
    if (desktop.current?.hasPending() || mobile.current?.hasPending()) setAsking(true);
    else onOpenChange(false);
  }, [desktop, mobile, onOpenChange]);

  const discardAndClose = useCallback(async () => {
    await mobile.current?.discardAllSessions();
    onOpenChange(false);
  }, [mobile, onOpenChange]);

  return { busy, asking, setAsking, finish, requestClose, discardAndClose };
}
