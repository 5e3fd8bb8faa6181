"use client";

import { CheckIcon, ClockIcon } from "lucide-react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useMemo, useState, type ChangeEvent, type KeyboardEvent } from "react";
import { recordFieldMemory } from "@/lib/api";
import { fieldMemoryQuery } from "@/lib/queries";
import type { FieldMemory } from "@/lib/types";
import { cn } from "@/lib/utils";
import { SuggestionField, SuggestionOption } from "./SuggestionField";
import { LEAVE_DELAY_MS, nextHighlight, useSuggestionFocus } from "./suggestionList";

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

const NO_MEMORIES: FieldMemory[] = [];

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
  const [filter, setFilter] = useState("");
  const [active, setActive] = useState<number | null>(null);
  const [preview, setPreview] = useState<string | null>(null);

  const queryClient = useQueryClient();
  const ownRead = useQuery(fieldMemoryQuery(tableId, columnId));
  const memories = useMemo(() => asList(ownRead.data), [ownRead.data]);
  const loading = ownRead.isPending;
  // With no linked value there are no linked memories, from the render that clears it.
  const linkedWanted = Boolean(linkedColumnId && linkedValue && linkedValue.trim() !== "");
  const linkedRead = useQuery({
    ...fieldMemoryQuery(tableId, columnId, linkedColumnId, linkedValue ?? undefined),
    enabled: linkedWanted,
    // Another linked value shows the memories of the last one until its own are read.
    placeholderData: (previous) => previous,
  });
  const linkedMemories = useMemo(() => (linkedWanted ? asList(linkedRead.data) : NO_MEMORIES), [linkedWanted, linkedRead.data]);

  const suggestions = useMemo(() => memorySuggestions(linkedMemories, memories, filter), [linkedMemories, memories, filter]);

  const resetList = useCallback(() => {
    setOpen(false);
    setFilter("");
    setActive(null);
    setPreview(null);
  }, []);

  const choose = (suggestion: Suggestion, keepFocusMoving = false) => {
    onChange(suggestion.value);
    resetList();
    if (!keepFocusMoving) focus.takeFocusBack();
  };

  const handleChange = (event: ChangeEvent<HTMLInputElement>) => {
    const text = event.target.value;
    onChange(text);
    setFilter(text);
    setActive(null);
    setPreview(null);
    setOpen(true);
  };

  const focus = useSuggestionFocus(() => {
    setPreview(null);
    const recorded = value.trim();
    if (recorded !== "") {
      recordFieldMemory({ tableId, columnId, value: recorded }).then(
        (reply) => {
          const [memory] = asList([reply]);
          if (!memory) return;
          const key = memory.value.toLowerCase();
          queryClient.setQueryData(fieldMemoryQuery(tableId, columnId).queryKey, (list) => [
            memory,
            ...asList(list).filter((item) => item.id !== memory.id && item.value.toLowerCase() !== key),
          ]);
        },
        () => undefined,
      );
    }
    setOpen(false);
    setFilter("");
    setActive(null);
    onBlur?.();
  });

  const handleFocus = () =>
    focus.onFocus(() => {
      setFilter("");
      setActive(null);
      setOpen(true);
    });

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
    <SuggestionField
      open={open}
      inputRef={focus.inputRef}
      highlight={active}
      loading={loading}
      chevron={isPopover}
      invalid={Boolean(error)}
      className={cn(isPopover ? "h-8" : "h-full", className)}
      inputClassName={cn(isPopover ? "text-xs" : "text-sm", muted && "text-muted-foreground")}
      contentClassName="w-(--radix-popover-trigger-width) min-w-56 p-1"
      listClassName="max-h-[200px]"
      autoFocus={autoFocus}
      value={shown}
      placeholder={placeholder ?? (isPopover ? "Description..." : "Type description...")}
      onChange={handleChange}
      onFocus={handleFocus}
      onBlur={focus.onBlur}
      onKeyDown={handleKeyDown}
    >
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
            {hasLinked && index === 0 && (
              <div className="px-2 pt-1 pb-0.5 text-[10px] font-semibold uppercase text-muted-foreground">Suggested</div>
            )}
            {hasLinked && index === firstUnlinked && (
              <div className="px-2 pt-1.5 pb-0.5 text-[10px] font-semibold uppercase text-muted-foreground">All</div>
            )}
            <SuggestionOption
              index={index}
              highlighted={index === active}
              onHighlight={setActive}
              onChoose={() => choose(suggestion)}
            >
              <CheckIcon className={cn("size-3.5 shrink-0", suggestion.value === value ? "opacity-100" : "opacity-0")} />
              <span className="min-w-0 flex-1 truncate">{suggestion.value}</span>
              {suggestion.linked && hasLinked && (
                <span className="shrink-0 text-[10px] text-muted-foreground">{suggestion.useCount}x</span>
              )}
            </SuggestionOption>
          </div>
        ))
      )}
    </SuggestionField>
  );
}
