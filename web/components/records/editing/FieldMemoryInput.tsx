"use client";

import { CheckIcon, ChevronDownIcon, ClockIcon, Loader2Icon } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState, type ChangeEvent, type KeyboardEvent } from "react";
import { Popover, PopoverAnchor, PopoverContent } from "@/components/ui/popover";
import { getFieldMemory, recordFieldMemory } from "@/lib/api";
import type { FieldMemory } from "@/lib/records";
import { mergeClassNames } from "@/lib/uiUtils";
import { LEAVE_DELAY_MS, nextHighlight, useLeaveTimer } from "./suggestionList";

export { LEAVE_DELAY_MS };

export interface FieldMemoryInputProps {
  tableId: string;
  columnId: string;
  value: string;
  onChange: (value: string) => void;
  onBlur?: () => void;
  placeholder?: string;
  variant?: "combobox" | "popover";
  className?: string;
  autoFocus?: boolean;
  onEnter?: () => void;
  onEscape?: () => void;
  /** Marks the field as in error. */
  error?: unknown;
  linkedColumnId?: string;
  linkedValue?: string | null;
}

interface Suggestion {
  value: string;
  useCount: number;
  linked: boolean;
}

/** Linked memories first, then the column's, each value once (ignoring letter case). */
export function memorySuggestions(linked: readonly FieldMemory[], own: readonly FieldMemory[], filter: string): Suggestion[] {
  const seen = new Set<string>();
  const list: Suggestion[] = [];
  const add = (memory: FieldMemory, isLinked: boolean) => {
    const key = memory.value.toLowerCase();
    if (seen.has(key)) return;
    seen.add(key);
    list.push({ value: memory.value, useCount: memory.useCount, linked: isLinked });
  };
  linked.forEach((memory) => add(memory, true));
  own.forEach((memory) => add(memory, false));
  const needle = filter.toLowerCase();
  return needle === "" ? list : list.filter((suggestion) => suggestion.value.toLowerCase().includes(needle));
}

const asList = (reply: unknown): FieldMemory[] =>
  Array.isArray(reply) ? reply.filter((memory): memory is FieldMemory => typeof memory?.value === "string") : [];

/**
 * A text field offering the values used before in the same column, those
 * used with the current value of a linked column first.
 */
