"use client";

// The phone panel's upload sessions, one per document type: made the first
// time the mobile tab is shown in an opening, refreshed each time it is shown
// again, whenever the server reports a page landing in one of them, and when
// the connection comes back (pages may have landed while it was down), once
// the session gate has found the user signed in on it.

import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import {
  createMobileUploadSession,
  deleteMobileUploadFile,
  formatError,
  getFileUrl,
  getMobileServerUrl,
  getMobileUploadFiles,
  logger,
} from "@/lib/api";
import { DATA_CHANGED, onWindowEvent } from "@/lib/events";
import type { BankEntityType } from "@/lib/domainConstants";
import { onUserKnownChange } from "@/lib/session";
import {
  hasPendingPages,
  typeOfSession,
  withNewSession,
  withoutPage,
  withPages,
  type MobilePage,
  type MobileSessions,
} from "./sessionRules";

export interface SessionsOptions {
  open: boolean;
  active: boolean;
  types: readonly string[];
  mainType: BankEntityType;
  recordId?: string | null;
  onPendingChange: (pending: boolean) => void;
}

/** The address each received file is shown from: its stored file with a time mark, so a replaced file is fetched anew. */
async function resolvePages(files: readonly { id: string; filePath: string }[]): Promise<MobilePage[]> {
  const stamp = Date.now();
  return Promise.all(
    files.map(async (file) => {
      try {
        return { id: file.id, path: file.filePath, resolvedUrl: `${await getFileUrl(file.filePath)}?v=${stamp}` };
      } catch (failure) {
        logger.error("Failed to resolve file URL:", failure);
        return { id: file.id, path: file.filePath };
      }
    }),
  );
}

/**
 * The server's HTTP base the phone reaches. The panel is mounted anew for
 * each opening of its dialog, so it is read once per opening.
 */
function useBaseUrl(): string {
  const [baseUrl] = useState(() => {
    try {
      const url = getMobileServerUrl();
      logger.info("[AttachmentUpload] Mobile server URL:", url);
      return url;
    } catch (failure) {
      logger.error("[AttachmentUpload] Failed to get mobile server URL:", failure);
      return "";
    }
  });
  return baseUrl;
}

export function useMobileUploadSessions({ open, active, types, mainType, recordId, onPendingChange }: SessionsOptions) {
  const baseUrl = useBaseUrl();
  const [sessions, setSessionsState] = useState<MobileSessions>(() => new Map());
  const [creating, setCreating] = useState<ReadonlySet<string>>(() => new Set());
  // The latest sessions, for the walks and events that run between renders.
  const current = useRef<MobileSessions>(sessions);
  const creatingNow = useRef(new Set<string>());

  const setSessions = useCallback((change: (sessions: MobileSessions) => MobileSessions) => {
    current.current = change(current.current);
    setSessionsState(current.current);
  }, []);

  const refresh = useCallback(
    async (type: string) => {
      const session = current.current.get(type);
      if (!session) return;
      try {
        const pages = await resolvePages(await getMobileUploadFiles(session.id));
        setSessions((s) => withPages(s, type, session.id, pages));
      } catch (failure) {
        logger.error("Failed to refresh mobile upload session:", failure);
      }
    },
    [setSessions],
  );

  const create = useCallback(
    async (type: string) => {
      creatingNow.current.add(type);
      setCreating(new Set(creatingNow.current));
      try {
        const session = await createMobileUploadSession(mainType, type, recordId ?? undefined);
        setSessions((s) => withNewSession(s, type, session.id));
      } catch (failure) {
        logger.error(`Failed to create session for ${type}:`, failure);
      } finally {
        creatingNow.current.delete(type);
        setCreating(new Set(creatingNow.current));
      }
    },
    [mainType, recordId, setSessions],
  );

  // Each showing of the tab walks the types one after the other.
  const typesKey = types.join("\u0000");
  useEffect(() => {
    if (!open || !active) return;
    let stopped = false;
    void (async () => {
      for (const type of typesKey.split("\u0000")) {
        if (stopped || type === "") return;
        if (current.current.has(type)) await refresh(type);
        else if (!creatingNow.current.has(type)) await create(type);
      }
    })();
    return () => {
      stopped = true;
    };
  }, [open, active, typesKey, refresh, create]);

  // Pages landing from the phone; no polling besides.
  useEffect(() => {
    if (!open) return;
    const stopChanges = onWindowEvent(DATA_CHANGED, (change) => {
      if (change?.action !== "attachment_uploaded") return;
      const type = typeOfSession(current.current, change.session_id);
      if (type !== null) void refresh(type);
    });
    // Upload events sent while the connection was down never arrive: every session is read again
    // once a user is known on the new connection.
    const stopReconnects = onUserKnownChange((known) => {
      if (!known) return;
      void (async () => {
        for (const type of [...current.current.keys()]) await refresh(type);
      })();
    });
    return () => {
      stopChanges();
      stopReconnects();
    };
  }, [open, refresh]);

  const pending = hasPendingPages(sessions);
  useEffect(() => onPendingChange(pending), [pending, onPendingChange]);

  const removePage = useCallback(
    async (type: string, page: MobilePage) => {
      const session = current.current.get(type);
      if (!session) return;
      try {
        await deleteMobileUploadFile(page.id);
        setSessions((s) => withoutPage(s, type, session.id, page.id));
        toast.success("Page removed");
      } catch (failure) {
        logger.error("Failed to remove page:", failure);
        toast.error(formatError(failure));
      }
    },
    [setSessions],
  );

  return { baseUrl, sessions, current, creating, setSessions, removePage };
}
