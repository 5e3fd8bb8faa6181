"use client";

// The tables of auto add: the lines to add (with their tick boxes) or kept
// out, each with its party and reference inputs, and the lines already
// matched. A year can hold thousands of lines: only the rows near the view
// are drawn, each of one fixed height.

import { Link2Icon } from "lucide-react";
import type { ReactNode } from "react";
import { Button } from "@/components/ui/button";
import { Checkbox } from "@/components/ui/checkbox";
import { Input } from "@/components/ui/input";
import { EmptyText, VIRTUAL_TABLE_HEAD, VirtualTable, type VirtualTableProps } from "@/components/ui/VirtualTable";
import { formatAmount } from "@/lib/formatUtils";
import { LINE_STATUS_STYLES, formatRecoDate } from "@/lib/reconciliation/reconciliationRules";
import type { AutoAddCandidate, AutoAddSkippedLine } from "@/lib/types";
import { cn } from "@/lib/utils";
import { bucketBadge, shownValue, type BucketTone, type EditField, type Edits } from "./autoAddRules";

const ROW_HEIGHT = 56;
const HEAD = VIRTUAL_TABLE_HEAD;
const CELL = "px-2 align-middle";

/** The bucket tones share the colours of the statement line statuses. */
const TONES: Readonly<Record<BucketTone, string>> = {
  muted: LINE_STATUS_STYLES.charge.className,
  sky: LINE_STATUS_STYLES.cash.className,
  green: LINE_STATUS_STYLES.done.className,
  amber: LINE_STATUS_STYLES.pending.className,
};

export const Badge = ({ tone, children }: { tone: BucketTone; children: ReactNode }) => (
  <span className={cn("inline-flex rounded-full border px-2 py-0.5 text-xs font-medium whitespace-nowrap", TONES[tone])}>
    {children}
  </span>
);

/** The box and table of every auto add table: one fixed row height, wide enough for the inputs. */
function AutoAddTable<T>(
  props: Omit<VirtualTableProps<T>, "estimatedRowHeight" | "fixedRowHeight" | "boxClassName" | "tableClassName">,
) {
  return (
    <VirtualTable
      {...props}
      estimatedRowHeight={ROW_HEIGHT}
      fixedRowHeight={ROW_HEIGHT}
      boxClassName="rounded-md border"
      tableClassName="min-w-[1100px] table-fixed"
    />
  );
}

const dash = (text: string | null | undefined) => (text ? text : "—");

function StatusCell({ line }: { line: AutoAddCandidate }) {
  if (line.matchHint) {
    return (
      <span
        className={cn("inline-flex max-w-full items-center gap-1 rounded-full border px-2 py-0.5 text-xs", TONES.amber)}
        title={line.matchHint}
      >
        <Link2Icon className="size-3 shrink-0" aria-hidden />
        <span className="truncate">{line.matchHint}</span>
      </span>
    );
  }
  return (
    <span className="line-clamp-2 text-xs text-muted-foreground" title={line.reason ?? undefined}>
      {line.reason}
    </span>
  );
}

export interface CandidateTableProps {
  view: "add" | "ignored";
  lines: readonly AutoAddCandidate[];
  receipts: boolean;
  selected: ReadonlySet<string>;
  allShownSelected: boolean;
  edits: Edits;
  disabled: boolean;
  onEdit: (id: string, field: EditField, text: string) => void;
  onToggle: (id: string) => void;
  onToggleAll: () => void;
  onMove: (id: string) => void;
}

