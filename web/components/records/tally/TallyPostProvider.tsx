"use client";

// The posting context of a records page: whether posting is on, the busy and
// error state of each flag, the preview before a post and the confirmation
// before a posting is taken back. The page's flag cells reach it through
// `useTallyPost`; `onRowUpdate` takes the record as the server changed it.

import { useQuery } from "@tanstack/react-query";
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, type ReactNode } from "react";
import { tallySettingsQuery } from "@/lib/queries";
import type { TallyPostOverrides, TallyPostRequest } from "@/lib/types";
import { TallyPostContext, type TallyPostApi } from "./tallyPostContext";
import { tallyKey, type FlagRequestMode } from "./tallyPostRules";
import { TallyPostPreviewDialog } from "./preview/TallyPostPreviewDialog";
import { TallyRevertDialog } from "./TallyRevertDialog";
import { requestKey, useTallyFlagKeys } from "./useTallyFlagKeys";
import { useTallyPreviewFlow, useTallyRevertFlow, type RowUpdate } from "./useTallyPostFlows";

export type { TallyPostApi } from "./tallyPostContext";

/** Whether posting is on: read through the query cache, again at every change of the posting settings. */
export function useTallyEnabled(): boolean {
  return useQuery(tallySettingsQuery()).data?.enabled === true;
}

/**
 * Gives the focus back to the control that asked for a flag once nothing is
 * under way for it any more: a box that turned disabled while busy, and a
 * dialog opened without a trigger, would otherwise leave it on the page body.
 */
function useFocusReturn(active: boolean) {
  const opener = useRef<HTMLElement | null>(null);
  useEffect(() => {
    if (active) return;
    const element = opener.current;
    if (!element) return;
    // After the closing dialog has put the focus back where it found it.
    const timer = setTimeout(() => {
      const lost = document.activeElement === null || document.activeElement === document.body;
      if (lost && element.isConnected && !(element as HTMLInputElement).disabled) element.focus();
      opener.current = null;
    }, 0);
    return () => clearTimeout(timer);
  }, [active]);
  return useCallback(() => {
    const focused = document.activeElement;
    opener.current = focused instanceof HTMLElement && focused !== document.body ? focused : null;
  }, []);
}

export interface TallyPostProviderProps {
  children: ReactNode;
  /** Takes the record as the server changed it after a post or a revert. */
  onRowUpdate?: RowUpdate;
}

export function TallyPostProvider({ children, onRowUpdate }: TallyPostProviderProps) {
  const enabled = useTallyEnabled();
  const keys = useTallyFlagKeys();
  const rowUpdate = useRef(onRowUpdate);
  useLayoutEffect(() => {
    rowUpdate.current = onRowUpdate;
  });
  const preview = useTallyPreviewFlow(keys, rowUpdate);
  const revert = useTallyRevertFlow(keys, rowUpdate);
  const { busy, errors, setError } = keys;
  const { open: openPreview, post } = preview;
  const { open: openRevert } = revert;
  const rememberOpener = useFocusReturn(busy.size > 0 || preview.shown !== null || revert.shown !== null);

  const requestFlag = useCallback(
    async (request: TallyPostRequest, isSet: boolean, mode: FlagRequestMode) => {
      rememberOpener();
      setError(requestKey(request), null);
      if (isSet && mode === "retry") return post(request);
      if (isSet) return openRevert(request);
      return openPreview(request);
    },
    [rememberOpener, setError, post, openRevert, openPreview],
  );

  const api = useMemo<TallyPostApi>(
    () => ({
      enabled,
      isBusy: (entityId, flagKind) => busy.has(tallyKey(entityId, flagKind)),
      errorFor: (entityId, flagKind) => errors.get(tallyKey(entityId, flagKind)) ?? null,
      requestFlag,
    }),
    [enabled, busy, errors, requestFlag],
  );

  const previewRequest = preview.shown?.request;
  const confirmPost = useCallback(
    (overrides?: TallyPostOverrides) => {
      if (previewRequest) void post(previewRequest, overrides);
    },
    [post, previewRequest],
  );

  return (
    <TallyPostContext.Provider value={api}>
      {children}
      <TallyPostPreviewDialog
        open={preview.shown !== null}
        preview={preview.shown?.preview ?? null}
        isBusy={preview.posting}
        error={preview.error}
        history={preview.history}
        onClose={preview.close}
        onConfirm={confirmPost}
      />
      <TallyRevertDialog
        open={revert.shown !== null}
        flagKind={revert.shown?.request.flagKind ?? null}
        isBusy={revert.reverting}
        error={revert.error}
        lastPost={revert.shown?.lastPost ?? null}
        onClose={revert.close}
        onConfirm={revert.confirm}
      />
    </TallyPostContext.Provider>
  );
}
