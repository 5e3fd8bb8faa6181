"use client";

import { ChevronDownIcon, Loader2Icon } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { Popover, PopoverAnchor, PopoverContent } from "@/components/ui/popover";
import { formatAmount } from "@/lib/formatUtils";
import { mergeClassNames } from "@/lib/uiUtils";
import { nextHighlight, useLeaveTimer } from "../editing/suggestionList";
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
  const ignoreNextFocus = useRef(false);
  const input = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const matches = useMemo(() => filterLedgers(ledgers, search), [ledgers, search]);
  const unknown = value.trim() !== "" && !ledgers.some((ledger) => sameName(ledger.name, value));

  useEffect(() => {
    if (highlight === null) return;
    list.current?.querySelector<HTMLElement>(`[data-index="${highlight}"]`)?.scrollIntoView?.({ block: "nearest" });
  }, [highlight]);

  const close = () => {
    setOpen(false);
    setHighlight(null);
  };

  const choose = (ledger: TallyLedger, keepFocusMoving = false) => {
    onChange(ledger.name);
    setSearch("");
    close();
    if (keepFocusMoving) return;
    const field = input.current;
    if (field && document.activeElement !== field) {
      ignoreNextFocus.current = true;
      field.focus();
    }
  };

  const leave = useLeaveTimer(() => {
    close();
    onBlur?.();
  });

  const handleKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    switch (event.key) {
      case "Enter": {
        event.preventDefault();
        const chosen = open ? matches[highlight ?? 0] : undefined;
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
    <Popover open={open}>
      <PopoverAnchor asChild>
        <div className={mergeClassNames("relative h-8 w-full", className)}>
          <input
            ref={input}
            type="text"
            role="combobox"
            aria-expanded={open}
            aria-autocomplete="list"
            aria-invalid={error ? true : undefined}
            data-unknown-ledger={unknown ? "" : undefined}
            autoFocus={autoFocus}
            autoComplete="off"
            value={shown}
            placeholder={placeholder}
            onChange={(event) => {
              onChange(event.target.value);
              setSearch(event.target.value);
              setHighlight(null);
              setOpen(true);
            }}
            onFocus={() => {
              leave.cancel();
              if (ignoreNextFocus.current) {
                ignoreNextFocus.current = false;
                return;
              }
              setSearch("");
              setHighlight(null);
              setOpen(true);
            }}
            onBlur={leave.schedule}
            onKeyDown={handleKeyDown}
            className={mergeClassNames(
              "h-full w-full min-w-0 rounded-md border border-input bg-transparent pr-7 pl-2 text-sm outline-none focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50",
              unknown && "border-amber-500 bg-amber-50/60 dark:bg-amber-500/10",
              Boolean(error) && "border-destructive focus-visible:border-destructive focus-visible:ring-destructive/30",
            )}
          />
          <span className="pointer-events-none absolute top-1/2 right-2 -translate-y-1/2 text-muted-foreground">
            {loading ? <Loader2Icon aria-label="Loading" className="size-3.5 animate-spin" /> : <ChevronDownIcon className="size-3.5" />}
          </span>
        </div>
      </PopoverAnchor>
      <PopoverContent
        align="start"
        className="w-[28rem] max-w-[90vw] p-1"
        onOpenAutoFocus={(event) => event.preventDefault()}
        onCloseAutoFocus={(event) => event.preventDefault()}
        onMouseDown={(event) => event.preventDefault()}
      >
        <div ref={list} role="listbox" className="max-h-[240px] overflow-y-auto text-sm">
          {matches.length === 0 ? (
            <div className="px-2 py-3 text-xs text-muted-foreground">{emptyText}</div>
          ) : (
            matches.map((ledger, index) => (
              <div
                key={ledger.id}
                role="option"
                data-index={index}
                aria-selected={index === highlight}
                onMouseEnter={() => setHighlight(index)}
                onClick={() => choose(ledger)}
                className={mergeClassNames(
                  "flex cursor-pointer items-center gap-2 rounded-sm px-2 py-1.5",
                  index === highlight && "bg-accent text-accent-foreground",
                )}
              >
                <span className="min-w-0 flex-1 truncate">{ledger.name}</span>
                <span className="shrink-0 text-xs text-muted-foreground">{ledger.parentGroup}</span>
                {ledger.closingBalance !== null && ledger.closingBalance !== undefined && (
                  <span className="shrink-0 text-xs tabular-nums">{formatAmount(ledger.closingBalance)}</span>
                )}
              </div>
            ))
          )}
        </div>
      </PopoverContent>
    </Popover>
  );
}
