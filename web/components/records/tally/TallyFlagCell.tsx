"use client";

// A posting flag's cell: the tick box and a small button beside it, both
// asking the page's posting context. Without a context, or with posting off,
// the table's plain check box stands in its place.

import { Loader2Icon, RotateCwIcon, SendIcon } from "lucide-react";
import type { ReactNode } from "react";
import { Hint } from "@/components/ui/tooltip";
import type { TallyEntityType, TallyFlagKind } from "@/lib/types";
import { cn } from "@/lib/utils";
import { stopClick } from "../cells/cellUpdate";
import { TableCheckbox } from "../table/TableCheckbox";
import type { TableRecord } from "../table/types";
import { useTallyPost, type TallyPostApi } from "./tallyPostContext";
import { flagCellView, flagName } from "./tallyPostRules";

export interface TallyFlagCellProps {
  entityType: string;
  /** The record's id as text; empty when it has none. */
  entityId: string;
  flagKind: TallyFlagKind;
  value: unknown;
  row: TableRecord;
  /** The table's pending state: the cell is dimmed and takes no pointer input. */
  isPending: boolean;
  /** Shown while posting is off. */
  fallback: ReactNode;
}

/** The flag's name as a label: "PDC entry", "Bank entry", "Bank reconciliation". */
function flagLabel(flagKind: string): string {
  const name = flagName(flagKind);
  return name.charAt(0).toUpperCase() + name.slice(1);
}

export function TallyFlagCell(props: TallyFlagCellProps) {
  const tally = useTallyPost();
  if (!tally?.enabled) return <>{props.fallback}</>;
  return <PostingFlagCell {...props} tally={tally} />;
}

function PostingFlagCell({
  entityType,
  entityId,
  flagKind,
  value,
  row,
  isPending,
  tally,
}: TallyFlagCellProps & { tally: TallyPostApi }) {
  const busy = tally.isBusy(entityId, flagKind);
  const error = tally.errorFor(entityId, flagKind);
  const view = flagCellView({ entityType, flagKind, value, row, busy, isPending, error });
  // The table gives the entity type of a posting page: payments or receipts.
  const request = { entityType: entityType as TallyEntityType, entityId, flagKind };
  const name = flagLabel(flagKind);

  return (
    <div
      className={cn("flex items-center justify-center gap-1", isPending && "pointer-events-none opacity-50")}
      onClick={stopClick}
      data-tally-flag={flagKind}
      data-tally-error={error ?? undefined}
    >
      <Hint text={view.checkboxTitle}>
        <TableCheckbox
          checked={view.set}
          disabled={view.disabled}
          aria-label={name}
          className={cn(view.blocked && "opacity-40", error && "outline-2 outline-destructive")}
          onCheckedChange={() => void tally.requestFlag(request, view.set, "toggle")}
        />
      </Hint>
      <Hint text={view.buttonTitle}>
        <button
          type="button"
          aria-label={`${name}: ${view.buttonTitle}`}
          disabled={view.disabled}
          onClick={() => void tally.requestFlag(request, view.set, view.buttonMode)}
          className={cn(
            "inline-flex size-6 items-center justify-center rounded text-muted-foreground outline-none hover:bg-accent hover:text-foreground focus-visible:ring-2 focus-visible:ring-ring disabled:cursor-not-allowed disabled:opacity-40",
            error && "text-destructive",
          )}
        >
          {busy ? (
            <Loader2Icon className="size-3.5 animate-spin" aria-hidden />
          ) : view.set ? (
            <RotateCwIcon className="size-3.5" aria-hidden />
          ) : (
            <SendIcon className="size-3.5" aria-hidden />
          )}
        </button>
      </Hint>
    </div>
  );
}
