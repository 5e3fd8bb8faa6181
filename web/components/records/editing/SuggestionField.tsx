"use client";

import { ChevronDownIcon, Loader2Icon } from "lucide-react";
import { useEffect, useId, useRef, type InputHTMLAttributes, type ReactNode, type Ref } from "react";
import { INVALID_FIELD } from "@/components/ui/input";
import { Popover, PopoverAnchor, PopoverContent } from "@/components/ui/popover";
import { cn } from "@/lib/utils";
import { pointerMoved } from "./inputFocusUtils";

export interface SuggestionFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "className"> {
  /** Whether the suggestion list is shown. */
  open: boolean;
  inputRef: Ref<HTMLInputElement>;
  /** The highlighted suggestion, kept scrolled into view. */
  highlight: number | null;
  /** At the field's right end: a spinner, else a chevron (or nothing). */
  loading: boolean;
  chevron: boolean;
  /** Marks the field in error. */
  invalid?: boolean;
  className?: string;
  inputClassName?: string;
  listClassName: string;
  contentClassName: string;
  /** The list's content: the suggestions, or a note when there are none. */
  children: ReactNode;
}

/**
 * A text field with a list of suggestions below it. The list never takes
 * the focus: pressing inside it keeps the focus in the field.
 */
export function SuggestionField({
  open,
  inputRef,
  highlight,
  loading,
  chevron,
  invalid,
  className,
  inputClassName,
  listClassName,
  contentClassName,
  children,
  ...inputProps
}: SuggestionFieldProps) {
  const list = useRef<HTMLDivElement>(null);
  const listId = useId();
  useEffect(() => {
    if (highlight === null) return;
    list.current?.querySelector<HTMLElement>(`[data-index="${highlight}"]`)?.scrollIntoView?.({ block: "nearest" });
  }, [highlight]);

  return (
    <Popover open={open}>
      <PopoverAnchor asChild>
        <div className={cn("relative w-full", className)}>
          <input
            {...inputProps}
            ref={inputRef}
            type="text"
            role="combobox"
            aria-expanded={open}
            aria-controls={open ? listId : undefined}
            aria-autocomplete="list"
            aria-invalid={invalid ? true : undefined}
            autoComplete="off"
            className={cn(
              "h-full w-full min-w-0 rounded-md border border-input bg-transparent pr-7 pl-2 outline-none focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50",
              inputClassName,
              INVALID_FIELD,
            )}
          />
          <span className="pointer-events-none absolute top-1/2 right-2 -translate-y-1/2 text-muted-foreground">
            {loading ? (
              <Loader2Icon aria-label="Loading" className="size-3.5 animate-spin" />
            ) : chevron ? (
              <ChevronDownIcon className="size-3.5" />
            ) : null}
          </span>
        </div>
      </PopoverAnchor>
      <PopoverContent
        align="start"
        className={contentClassName}
        onOpenAutoFocus={(event) => event.preventDefault()}
        onCloseAutoFocus={(event) => event.preventDefault()}
        onMouseDown={(event) => event.preventDefault()}
      >
        <div ref={list} id={listId} role="listbox" className={cn("overflow-y-auto text-sm", listClassName)}>
          {children}
        </div>
      </PopoverContent>
    </Popover>
  );
}

export interface SuggestionOptionProps {
  index: number;
  highlighted: boolean;
  /** The pointer moved over an option highlights it; a list opening under a pointer at rest highlights nothing. */
  onHighlight: (index: number) => void;
  onChoose: () => void;
  children: ReactNode;
}

/** One suggestion of the list. */
export function SuggestionOption({ index, highlighted, onHighlight, onChoose, children }: SuggestionOptionProps) {
  return (
    <div
      role="option"
      data-index={index}
      aria-selected={highlighted}
      onMouseMove={(event) => {
        if (!highlighted && pointerMoved(event)) onHighlight(index);
      }}
      onClick={onChoose}
      className={cn(
        "flex cursor-pointer items-center gap-2 rounded-sm px-2 py-1.5",
        highlighted && "bg-accent text-accent-foreground",
      )}
    >
      {children}
    </div>
  );
}
