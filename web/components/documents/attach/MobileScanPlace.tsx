"use client";

// The place of the "MOBILE SCAN" tab. The phone panel (QR codes per document
// type, pages received from a phone) takes this place; until then it holds
// nothing, reports nothing pending, and its handle's calls do nothing.

import { useImperativeHandle, type Ref } from "react";
import type { MobilePanelHandle } from "./types";

const NO_SESSIONS: MobilePanelHandle = {
  finalizeAllSessions: () => Promise.resolve(),
  hasPending: () => false,
  discardAllSessions: () => Promise.resolve(),
};

export interface MobileScanPlaceProps {
  /** Reports whether the phone's pages wait to be attached (never, until the phone panel is here). */
  onPendingChange: (pending: boolean) => void;
}

export function MobileScanPlace({ ref }: MobileScanPlaceProps & { ref?: Ref<MobilePanelHandle> }) {
  useImperativeHandle(ref, () => NO_SESSIONS, []);
  return (
    <div data-testid="mobile-scan-place" className="flex h-40 items-center justify-center rounded-lg border border-dashed p-4">
      <p className="text-center text-sm text-muted-foreground">Scanning with a phone is not available here yet.</p>
    </div>
  );
}
