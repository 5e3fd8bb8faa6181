"use client";

// The two dialogs of posting a flag: the preview shown before a post (and the
// post itself), and the confirmation of taking a posting back. Each answer is
// read by `readPostResult`: its toast, the flag's error and the page's row.

import { useCallback, useRef, useState, type RefObject } from "react";
import { toast } from "sonner";
import { formatError, getTallyPost, logger, tallyPost, tallyPreviewPost, tallyRevertReconciliation } from "@/lib/api";
import type { TallyPostOverrides, TallyPostPreview, TallyPostRecord, TallyPostRequest, TallyPostResult } from "@/lib/types";
import { blockedPreviewText, lastPostOf, readPostResult, type ResultReading } from "./tallyPostRules";
import { requestKey, type TallyFlagKeys } from "./useTallyFlagKeys";

export type RowUpdate = (ledgerRow: Record<string, unknown>) => void;

function historyOf(request: TallyPostRequest): Promise<TallyPostRecord[]> {
  return getTallyPost(request.entityType, request.entityId);
}

/** Applies a post's or revert's result to the flag, the page's row and the user's toasts. */
function useResultReader(keys: TallyFlagKeys, onRowUpdate: RefObject<RowUpdate | undefined>) {
  const { setError } = keys;
  return useCallback(
    (request: TallyPostRequest, result: TallyPostResult): ResultReading => {
      const reading = readPostResult(result);
      setError(requestKey(request), reading.keyError);
      if (reading.ledgerRow) onRowUpdate.current?.(reading.ledgerRow);
      toast[reading.toast.kind](reading.toast.text);
      return reading;
    },
    [setError, onRowUpdate],
  );
}

/** A failed command: its text under the flag's key and in a toast. */
function useFailureReport(keys: TallyFlagKeys) {
  const { setError } = keys;
  return useCallback(
    (request: TallyPostRequest, failure: unknown): string => {
      const text = formatError(failure);
      setError(requestKey(request), text);
      toast.error(text);
      return text;
    },
    [setError],
  );
}

export interface OpenPreview {
  request: TallyPostRequest;
  preview: TallyPostPreview;
}

export interface PreviewFlow {
  shown: OpenPreview | null;
  posting: boolean;
  error: string | null;
  history: TallyPostRecord[] | null;
  open(request: TallyPostRequest): Promise<void>;
  post(request: TallyPostRequest, overrides?: TallyPostOverrides): Promise<void>;
  close(): void;
}

export function useTallyPreviewFlow(keys: TallyFlagKeys, onRowUpdate: RefObject<RowUpdate | undefined>): PreviewFlow {
  const [shown, setShown] = useState<OpenPreview | null>(null);
  const [posting, setPosting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [history, setHistory] = useState<TallyPostRecord[] | null>(null);
  // The request of the preview on screen: answers for another are dropped.
  const current = useRef<TallyPostRequest | null>(null);
  // The preview asked for last: one asked before it is not shown when it answers, so that it never
  // takes the place of the preview the user is editing.
  const asked = useRef<TallyPostRequest | null>(null);
  const postingRef = useRef(false);
  const readResult = useResultReader(keys, onRowUpdate);
  const reportFailure = useFailureReport(keys);
  const { markBusy } = keys;

  const loadHistory = useCallback((request: TallyPostRequest) => {
    historyOf(request).then(
      (list) => {
        if (current.current === request) setHistory(Array.isArray(list) ? list : []);
      },
      (failure: unknown) => logger.warn("Failed to load the Tally post history:", failure),
    );
  }, []);

  const drop = useCallback(() => {
    current.current = null;
    setShown(null);
    setError(null);
    setHistory(null);
  }, []);

  const open = useCallback(
    async (wanted: TallyPostRequest) => {
      // A copy per opening: answers meant for an earlier opening are dropped.
      const { overrides: _none, ...request } = wanted;
      const key = requestKey(request);
      asked.current = request;
      markBusy(key, true);
      try {
        const preview = await tallyPreviewPost(request);
        if (preview?.willBeBlocked) {
          toast.error(blockedPreviewText(preview));
          return;
        }
        if (asked.current !== request) return;
        current.current = request;
        setError(null);
        setHistory(null);
        setShown({ request, preview });
        loadHistory(request);
      } catch (failure) {
        reportFailure(request, failure);
      } finally {
        markBusy(key, false);
      }
    },
    [markBusy, loadHistory, reportFailure],
  );

  const post = useCallback(
    async (request: TallyPostRequest, overrides?: TallyPostOverrides) => {
      const key = requestKey(request);
      const inPreview = current.current === request;
      markBusy(key, true);
      if (inPreview) {
        postingRef.current = true;
        setPosting(true);
      }
      try {
        const reading = readResult(request, await tallyPost(overrides ? { ...request, overrides } : request));
        if (current.current === request) {
          if (reading.taken) drop();
          else setError(reading.dialogError);
        }
      } catch (failure) {
        const text = reportFailure(request, failure);
        if (current.current === request) setError(text);
      } finally {
        markBusy(key, false);
        if (inPreview) {
          postingRef.current = false;
          setPosting(false);
        }
        loadHistory(request);
      }
    },
    [markBusy, readResult, reportFailure, drop, loadHistory],
  );

  const close = useCallback(() => {
    if (!postingRef.current) drop();
  }, [drop]);

  return { shown, posting, error, history, open, post, close };
}

export interface OpenRevert {
  request: TallyPostRequest;
  lastPost: TallyPostRecord | null;
}

export interface RevertFlow {
  shown: OpenRevert | null;
  reverting: boolean;
  error: string | null;
  open(request: TallyPostRequest): void;
  confirm(): Promise<void>;
  close(): void;
}

export function useTallyRevertFlow(keys: TallyFlagKeys, onRowUpdate: RefObject<RowUpdate | undefined>): RevertFlow {
  const [shown, setShown] = useState<OpenRevert | null>(null);
  const [reverting, setReverting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const current = useRef<TallyPostRequest | null>(null);
  const revertingRef = useRef(false);
  const readResult = useResultReader(keys, onRowUpdate);
  const reportFailure = useFailureReport(keys);
  const { markBusy } = keys;

  const open = useCallback((asked: TallyPostRequest) => {
    // A copy per opening: a history asked for an earlier opening is dropped.
    const request = { ...asked };
    current.current = request;
    setError(null);
    setShown({ request, lastPost: null });
    historyOf(request).then(
      (list) => {
        if (current.current === request) setShown({ request, lastPost: lastPostOf(list, String(request.flagKind ?? "")) });
      },
      () => undefined,
    );
  }, []);

  const confirm = useCallback(async () => {
    const request = current.current;
    if (!request || revertingRef.current) return;
    const key = requestKey(request);
    revertingRef.current = true;
    setReverting(true);
    markBusy(key, true);
    setError(null);
    try {
      const reading = readResult(request, await tallyRevertReconciliation(request));
      if (reading.taken) {
        if (current.current === request) {
          current.current = null;
          setShown(null);
        }
      } else setError(reading.dialogError);
    } catch (failure) {
      setError(reportFailure(request, failure));
    } finally {
      revertingRef.current = false;
      setReverting(false);
      markBusy(key, false);
    }
  }, [markBusy, readResult, reportFailure]);

  const close = useCallback(() => {
    if (revertingRef.current) return;
    current.current = null;
    setShown(null);
    setError(null);
  }, []);

  return { shown, reverting, error, open, confirm, close };
}
