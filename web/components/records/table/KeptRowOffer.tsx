"use client";

// The question a records page asks after the user signs in again, when a row
// they were typing was kept over the return to the sign-in page: restore it
// (the add row, or the edited record, opens with the kept values) or discard it.

import { useSyncExternalStore } from "react";
import { toast } from "sonner";
import { ConfirmDialog } from "@/components/ui/ConfirmDialog";
import { dropKeptRow, keptRowFor, restoreKeptRow, subscribeKeptRow } from "@/lib/keptRow";
import { requestRecordFocus } from "./recordFocus";

export interface KeptRowOfferProps {
  entityType: string | undefined;
  hasRecord: (id: string) => boolean;
  openAdd: () => void;
  /** Opens the row form of a record with the focus in `field`. */
  editRow: (id: string, field: string) => void;
}

export function KeptRowOffer({ entityType, hasRecord, openAdd, editRow }: KeptRowOfferProps) {
  const row = useSyncExternalStore(
    subscribeKeptRow,
    () => (entityType ? keptRowFor(entityType) : null),
    () => null,
  );
  if (!row) return null;

  const restore = () => {
    const kept = restoreKeptRow();
    if (!kept) return;
    if (kept.recordId === null) return openAdd();
    if (!hasRecord(kept.recordId)) {
      dropKeptRow();
      toast.error("The row you were typing no longer exists");
      return;
    }
    requestRecordFocus(kept.recordId);
    editRow(kept.recordId, Object.keys(kept.changes)[0] ?? "");
  };

  return (
    // Only an answer closes it: Escape or a click outside would drop typed values without one.
    <ConfirmDialog
      open
      closesOnEscape={false}
      title="Restore the row you were typing?"
      description={
        row.recordId === null
          ? "You had to sign in again while a new row held values that were not saved."
          : "You had to sign in again while a row held changes that were not saved."
      }
      cancelLabel="Discard"
      onCancel={dropKeptRow}
      confirmLabel="Restore"
      onConfirm={restore}
    />
  );
}
