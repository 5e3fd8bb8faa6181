"use client";

// The tool bar above the statement lines: the statement and matching
// actions, the month, the search and the status pills.

import { CalendarX2Icon, FilesIcon, RefreshCwIcon, UploadIcon, WandSparklesIcon } from "lucide-react";
import { TableSearchInput } from "@/components/records/toolbar/TableSearchInput";
import { Button } from "@/components/ui/button";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { LINE_STATUSES, LINE_STATUS_STYLES, type LineStatus } from "@/lib/reconciliation/reconciliationRules";
import { ALL_MONTHS, filesLabel, missingDatesLabel, pillActive, type MonthOption } from "@/lib/reconciliation/statementLines";
import type { StatementImport } from "@/lib/types";
import { cn } from "@/lib/utils";

export interface LinesToolbarProps {
  imports: readonly StatementImport[];
  missingCount: number;
  month: string;
  months: readonly MonthOption[];
  onMonthChange: (month: string) => void;
  search: string;
  onSearchChange: (search: string) => void;
  matching: number;
  total: number;
  counts: Readonly<Record<LineStatus, number>>;
  statusFilter: unknown;
  onPill: (status: LineStatus) => void;
  onImport: () => void;
  onAutoMatch: () => void;
  onRefresh: () => void;
  onMissingDates: () => void;
  onFiles: () => void;
}

export function LinesToolbar(props: LinesToolbarProps) {
  const { imports, missingCount, month, months, onMonthChange, counts, statusFilter, onPill } = props;
  return (
    <div className="flex flex-wrap items-center gap-2" data-toast-free>
      <Button size="sm" onClick={props.onImport}>
        <UploadIcon /> Import statement
      </Button>
      <Button size="sm" variant="outline" onClick={props.onAutoMatch}>
        <WandSparklesIcon /> Auto-match preview
      </Button>
      <Button size="sm" variant="outline" onClick={props.onRefresh}>
        <RefreshCwIcon /> Refresh
      </Button>
      <Button size="sm" variant="outline" onClick={props.onMissingDates}>
        <CalendarX2Icon /> {missingDatesLabel(missingCount)}
      </Button>
      <Button size="sm" variant="outline" onClick={props.onFiles}>
        <FilesIcon /> {filesLabel(imports)}
      </Button>
      <Select value={month} onValueChange={onMonthChange}>
        <SelectTrigger aria-label="Month" className="h-8 w-36">
          <SelectValue placeholder="Month" />
        </SelectTrigger>
        <SelectContent>
          <SelectItem value={ALL_MONTHS}>All months</SelectItem>
          {months.map((option) => (
            <SelectItem key={option.key} value={option.key}>
              {option.label}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
      <TableSearchInput
        value={props.search}
        onChange={props.onSearchChange}
        matching={props.matching}
        total={props.total}
        placeholder="Search lines…"
      />
      <div className="flex flex-wrap items-center gap-1" role="group" aria-label="Line statuses">
        {LINE_STATUSES.map((status) => {
          const style = LINE_STATUS_STYLES[status];
          const active = pillActive(statusFilter, status);
          return (
            <button
              key={status}
              type="button"
              title={`Filter: ${style.label}`}
              aria-pressed={active}
              data-pill={status}
              onClick={() => onPill(status)}
              className={cn(
                "rounded-full border px-2 py-0.5 text-xs font-medium",
                active ? cn(style.className, "ring-2", style.ringClassName) : "text-muted-foreground",
              )}
            >
              {style.label} {counts[status]}
            </button>
          );
        })}
      </div>
    </div>
  );
}
