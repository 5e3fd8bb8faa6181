"use client";

import { useMemo, useState, type KeyboardEvent } from "react";
import { formatAmount } from "@/lib/formatUtils";
import { cn } from "@/lib/utils";
import { SuggestionField, SuggestionOption } from "../editing/SuggestionField";
import { nextHighlight, useSuggestionFocus } from "../editing/suggestionList";
import { filterLedgers, type LedgerFilter, type TallyLedger } from "./tallyLedgers";
import { useTallyLedgers } from "./useTallyLedgers";

export interface TallyLedgerPickerProps {
  filter: LedgerFilter;
  value: string;
  onChange: (value: string) => void;
  onBlur?: () => void;
  onEnter?: () => void;
  onEscape?: () => void;
  placeholder?: string;
  autoFocus?: boolean;
  className?: string;
  error?: unknown;
}

const sameName = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

/** A free-text field with the accounting package's ledgers to choose from. */
export function TallyLedgerPicker({
  filter,
  value,
  onChange,
  onBlur,
  onEnter,
  onEscape,
  placeholder = "Select ledger...",
  autoFocus,
  className,
  error,
}: TallyLedgerPickerProps) {
  const { ledgers, loading } = useTallyLedgers(filter);
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState("");
  const [highlight, setHighlight] = useState<number | null>(null);
  const matches = useMemo(() => filterLedgers(ledgers, search), [ledgers, search]);
  const unknown = value.trim() !== "" && !ledgers.some((ledger) => sameName(ledger.name, value));

  const close = () => {
    setOpen(false);
    setHighlight(null);
  };

  const choose = (ledger: TallyLedger, keepFocusMoving = false) => {
    onChange(ledger.name);
    setSearch("");
    close();
    if (!keepFocusMoving) focus.takeFocusBack();
  };

  const focus = useSuggestionFocus(() => {
    close();
    onBlur?.();
  });

  const handleKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    switch (event.key) {
      case "Enter": {
        event.preventDefault();
        // A match is taken only when the user asked for one: typed a search or highlighted an entry.
        // Otherwise Enter keeps the field's value (never the first ledger in its place).
        const asked = highlight !== null || search !== "";
        const chosen = open && asked ? matches[highlight ?? 0] : undefined;
        if (chosen) choose(chosen);
        else close();
        onEnter?.();
        return;
      }
      case "Escape":
        close();
        onEscape?.();
        return;
      case "ArrowDown":
      case "ArrowUp":
        event.preventDefault();
        setOpen(true);
        setHighlight(nextHighlight(open ? highlight : null, matches.length, event.key === "ArrowDown" ? 1 : -1));
        return;
      case "Tab": {
        const chosen = open && highlight !== null ? matches[highlight] : undefined;
        if (chosen) choose(chosen, true);
        else close();
        return;
      }
    }
  };

  const shown = open && search !== "" ? search : value;
  const emptyText = loading
    ? "Loading ledgers…"
    : ledgers.length === 0
      ? "No ledgers synced yet — run Sync ledgers in settings"
      : "No matching ledger";

  return (
    <SuggestionField
      open={open}
      inputRef={focus.inputRef}
      highlight={highlight}
      loading={loading}
      chevron
      invalid={Boolean(error)}
      className={cn("h-8", className)}
      inputClassName={cn("text-sm", unknown && "border-amber-500 bg-amber-50/60 dark:bg-amber-500/10")}
      contentClassName="w-[28rem] max-w-[90vw] p-1"
      listClassName="max-h-[240px]"
      data-unknown-ledger={unknown ? "" : undefined}
      autoFocus={autoFocus}
      value={shown}
      placeholder={placeholder}
      onChange={(event) => {
        onChange(event.target.value);
        setSearch(event.target.value);
        setHighlight(null);
        setOpen(true);
      }}
      onFocus={() =>
        focus.onFocus(() => {
          setSearch("");
          setHighlight(null);
          setOpen(true);
        })
      }
      onBlur={focus.onBlur}
      onKeyDown={handleKeyDown}
    >
      {matches.length === 0 ? (
        <div className="px-2 py-3 text-xs text-muted-foreground">{emptyText}</div>
      ) : (
        matches.map((ledger, index) => (
          <SuggestionOption
            key={ledger.id}
            index={index}
            highlighted={index === highlight}
            onHighlight={setHighlight}
            onChoose={() => choose(ledger)}
          >
            <span className="min-w-0 flex-1 truncate">{ledger.name}</span>
            <span className="shrink-0 text-xs text-muted-foreground">{ledger.parentGroup}</span>
            {ledger.closingBalance !== null && ledger.closingBalance !== undefined && (
              <span className="shrink-0 text-xs tabular-nums">{formatAmount(ledger.closingBalance)}</span>
            )}
          </SuggestionOption>
        ))
      )}
    </SuggestionField>
  );
}
