"use client";

import { AlertTriangleIcon, Loader2Icon } from "lucide-react";
import { useMemo } from "react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { formatAmount } from "@/lib/formatUtils";
import type { TallyPostPreview, TallyPostRecord } from "@/lib/types/tally";
import { cn } from "@/lib/utils";
import { EDITOR_MARK, PreviewField } from "./PreviewField";
import { flagName } from "../tallyPostRules";
import { PreviewHistory } from "./PreviewHistory";
import { PreviewLines } from "./PreviewLines";
import { usePreviewEdits, type HeadField, type PreviewEdits } from "./usePreviewEdits";
import { fieldRules, partyLine, previewLines, voucherBadge, voucherTotals, type PreviewOverrides } from "./voucherPreview";

export interface TallyPostPreviewDialogProps {
  open: boolean;
  preview: TallyPostPreview | null | undefined;
  isBusy: boolean;
  error: string | null | undefined;
  history: TallyPostRecord[] | null | undefined;
  onClose: () => void;
  /** Called with the changed values, or with nothing when none changed. */
  onConfirm: (overrides?: PreviewOverrides) => void;
}

const RECO_HINT_REFERENCE = "Reconciliation only updates the bank date — the reference stays as posted";
const RECO_HINT_NARRATION = "Reconciliation only updates the bank date — the narration stays as posted";

const text = (value: unknown) => (typeof value === "string" ? value : "");

function VoucherHead({ preview, balanced, difference }: { preview: TallyPostPreview; balanced: boolean; difference: number }) {
  const party = partyLine(previewLines(preview));
  const number = text(preview.voucherNumber);
  return (
    <div className="flex flex-col gap-2 rounded-md border p-3">
      <div className="flex items-center gap-3">
        <span className="flex size-10 shrink-0 items-center justify-center rounded-full bg-primary text-[11px] font-bold text-primary-foreground">
          {voucherBadge(preview.voucherType)}
        </span>
        <div className="min-w-0 flex-1">
          <div className="text-xs text-muted-foreground">Tally voucher preview</div>
          <div className="text-sm font-medium" data-testid="voucher-title">
            {text(preview.voucherType) || "Voucher"}
            {number ? ` · No. ${number}` : " · number assigned by Tally"}
          </div>
        </div>
        <span
          className={cn(
            "rounded px-2 py-0.5 text-xs font-medium",
            balanced
              ? "bg-green-100 text-green-800 dark:bg-green-950 dark:text-green-200"
              : "bg-amber-100 text-amber-800 dark:bg-amber-950 dark:text-amber-200",
          )}
        >
          {balanced ? "Balanced" : `Difference ${formatAmount(difference)}`}
        </span>
      </div>
      <div className="flex items-center justify-between gap-2 text-sm" data-testid="party-line">
        <span className="text-xs text-muted-foreground">Party A/c</span>
        <span className="min-w-0 flex-1 truncate font-medium">{party ? party.ledger : "Reconciliation only"}</span>
        <span className="text-xs">{party ? (party.side === "Debit" ? "Dr" : "Cr") : "--"}</span>
      </div>
    </div>
  );
}

function headFieldProps(edits: PreviewEdits, key: HeadField) {
  return {
    value: edits.fields[key],
    draft: edits.drafts[key],
    onEdit: () => edits.head.edit(key),
    onDraft: (typed: string) => edits.head.draft(key, typed),
    onSave: () => edits.head.save(key),
    onCancel: () => edits.head.cancel(key),
  };
}

function VoucherBody({ preview, edits }: { preview: TallyPostPreview; edits: PreviewEdits }) {
  const lines = previewLines(preview);
  const rules = fieldRules(preview);
  const totals = voucherTotals(lines, edits.fields.lines);
  return (
    <>
      <VoucherHead preview={preview} balanced={totals.balanced} difference={totals.difference} />
      <div className="grid grid-cols-3 gap-2">
        <PreviewField label="Date (YYYYMMDD)" emptyText="—" editable={rules.dateEditable} {...headFieldProps(edits, "date")} />
        <PreviewField
          label="Voucher no."
          emptyText="Assigned by Tally"
          placeholder="Assigned by Tally"
          editable={rules.voucherNumberEditable}
          {...headFieldProps(edits, "voucherNumber")}
        />
        <PreviewField
          label="Reference no."
          emptyText="—"
          placeholder="PV / deal reference"
          editable={rules.referenceEditable}
          applicable={rules.referenceApplicable}
          hint={rules.referenceApplicable ? undefined : RECO_HINT_REFERENCE}
          {...headFieldProps(edits, "reference")}
        />
      </div>
      <PreviewLines lines={lines} edits={edits} totals={totals} />
      <PreviewField
        label="Narration"
        emptyText="No narration"
        placeholder="No narration"
        multiline
        editable={rules.narrationApplicable}
        applicable={rules.narrationApplicable}
        hint={rules.narrationApplicable ? undefined : RECO_HINT_NARRATION}
        {...headFieldProps(edits, "narration")}
      />
    </>
  );
}

