"use client";

import type { KeyboardEvent } from "react";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { formatAmount } from "@/lib/formatUtils";
import { EDITOR_MARK, useFocusAfterEdit } from "./PreviewField";
import type { PreviewEdits } from "./usePreviewEdits";
import {
  amountEditable,
  bankAllocationRows,
  isDebit,
  lineAmount,
  lineAmountError,
  readLineAmount,
  type BankAllocation,
  type PreviewLine,
  type VoucherTotals,
} from "./voucherPreview";

const DASH = "—";
/** An input holding a value that cannot be taken: red, also while focused. */

function BankAllocationBox({ bank }: { bank: BankAllocation }) {
  return (
    <div className="mt-1 rounded border bg-muted/40 px-2 py-1 text-[11px]">
      <div className="font-medium">Bank allocation</div>
      <dl className="grid grid-cols-[auto_1fr] gap-x-2">
        {bankAllocationRows(bank).map(([label, value]) => (
          <div key={label} className="contents">
            <dt className="text-muted-foreground">{label}</dt>
            <dd>{value}</dd>
          </div>
        ))}
      </dl>
    </div>
  );
}

interface LineRowProps {
  line: PreviewLine;
  index: number;
  edits: PreviewEdits;
}

function LineRow({ line, index, edits }: LineRowProps) {
  const n = index + 1;
  const draft = edits.lineDrafts[index];
  const editButton = useFocusAfterEdit(draft !== undefined);
  const saved = edits.fields.lines[index];
  const debit = isDebit(line);
  const amountText = formatAmount(lineAmount(line, saved));
  const amountInvalid = draft !== undefined && amountEditable(line) && readLineAmount(draft.amount) === null;
  const ledgerInvalid = draft !== undefined && draft.ledger.trim() === "";
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      edits.line.save(index);
    } else if (event.key === "Escape") {
      event.preventDefault();
      edits.line.cancel(index);
    }
  };
  const ledger = saved?.ledger ?? line.ledger;

  return (
    <tr className="border-t align-top" data-testid={`voucher-line-${n}`}>
      <td className="max-w-0 py-1.5 pr-2">
        {draft !== undefined ? (
          <div {...{ [EDITOR_MARK]: "" }} className="flex flex-col gap-1">
            <Input
              autoFocus
              className="h-8"
              aria-label={`Ledger for line ${n}`}
              aria-invalid={ledgerInvalid || undefined}
              value={draft.ledger}
              onChange={(event) => edits.line.draft(index, { ...draft, ledger: event.target.value })}
              onKeyDown={onKeyDown}
            />
            <div className="flex gap-1">
              <Button type="button" size="sm" className="h-7" onClick={() => edits.line.save(index)}>
                Save
              </Button>
              <Button type="button" size="sm" variant="outline" className="h-7" onClick={() => edits.line.cancel(index)}>
                Cancel
              </Button>
            </div>
          </div>
        ) : (
          <div className="flex items-center gap-2">
            <span className="truncate" title={ledger}>
              {ledger}
            </span>
            {line.editable ? (
              <Button
                ref={editButton}
                type="button"
                variant="link"
                size="sm"
                className="h-auto p-0 text-xs"
                aria-label={`Edit line ${n}`}
                onClick={() => edits.line.edit(index)}
              >
                Edit
              </Button>
            ) : null}
          </div>
        )}
        {line.billName ? (
          <span className="mt-1 inline-block rounded bg-muted px-1.5 text-[11px]">
            {line.billType || "Bill"} {line.billName}
          </span>
        ) : null}
        {line.bank ? <BankAllocationBox bank={line.bank} /> : null}
      </td>
      <td className="py-1.5 pr-2 text-right tabular-nums">{debit ? amountText : DASH}</td>
      <td className="py-1.5 text-right tabular-nums">
        {!debit ? (
          amountText
        ) : draft !== undefined && amountEditable(line) ? (
          <div {...{ [EDITOR_MARK]: "" }}>
            <Input
              className="h-8 text-right"
              inputMode="decimal"
              aria-label={`Credit amount for line ${n}`}
              aria-invalid={amountInvalid || undefined}
              aria-describedby={amountInvalid ? `line-${n}-amount-error` : undefined}
              value={draft.amount}
              onChange={(event) => edits.line.draft(index, { ...draft, amount: event.target.value })}
              onKeyDown={onKeyDown}
            />
            {amountInvalid ? (
              <p id={`line-${n}-amount-error`} className="mt-1 text-left text-[11px] text-destructive">
                {lineAmountError(draft.amount)}
              </p>
            ) : null}
          </div>
        ) : (
          DASH
        )}
      </td>
    </tr>
  );
}

/** The voucher's lines with their editors and the totals below. */
export function PreviewLines({ lines, edits, totals }: { lines: PreviewLine[]; edits: PreviewEdits; totals: VoucherTotals }) {
  if (lines.length === 0) {
    return (
      <p className="text-sm text-muted-foreground">
        Reconciliation updates an existing voucher. No new voucher lines are posted.
      </p>
    );
  }
  return (
    <div className="flex flex-col gap-2">
      <table className="w-full table-fixed text-sm">
        <thead>
          <tr className="text-xs text-muted-foreground">
            <th className="text-left font-medium">Particulars</th>
            <th className="w-28 text-right font-medium">Debit</th>
            <th className="w-28 text-right font-medium">Credit</th>
          </tr>
        </thead>
        <tbody>
          {lines.map((line, index) => (
            <LineRow key={index} line={line} index={index} edits={edits} />
          ))}
          <tr className="border-t font-semibold" data-testid="voucher-totals">
            <td className="py-1.5">Total</td>
            <td className="py-1.5 pr-2 text-right tabular-nums">{formatAmount(totals.debit)}</td>
            <td className="py-1.5 text-right tabular-nums">{formatAmount(totals.credit)}</td>
          </tr>
        </tbody>
      </table>
      {totals.balanced ? null : (
        <p className="rounded border border-amber-300 bg-amber-50 px-2 py-1 text-xs text-amber-800 dark:bg-amber-950 dark:text-amber-200">
          Debit and credit differ by {formatAmount(totals.difference)}. The credit side will be recalculated when the voucher is
          posted.
        </p>
      )}
    </div>
  );
}
