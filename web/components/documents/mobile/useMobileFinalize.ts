"use client";

// Attaching the phone's pages at the dialog's button (each session holding
// pages completed with the names its pages are stored under) and throwing
// every session away at "Remove & Close".

import { useQueryClient } from "@tanstack/react-query";
import { useCallback, type RefObject } from "react";
import { toast } from "sonner";
import { cancelMobileUploadSession, completeMobileUpload, formatError, logger } from "@/lib/api";
import { invalidateDocumentMeta } from "@/lib/queries";
import type { DocumentConfig } from "@/lib/types/documentConfig";
import type { AttachedDocument } from "../attach/types";
import { attachedMessage, failedMessage, pageFileNames, withCompleted, type MobileSessions } from "./sessionRules";

export interface FinalizeOutcome {
  type: string;
  success: boolean;
  error?: string;
}

export interface FinalizeOptions {
  current: RefObject<MobileSessions>;
  setSessions: (change: (sessions: MobileSessions) => MobileSessions) => void;
  configs: readonly DocumentConfig[];
  recordId?: string | null;
  recordData: Readonly<Record<string, unknown>>;
  onUploadComplete?: (document: AttachedDocument) => void;
}

export function useMobileFinalize({ current, setSessions, configs, recordId, recordData, onUploadComplete }: FinalizeOptions) {
  const client = useQueryClient();
  const finalizeAllSessions = useCallback(async (): Promise<FinalizeOutcome[]> => {
    const outcomes: FinalizeOutcome[] = [];
    let attached = 0;
    for (const [type, session] of current.current) {
      if (session.status === "COMPLETED" || session.pages.length === 0) continue;
      try {
        const names = pageFileNames(type, session.pages, { configs, recordId, recordData });
        await completeMobileUpload(session.id, names);
        invalidateDocumentMeta(
          client,
          session.pages.map((page) => page.path),
        );
        for (const page of session.pages) onUploadComplete?.({ path: page.path, type });
        attached += session.pages.length;
        setSessions((s) => withCompleted(s, type, session.id));
        outcomes.push({ type, success: true });
      } catch (failure) {
        logger.error(`Failed to finalize mobile upload for ${type}:`, failure);
        outcomes.push({ type, success: false, error: formatError(failure) });
      }
    }
    if (attached > 0) toast.success(attachedMessage(attached));
    const failed = outcomes.filter((outcome) => !outcome.success).length;
    if (failed > 0) toast.error(failedMessage(failed));
    return outcomes;
  }, [client, current, setSessions, configs, recordId, recordData, onUploadComplete]);

  const discardAllSessions = useCallback(async () => {
    const ids = [...current.current.values()].map((session) => session.id);
    setSessions(() => new Map());
    await Promise.all(
      ids.map((id) =>
        cancelMobileUploadSession(id).catch((failure: unknown) =>
          logger.error("Failed to cancel mobile upload session:", failure),
        ),
      ),
    );
  }, [current, setSessions]);

  return { finalizeAllSessions, discardAllSessions };
}