function RecordedVoucher({ preview }: { preview: TallyPostPreview }) {
  const rows: [string, unknown][] = [
    ["Voucher type", preview.voucherType],
    ["Voucher no.", preview.voucherNumber],
    ["Recorded voucher date", preview.date],
  ];
  return (
    <div className="rounded-md border p-3 text-sm">
      <div className="mb-1 font-medium">Recorded Tally voucher</div>
      <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1">
        {rows.map(([label, value]) => (
          <div key={label} className="contents">
            <dt className="text-muted-foreground">{label}</dt>
            <dd>{text(value) || "Not recorded"}</dd>
          </div>
        ))}
      </dl>
    </div>
  );
}

type BodyProps = Omit<TallyPostPreviewDialogProps, "open" | "preview"> & { preview: TallyPostPreview };

function PreviewContent({ preview, isBusy, error, history, onClose, onConfirm }: BodyProps) {
  const edits = usePreviewEdits(preview);
  const localOnly = Boolean(preview.localOnly);
  const shownError = edits.inputError ?? error ?? null;
  const warnings = Array.isArray(preview.warnings) ? preview.warnings : [];
  const confirm = () => {
    const outcome = edits.confirm();
    if (!outcome) return;
    if (outcome.overrides) onConfirm(outcome.overrides);
    else onConfirm();
  };

  return (
    <DialogContent
      className="max-h-[90vh] overflow-y-auto sm:max-w-2xl"
      onEscapeKeyDown={(event) => {
        // Escape in an open editor cancels that edit only.
        if (event.target instanceof Element && event.target.closest(`[${EDITOR_MARK}]`)) event.preventDefault();
      }}
    >
      <DialogHeader>
        <DialogTitle>{localOnly ? "Reapply Bank entry in VELK" : `Post ${flagName(preview.flagKind)} to Tally`}</DialogTitle>
        <DialogDescription>
          {localOnly
            ? "Reapply the Bank entry flag in VELK using the recorded Tally voucher. No voucher will be created or changed in Tally."
            : "Review the voucher as it will appear in Tally before it is posted."}
        </DialogDescription>
      </DialogHeader>
      {localOnly ? <RecordedVoucher preview={preview} /> : <VoucherBody preview={preview} edits={edits} />}
      {warnings.length > 0 ? (
        <ul className="flex flex-col gap-1 rounded border border-amber-300 bg-amber-50 p-2 text-xs text-amber-800 dark:bg-amber-950 dark:text-amber-200">
          {warnings.map((warning, index) => (
            <li key={index} className="flex items-start gap-1.5">
              <AlertTriangleIcon className="mt-0.5 size-3.5 shrink-0" aria-hidden />
              {warning}
            </li>
          ))}
        </ul>
      ) : null}
      {shownError ? (
        <p role="alert" className="rounded border border-destructive/40 bg-destructive/10 px-2 py-1 text-sm text-destructive">
          {shownError}
        </p>
      ) : null}
      {history && history.length > 0 ? <PreviewHistory history={history} error={error ?? null} /> : null}
      <DialogFooter>
        <Button type="button" variant="outline" disabled={isBusy} onClick={onClose}>
          Cancel
        </Button>
        <Button type="button" disabled={isBusy || Boolean(preview.willBeBlocked)} onClick={confirm}>
          {isBusy ? <Loader2Icon className="animate-spin" aria-hidden /> : null}
          {isBusy ? (localOnly ? "Reapplying…" : "Posting…") : localOnly ? "Reapply Bank entry in VELK" : "Confirm & post"}
        </Button>
      </DialogFooter>
    </DialogContent>
  );
}

const previewIds = new WeakMap<object, number>();
let nextPreviewId = 0;

/** A key that changes with every preview given, so its edits start afresh. */
function previewKey(preview: TallyPostPreview): number {
  let id = previewIds.get(preview);
  if (id === undefined) {
    id = ++nextPreviewId;
    previewIds.set(preview, id);
  }
  return id;
}

/**
 * The voucher that posting a flag would create, as the server previewed it,
 * with the few values the user may change before confirming the post.
 */
export function TallyPostPreviewDialog({ open, preview, onClose, ...rest }: TallyPostPreviewDialogProps) {
  const key = useMemo(() => (preview ? previewKey(preview) : 0), [preview]);
  if (!preview) return null;
  return (
    <Dialog open={open} onOpenChange={(next) => (next ? undefined : onClose())}>
      <PreviewContent key={key} preview={preview} onClose={onClose} {...rest} />
    </Dialog>
  );
}
