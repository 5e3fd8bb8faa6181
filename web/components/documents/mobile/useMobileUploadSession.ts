"use client";

// The phone page's session: read once from the page's address, and the upload
// of one photo or file into it.

import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { namedForItsType, typedByContent } from "@/lib/documents/documentFileUtils";
import type { MobileUploadSession } from "@/lib/types/mobileUpload";
import {
  EMPTY_FILE_MESSAGE,
  hasExpired,
  phoneApiOrigin,
  phoneEndpoint,
  sessionIdOf,
  sessionLoadError,
  uploadError,
} from "./phoneRules";

export interface PhoneSessionState {
  sessionId: string | null;
  session: MobileUploadSession | null;
  loading: boolean;
  error: string | null;
  uploading: boolean;
}

const messageOf = (failure: unknown) => (failure instanceof Error ? failure.message : String(failure));

/** Reads the session named by the page's address (`?sessionId=`) from the server the page came from. */
async function loadSession(origin: string, sessionId: string, now: () => number): Promise<MobileUploadSession> {
  const response = await fetch(phoneEndpoint(origin, "session", sessionId), { cache: "no-store" });
  if (!response.ok) throw new Error(sessionLoadError(response.status, origin));
  const session = (await response.json()) as MobileUploadSession;
  if (typeof session !== "object" || session === null || typeof session.id !== "string") {
    throw new Error("Failed to load session");
  }
  if (hasExpired(session.expiresAt, now())) throw new Error("This upload link has expired");
  return session;
}

export function useMobileUploadSession(now: () => number = Date.now) {
  const [state, setState] = useState<PhoneSessionState>({
    sessionId: null,
    session: null,
    loading: true,
    error: null,
    uploading: false,
  });
  const origin = useRef("");

  useEffect(() => {
    const sessionId = sessionIdOf(window.location.search);
    origin.current = phoneApiOrigin(window.location.origin);
    let current = true;
    const loading = sessionId ? loadSession(origin.current, sessionId, now) : Promise.reject(new Error("Invalid session ID"));
    loading.then(
      (session) => current && setState((s) => ({ ...s, sessionId, session, loading: false })),
      (failure: unknown) => current && setState((s) => ({ ...s, sessionId, loading: false, error: messageOf(failure) })),
    );
    return () => {
      current = false;
    };
  }, [now]);

  /** Sends the file; success leads to the complete screen, failure leaves the upload screen for another try. */
  const upload = useCallback(
    async (picked: File) => {
      const { sessionId, uploading } = state;
      if (!sessionId || uploading) return;
      if (picked.size === 0) {
        toast.error(EMPTY_FILE_MESSAGE);
        return;
      }
      setState((s) => ({ ...s, uploading: true }));
      try {
        const file = namedForItsType(await typedByContent(picked));
        const form = new FormData();
        form.append("file", file, file.name);
        const response = await fetch(phoneEndpoint(origin.current, "upload", sessionId), { method: "POST", body: form });
        if (!response.ok) {
          toast.error(uploadError(await response.text().catch(() => "")));
          return;
        }
        toast.success("Document added successfully!");
        setState((s) => (s.session ? { ...s, session: { ...s.session, status: "UPLOADED" } } : s));
      } catch (failure) {
        toast.error(messageOf(failure));
      } finally {
        setState((s) => ({ ...s, uploading: false }));
      }
    },
    [state],
  );

  return { ...state, upload };
}
