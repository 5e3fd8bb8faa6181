"use client";

// The receipts page's "Check with Tally" button: shown while posting to
// Tally is on, usable by administrators, opening the receipt check for the
// page's working year.

import { useRef, useState } from "react";
import { Button } from "@/components/ui/button";
import { useFocusReturn } from "@/components/ui/useFocusReturn";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "@/components/ui/tooltip";
import { useTallyPost } from "@/components/records/tally/tallyPostContext";
import type { ReceiptCheckPlace } from "@/components/bank-receipts/BankReceiptsPage";
import type { BankReceipt } from "@/lib/types";
import { TallyMatchDialog } from "./TallyMatchDialog";

export interface CheckWithTallyButtonProps {
  year: number;
  /** The signed-in user's role; only "ADMIN" may check. */
  role: string | null | undefined;
  /** Takes the receipts as the check changed them. */
  onApplied: (rows: BankReceipt[]) => void;
}

/** Must stand inside the page's posting context, which says whether posting is on. */
export function CheckWithTallyButton({ year, role, onApplied }: CheckWithTallyButtonProps) {
  const posting = useTallyPost();
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  useFocusReturn(open, button);
  if (!posting?.enabled) return null;
  const isAdmin = role === "ADMIN";
  return (
    <>
      <TooltipProvider>
        <Tooltip>
          <TooltipTrigger asChild>
            {/* A disabled button takes no pointer: the wrapper carries the tooltip. */}
            <span tabIndex={isAdmin ? -1 : 0} className="inline-flex">
              <Button ref={button} type="button" variant="outline" disabled={!isAdmin} onClick={() => setOpen(true)}>
                Check with Tally
              </Button>
            </span>
          </TooltipTrigger>
          <TooltipContent>{isAdmin ? "Match existing Tally vouchers to receipts" : "Admins only"}</TooltipContent>
        </Tooltip>
      </TooltipProvider>
      {isAdmin ? <TallyMatchDialog open={open} onOpenChange={setOpen} year={year} onApplied={onApplied} /> : null}
    </>
  );
}

/** What the receipts page shows in its tool bar's place for the check. */
export function receiptCheckPlace({ year, role, applyRows }: ReceiptCheckPlace) {
  return <CheckWithTallyButton year={year} role={role} onApplied={applyRows} />;
}
