"use client";

// The cells of the receipt check's tables: the receipt, the evidence of a
// match, the voucher found, the field changes and the warnings.

import { AlertTriangleIcon } from "lucide-react";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { formatAed } from "@/lib/formatUtils";
import type { TallyMatchChange, TallyMatchEvidence, TallyMatchReceipt, TallyMatchTier, TallyMatchVoucher } from "@/lib/types";
import { cn } from "@/lib/utils";
import {
  TIER_LABELS,
  fieldLabel,
  formatChangeValue,
  formatMatchDate,
  paymentTypeLabel,
  shownText,
  unchangedText,
  warningCountLabel,
} from "./tallyMatchRules";

const text = shownText;
const orDash = (value: unknown) => text(value) || "—";
const dateOrDash = (value: unknown) => formatMatchDate(value) || "—";
const amountOrDash = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? formatAed(value) : "—");

const Muted = ({ children }: { children: React.ReactNode }) => <div className="text-xs text-muted-foreground">{children}</div>;

export function ReceiptCell({ receipt }: { receipt: TallyMatchReceipt }) {
  const record = receipt.receipt;
  const slNo = text(receipt.slNo);
  const bankRef = text(record?.bankRef);
  return (
    <div className="flex flex-col gap-0.5">
      <div className="font-medium">{slNo ? `Receipt #${slNo}` : `Receipt ${receipt.id}`}</div>
      <Muted>Realized {dateOrDash(receipt.realizationDate)}</Muted>
      <div className="text-xs">
        {paymentTypeLabel(record?.paymentType)} · {orDash(receipt.chequeNo)}
      </div>
      <div className="text-xs">{orDash(record?.favouredTo)}</div>
      {bankRef ? <Muted>Bank ref {bankRef}</Muted> : null}
      <div className="font-medium tabular-nums">{amountOrDash(receipt.amount)}</div>
    </div>
  );
}

const TIER_STYLES: Record<TallyMatchTier, string> = {
  CHEQUE: "bg-green-100 text-green-800 dark:bg-green-950 dark:text-green-200",
  REFERENCE: "bg-blue-100 text-blue-800 dark:bg-blue-950 dark:text-blue-200",
  AMOUNT_DATE: "bg-amber-100 text-amber-800 dark:bg-amber-950 dark:text-amber-200",
};

export function TierBadge({ tier }: { tier: TallyMatchTier }) {
  return (
    <span className={cn("w-fit rounded px-2 py-0.5 text-xs font-medium", TIER_STYLES[tier])} data-tier={tier}>
      {TIER_LABELS[tier]}
    </span>
  );
}

export function EvidenceCell({ tier, evidence }: { tier: TallyMatchTier; evidence: TallyMatchEvidence | null | undefined }) {
  const narrationCheque = text(evidence?.narrationChequeNo);
  const effective = text(evidence?.effectiveChequeNo);
  const snippet = text(evidence?.narrationSnippet);
  return (
    <div className="flex flex-col gap-0.5">
      <TierBadge tier={tier} />
      <div className="text-xs">
        <span className="text-muted-foreground">Narration cheque</span> {narrationCheque || "—"}
      </div>
      <div className="text-xs">Bills {orDash(evidence?.billNos)}</div>
      {effective && effective !== narrationCheque ? <div className="text-xs">Effective cheque {effective}</div> : null}
      <div className="line-clamp-3 text-xs text-muted-foreground italic">
        {snippet ? `“${snippet}”` : "No narration available."}
      </div>
    </div>
  );
}

export function VoucherCell({ voucher }: { voucher: TallyMatchVoucher }) {
  const typeAndNumber = [text(voucher.voucherType), text(voucher.voucherNumber)].filter(Boolean).join(" ");
  const reference = text(voucher.reference);
  return (
    <div className="flex flex-col gap-0.5">
      <div className="font-medium">{typeAndNumber || "—"}</div>
      <Muted>{dateOrDash(voucher.voucherDate)}</Muted>
      <div className="text-xs">Party {orDash(voucher.party)}</div>
      {reference ? <div className="text-xs">Reference {reference}</div> : null}
      <div className="text-xs">Bank {orDash(voucher.bank)}</div>
      <div className="text-xs">
        <span className="text-muted-foreground">Master ID</span> {orDash(voucher.tallyMasterId)}
      </div>
      <div className="text-xs">Bankers date {dateOrDash(voucher.bankersDate)}</div>
      <div className="font-medium tabular-nums">{amountOrDash(voucher.amount)}</div>
    </div>
  );
}

export function ChangesCell({ changes }: { changes: readonly TallyMatchChange[] }) {
  const changed = changes.filter((change) => change.changed);
  const unchanged = unchangedText(changes.length - changed.length);
  return (
    <div className="flex flex-col gap-0.5 text-xs">
      {changed.length === 0 ? <div className="text-muted-foreground">No field changes.</div> : null}
      {changed.map((change) => (
        <div key={change.field} data-field={change.field}>
          <span className="text-muted-foreground">{fieldLabel(change.field)}</span>{" "}
          <s className="text-muted-foreground">{formatChangeValue(change.field, change.before)}</s> →{" "}
          <span className="font-medium text-green-700 dark:text-green-400">
            {formatChangeValue(change.field, change.after)}
          </span>
        </div>
      ))}
      {unchanged ? <div className="text-muted-foreground">{unchanged}</div> : null}
    </div>
  );
}

export function WarningsCell({ warnings }: { warnings: readonly string[] | null | undefined }) {
  const list = warnings ?? [];
  if (list.length === 0) return <span className="text-muted-foreground">—</span>;
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <button
          type="button"
          className="inline-flex items-center gap-1 rounded px-1 text-amber-600 outline-none focus-visible:ring-2 focus-visible:ring-ring dark:text-amber-400"
          aria-label={warningCountLabel(list.length)}
        >
          <AlertTriangleIcon className="size-4" aria-hidden />
          {list.length}
        </button>
      </TooltipTrigger>
      <TooltipContent className="max-w-sm">
        <ul className="flex flex-col gap-1">
          {list.map((warning, index) => (
            <li key={index}>{warning}</li>
          ))}
        </ul>
      </TooltipContent>
    </Tooltip>
  );
}
