"use client";

import { SearchIcon, XIcon } from "lucide-react";
import { useRef, type KeyboardEvent } from "react";
import { useShortcutAction } from "@/lib/shortcutStore";

export interface TableSearchInputProps {
  value: string;
  onChange: (value: string) => void;
  /** Rows that pass the search and filters. */
  matching: number;
  /** All rows. */
  total: number;
  placeholder?: string;
}

/** The table's search box; "search.focus" puts the focus in it with its text selected. */
export function TableSearchInput({ value, onChange, matching, total, placeholder = "Search…" }: TableSearchInputProps) {
  const input = useRef<HTMLInputElement>(null);
  const searching = value.trim() !== "";

  useShortcutAction("search.focus", () => {
    input.current?.focus();
    input.current?.select();
  });

  const handleKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Escape" || value === "") return;
    event.preventDefault();
    event.stopPropagation();
    event.nativeEvent.stopImmediatePropagation();
    onChange("");
  };

  return (
    <div className="flex items-center gap-2">
      <div className="relative w-[220px]">
        <SearchIcon className="pointer-events-none absolute top-1/2 left-2 size-4 -translate-y-1/2 text-muted-foreground" />
        <input
          ref={input}
          type="text"
          aria-label="Search table"
          value={value}
          placeholder={placeholder}
          onChange={(event) => onChange(event.target.value)}
          onKeyDown={handleKeyDown}
          className="h-8 w-full rounded-md border border-input bg-transparent pr-7 pl-8 text-sm outline-none focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50"
        />
        {searching && (
          <button
            type="button"
            aria-label="Clear search"
            onClick={() => {
              onChange("");
              input.current?.focus();
            }}
            className="absolute top-1/2 right-1.5 -translate-y-1/2 rounded text-muted-foreground hover:text-foreground"
          >
            <XIcon className="size-3.5" />
          </button>
        )}
      </div>
      {searching && (
        <span className="text-xs whitespace-nowrap text-muted-foreground" data-testid="search-count">
          {matching} of {total}
        </span>
      )}
    </div>
  );
}
