"use client";

// The tick box of a flag column, and the reconciled flag's rule: it cannot be
// ticked while the record has no realised date; ticking it completes the record.

import { toast } from "sonner";
import { flagText, isFlagSet } from "@/lib/flags";
import { cn } from "@/lib/utils";
import { isEmptyValue } from "../table/cellValues";
import { TableCheckbox } from "../table/TableCheckbox";
import type { TableRecord } from "../table/types";
import { recordIdText, stopClick, type CellUpdate } from "./cellUpdate";

export const RECONCILE_WITHOUT_REALIZED_DATE = "Cannot check Bank Reconciled if Realized Date is empty";

/** The realised date that must exist before a record can be marked reconciled. */
function realizedDateOf(record: TableRecord, entityType: string | undefined): unknown {
  if (entityType === "BANK_RECEIPT") return record.realizationDate;
  if (entityType === "BANK_PAYMENT") return record.realizedDate;
  return "realizationDate" in record ? record.realizationDate : record.realizedDate;
}

export function FlagCheckboxCell({
  record,
  columnId,
  value,
  entityType,
  onUpdate,
}: {
  record: TableRecord;
  columnId: string;
  value: unknown;
  entityType: string | undefined;
  onUpdate?: CellUpdate;
}) {
  const checked = isFlagSet(value);
  const blocked = columnId === "bankReconciled" && isEmptyValue(realizedDateOf(record, entityType));
  return (
    <div className="flex items-center justify-center" onClick={stopClick}>
      <TableCheckbox
        checked={checked}
        aria-label={columnId}
        // Without an update, the box shows the flag and takes no change.
        disabled={!onUpdate}
        className={cn(blocked && "opacity-50")}
        onCheckedChange={(ticked) => {
          if (blocked && ticked) {
            toast.error(RECONCILE_WITHOUT_REALIZED_DATE);
            return;
          }
          if (!onUpdate) return;
          const patch: Record<string, unknown> = { [columnId]: flagText(ticked) };
          if (columnId === "bankReconciled" && ticked) patch.status = "COMPLETED";
          void onUpdate(recordIdText(record), patch);
        }}
      />
    </div>
  );
}