/** The add or the ignored view's lines. */
export function CandidateTable(props: CandidateTableProps) {
  const { view, lines, receipts, selected, edits, disabled, onEdit, onToggle, onMove } = props;
  const add = view === "add";
  const heads = ["Type", "Value date", "Cheque no.", ...(receipts ? ["Bank"] : []), "Description", "Amount"];
  const widths = [
    ...(add ? ["2.5rem"] : []),
    "6.5rem",
    "6rem",
    "6.5rem",
    ...(receipts ? ["6rem"] : []),
    "auto",
    "7.5rem",
    "11rem",
    "9rem",
    "14rem",
    "6.5rem",
  ];
  const someShownSelected = lines.some((line) => selected.has(line.statementId));
  const head = (
    <>
      {add && (
        <th className={HEAD}>
          <Checkbox
            aria-label="Select all shown lines"
            checked={props.allShownSelected ? true : someShownSelected ? "indeterminate" : false}
            disabled={disabled || lines.length === 0}
            onCheckedChange={props.onToggleAll}
          />
        </th>
      )}
      {heads.map((title) => (
        <th key={title} className={cn(HEAD, title === "Amount" && "text-right")}>
          {title}
        </th>
      ))}
      <th className={HEAD}>Favoured to</th>
      <th className={HEAD}>Reference</th>
      <th className={HEAD}>Status</th>
      <th className={HEAD}>Action</th>
    </>
  );
  const input = (line: AutoAddCandidate, field: EditField, label: string, placeholder: string) => (
    <Input
      aria-label={`${label} of line ${line.description ?? line.statementId}`}
      className="h-8"
      placeholder={placeholder}
      value={shownValue(line, edits, field)}
      // A line that cannot be added sends nothing: its inputs only show the proposal.
      disabled={disabled || !line.addable}
      onChange={(event) => onEdit(line.statementId, field, event.target.value)}
    />
  );
  const row = (line: AutoAddCandidate) => {
    const isSelected = add && selected.has(line.statementId);
    const badge = bucketBadge(line.bucket);
    return {
      className: cn(isSelected && "bg-primary/5", !line.addable && "opacity-60"),
      data: {
        "data-statement-id": line.statementId,
        "data-selected": String(isSelected),
      },
      cells: (
        <>
          {add && (
            <td className={CELL}>
              <Checkbox
                aria-label={`Select line ${line.description ?? line.statementId}`}
                checked={isSelected}
                disabled={disabled}
                onCheckedChange={() => onToggle(line.statementId)}
              />
            </td>
          )}
          <td className={CELL}>
            <Badge tone={badge.tone}>{badge.label}</Badge>
          </td>
          <td className={cn(CELL, "tabular-nums")}>{formatRecoDate(line.valueDate)}</td>
          <td className={cn(CELL, "tabular-nums")}>{dash(line.chequeNo)}</td>
          {receipts && <td className={CELL}>{dash(line.bank)}</td>}
          <td className={CELL}>
            <div className="truncate" title={line.description ?? undefined}>
              {line.description}
            </div>
          </td>
          <td className={cn(CELL, "text-right tabular-nums")}>{formatAmount(line.amount)}</td>
          <td className={CELL}>{input(line, "favouredTo", "Favoured to", "Optional")}</td>
          <td className={CELL}>{input(line, "ref", "Reference", "Reference")}</td>
          <td className={CELL}>
            <StatusCell line={line} />
          </td>
          <td className={CELL}>
            {add ? (
              <Button type="button" variant="outline" size="sm" disabled={disabled} onClick={() => onMove(line.statementId)}>
                Ignore
              </Button>
            ) : line.addable ? (
              <Button type="button" variant="outline" size="sm" disabled={disabled} onClick={() => onMove(line.statementId)}>
                Add
              </Button>
            ) : (
              <span className="text-xs text-muted-foreground">Not addable</span>
            )}
          </td>
        </>
      ),
    };
  };
  if (lines.length === 0) {
    return <EmptyText>{add ? "No qualifying lines here." : "Nothing in this section."}</EmptyText>;
  }
  return (
    <AutoAddTable
      items={lines}
      keyOf={(line) => line.statementId}
      head={head}
      widths={widths}
      row={row}
      testId={`auto-add-${view}-table`}
    />
  );
}

const SKIPPED_HEADS = ["Value date", "Cheque No", "Description", "Favoured To", "Amount", "Linked to", "Match"];
const SKIPPED_WIDTHS = ["7rem", "7rem", "auto", "14rem", "8rem", "7rem", "13rem"];

/** The lines already matched in the reconciliation; a serial number opens the matched entry. */
export function SkippedTable({
  lines,
  onOpenEntry,
}: {
  lines: readonly AutoAddSkippedLine[];
  onOpenEntry: (line: AutoAddSkippedLine) => void;
}) {
  if (lines.length === 0) return <EmptyText>Nothing has been matched in Bank Reconciliation yet.</EmptyText>;
  const head = SKIPPED_HEADS.map((title) => (
    <th key={title} className={cn(HEAD, title === "Amount" && "text-right")}>
      {title}
    </th>
  ));
  const row = (line: AutoAddSkippedLine) => ({
    data: { "data-statement-id": line.statementId },
    cells: (
      <>
        <td className={cn(CELL, "tabular-nums")}>{formatRecoDate(line.valueDate)}</td>
        <td className={cn(CELL, "tabular-nums")}>{dash(line.chequeNo)}</td>
        <td className={CELL}>
          <div className="truncate" title={line.description ?? undefined}>
            {line.description}
          </div>
        </td>
        <td className={CELL}>
          <div className="truncate" title={line.favouredTo ?? undefined}>
            {line.favouredTo}
          </div>
        </td>
        <td className={cn(CELL, "text-right tabular-nums")}>{formatAmount(line.amount)}</td>
        <td className={CELL}>
          {line.linkEntrySlNo && line.linkEntityId ? (
            <button
              type="button"
              className="text-primary underline-offset-2 hover:underline"
              title="Open matched entry preview"
              onClick={() => onOpenEntry(line)}
            >
              {line.linkEntrySlNo}
            </button>
          ) : (
            "—"
          )}
        </td>
        <td className={CELL}>
          <Badge tone="green">Matched in reconciliation</Badge>
        </td>
      </>
    ),
  });
  return (
    <AutoAddTable
      items={lines}
      keyOf={(line) => line.statementId}
      head={head}
      widths={SKIPPED_WIDTHS}
      row={row}
      testId="auto-add-matched-table"
    />
  );
}