export function FieldMemoryInput({
  tableId,
  columnId,
  value,
  onChange,
  onBlur,
  placeholder,
  variant = "combobox",
  className,
  autoFocus,
  onEnter,
  onEscape,
  error,
  linkedColumnId,
  linkedValue,
}: FieldMemoryInputProps) {
  const [open, setOpen] = useState(false);
  const [memories, setMemories] = useState<FieldMemory[]>([]);
  const [linkedMemories, setLinkedMemories] = useState<FieldMemory[]>([]);
  const [loading, setLoading] = useState(true);
  const [filter, setFilter] = useState("");
  const [active, setActive] = useState<number | null>(null);
  const [preview, setPreview] = useState<string | null>(null);
  const ignoreNextFocus = useRef(false);
  const inputRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    let current = true;
    getFieldMemory(tableId, columnId).then(
      (reply) => {
        if (current) setMemories(asList(reply));
      },
      () => undefined,
    ).finally(() => {
      if (current) setLoading(false);
    });
    return () => {
      current = false;
    };
  }, [tableId, columnId]);

  useEffect(() => {
    if (!linkedColumnId || !linkedValue || linkedValue.trim() === "") {
      setLinkedMemories([]);
      return;
    }
    let current = true;
    getFieldMemory(tableId, columnId, linkedColumnId, linkedValue).then(
      (reply) => {
        if (current) setLinkedMemories(asList(reply));
      },
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [tableId, columnId, linkedColumnId, linkedValue]);

  const suggestions = useMemo(() => memorySuggestions(linkedMemories, memories, filter), [linkedMemories, memories, filter]);

  useEffect(() => {
    if (active === null) return;
    const item = listRef.current?.querySelector<HTMLElement>(`[data-index="${active}"]`);
    item?.scrollIntoView?.({ block: "nearest" });
  }, [active]);

  const resetList = useCallback(() => {
    setOpen(false);
    setFilter("");
    setActive(null);
    setPreview(null);
  }, []);

  const choose = (suggestion: Suggestion, keepFocusMoving = false) => {
    onChange(suggestion.value);
    resetList();
    if (keepFocusMoving) return;
    const input = inputRef.current;
    if (input && document.activeElement !== input) {
      ignoreNextFocus.current = true;
      input.focus();
    }
  };

  const handleChange = (event: ChangeEvent<HTMLInputElement>) => {
    const text = event.target.value;
    onChange(text);
    setFilter(text);
    setActive(null);
    setPreview(null);
    setOpen(true);
  };

  const leave = useLeaveTimer(() => {
    setPreview(null);
    const recorded = value.trim();
    if (recorded !== "") {
      recordFieldMemory({ tableId, columnId, value: recorded }).then(
        (reply) => {
          const [memory] = asList([reply]);
          if (!memory) return;
          const key = memory.value.toLowerCase();
          setMemories((list) => [memory, ...list.filter((item) => item.id !== memory.id && item.value.toLowerCase() !== key)]);
        },
        () => undefined,
      );
    }
    setOpen(false);
    setFilter("");
    setActive(null);
    onBlur?.();
  });

  const handleFocus = () => {
    leave.cancel();
    if (ignoreNextFocus.current) {
      ignoreNextFocus.current = false;
      return;
    }
    setFilter("");
    setActive(null);
    setOpen(true);
  };

  const activate = (index: number | null) => {
    setActive(index);
    setPreview(index === null ? null : (suggestions[index]?.value ?? null));
  };

  const handleKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    const count = suggestions.length;
    switch (event.key) {
      case "Enter": {
        event.preventDefault();
        if (open && count > 0 && active !== null && suggestions[active]) choose(suggestions[active]);
        // With typed text and nothing highlighted the typed text stays as it is.
        else resetList();
        onEnter?.();
        return;
      }
      case "Escape":
        resetList();
        onEscape?.();
        return;
      case "ArrowDown":
      case "ArrowUp": {
        event.preventDefault();
        const step = event.key === "ArrowDown" ? 1 : -1;
        setOpen(true);
        activate(nextHighlight(open ? active : null, count, step));
        return;
      }
      case "Tab":
        if (open && active !== null && suggestions[active]) choose(suggestions[active], true);
        else resetList();
        return;
    }
  };

  const isPopover = variant === "popover";
  const shown = preview ?? (isPopover && open ? filter : value);
  const hasLinked = linkedMemories.length > 0 && filter === "";
  const firstUnlinked = suggestions.findIndex((suggestion) => !suggestion.linked);
  const muted = isPopover && !open && value === "";

  return (
    <Popover open={open}>
      <PopoverAnchor asChild>
        <div className={mergeClassNames("relative w-full", isPopover ? "h-8" : "h-full", className)}>
          <input
            ref={inputRef}
            type="text"
            role="combobox"
            aria-expanded={open}
            aria-autocomplete="list"
            aria-invalid={error ? true : undefined}
            autoFocus={autoFocus}
            autoComplete="off"
            value={shown}
            placeholder={placeholder ?? (isPopover ? "Description..." : "Type description...")}
            onChange={handleChange}
            onFocus={handleFocus}
            onBlur={leave.schedule}
            onKeyDown={handleKeyDown}
            className={mergeClassNames(
              "h-full w-full min-w-0 rounded-md border border-input bg-transparent pr-7 pl-2 outline-none focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50",
              isPopover ? "text-xs" : "text-sm",
              muted && "text-muted-foreground",
              Boolean(error) && "border-destructive focus-visible:border-destructive focus-visible:ring-destructive/30",
            )}
          />
          <span className="pointer-events-none absolute top-1/2 right-2 -translate-y-1/2 text-muted-foreground">
            {loading ? (
              <Loader2Icon aria-label="Loading" className="size-3.5 animate-spin" />
            ) : isPopover ? (
              <ChevronDownIcon className="size-3.5" />
            ) : null}
          </span>
        </div>
      </PopoverAnchor>
      <PopoverContent
        align="start"
        className="w-(--radix-popover-trigger-width) min-w-56 p-1"
        onOpenAutoFocus={(event) => event.preventDefault()}
        onCloseAutoFocus={(event) => event.preventDefault()}
        onMouseDown={(event) => event.preventDefault()}
      >
        <div ref={listRef} role="listbox" className="max-h-[200px] overflow-y-auto text-sm">
          {suggestions.length === 0 ? (
            <div className="flex items-center gap-2 px-2 py-3 text-xs text-muted-foreground">
              {filter !== "" ? (
                "No matching descriptions"
              ) : (
                <>
                  <ClockIcon className="size-3.5" />
                  No recent descriptions
                </>
              )}
            </div>
          ) : (
            suggestions.map((suggestion, index) => (
              <div key={suggestion.value}>
                {hasLinked && index === 0 && <div className="px-2 pt-1 pb-0.5 text-[10px] font-semibold uppercase text-muted-foreground">Suggested</div>}
                {hasLinked && index === firstUnlinked && (
                  <div className="px-2 pt-1.5 pb-0.5 text-[10px] font-semibold uppercase text-muted-foreground">All</div>
                )}
                <div
                  role="option"
                  data-index={index}
                  aria-selected={index === active}
                  onMouseEnter={() => setActive(index)}
                  onClick={() => choose(suggestion)}
                  className={mergeClassNames(
                    "flex cursor-pointer items-center gap-2 rounded-sm px-2 py-1.5",
                    index === active && "bg-accent text-accent-foreground",
                  )}
                >
                  <CheckIcon className={mergeClassNames("size-3.5 shrink-0", suggestion.value === value ? "opacity-100" : "opacity-0")} />
                  <span className="min-w-0 flex-1 truncate">{suggestion.value}</span>
                  {suggestion.linked && hasLinked && (
                    <span className="shrink-0 text-[10px] text-muted-foreground">{suggestion.useCount}x</span>
                  )}
                </div>
              </div>
            ))
          )}
        </div>
      </PopoverContent>
    </Popover>
  );
}
