"use client";

import { CalendarIcon, XIcon } from "lucide-react";
import {
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ChangeEvent,
  type ComponentProps,
  type FocusEvent,
  type KeyboardEvent,
} from "react";
import { Calendar } from "@/components/ui/calendar";
import { INVALID_FIELD } from "@/components/ui/input";
import { Popover, PopoverContent, PopoverTrigger } from "@/components/ui/popover";
import { DEFAULT_DATE_FORMAT, isValidIsoDate, parseDateFormat, toIsoDateOnly } from "@/lib/dateFormatUtils";
import { cn } from "@/lib/utils";
import {
  joinSalesCashDays,
  readTypedSalesCashDates,
  salesCashDateList,
  salesCashDisplayText,
  salesCashPlaceholder,
} from "./salesCashDates";

export interface SalesCashDatesInputProps {
  /** "yyyy-MM-dd" dates joined by ",", or the text this field passed on while it is not a list of dates. */
  value: string;
  onChange(value: string): void;
  /** The display format of each date (default "dd/MM/yy"). */
  format?: string;
  /** The focus left the field (its own clear and calendar buttons are part of it). */
  onBlur?(event: FocusEvent<HTMLInputElement>): void;
  onKeyDown?(event: KeyboardEvent<HTMLInputElement>): void;
  onFocus?(event: FocusEvent<HTMLInputElement>): void;
  autoFocus?: boolean;
  /** The form holds an error for the field. */
  error?: string;
  name?: string;
  className?: string;
}

/** Several calendar days typed in the display format, separated by commas, or chosen in a calendar. */
export function SalesCashDatesInput({
  value,
  onChange,
  format = DEFAULT_DATE_FORMAT,
  onBlur,
  onKeyDown,
  onFocus,
  autoFocus,
  error,
  name,
  className,
}: SalesCashDatesInputProps) {
  const parsed = useMemo(() => parseDateFormat(format), [format]);
  const [shown, setShown] = useState(() => ({ text: salesCashDisplayText(value, parsed), invalid: false }));
  // The value and format last shown, and the value this field passed on last (which keeps the typed text).
  const [seen, setSeen] = useState({ value, parsed, sent: null as string | null });
  if (seen.value !== value || seen.parsed !== parsed) {
    setSeen({ value, parsed, sent: null });
    if (value !== seen.sent || seen.parsed !== parsed) setShown({ text: salesCashDisplayText(value, parsed), invalid: false });
  }
  const inputRef = useRef<HTMLInputElement>(null);
  const rootRef = useRef<HTMLDivElement>(null);
  const pendingCaret = useRef<number | null>(null);
  useLayoutEffect(() => {
    const caret = pendingCaret.current;
    pendingCaret.current = null;
    const input = inputRef.current;
    if (caret !== null && input && document.activeElement === input) input.setSelectionRange(caret, caret);
  });

  const take = (next: { text: string; invalid: boolean; value: string }) => {
    setShown({ text: next.text, invalid: next.invalid });
    setSeen((now) => ({ ...now, sent: next.value }));
    if (next.value !== value) onChange(next.value);
  };

  const handleChange = (event: ChangeEvent<HTMLInputElement>) => {
    const typed = event.target.value;
    const read = readTypedSalesCashDates(typed, event.target.selectionStart ?? typed.length, parsed);
    pendingCaret.current = read.caret;
    take({ text: read.shown, invalid: read.invalid, value: read.value });
  };

  const clear = () => {
    take({ text: "", invalid: false, value: "" });
    inputRef.current?.focus();
  };

  const pick = (days: readonly Date[]) => {
    const next = joinSalesCashDays(days.map((day) => toIsoDateOnly(day)));
    take({ text: salesCashDisplayText(next, parsed), invalid: false, value: next });
  };

  const marked = shown.invalid || Boolean(error);

  return (
    <div ref={rootRef} className={cn("group relative w-full", className)}>
      <input
        ref={inputRef}
        name={name}
        aria-label={name}
        type="text"
        inputMode="numeric"
        autoComplete="off"
        autoFocus={autoFocus}
        value={shown.text}
        placeholder={salesCashPlaceholder(format)}
        aria-invalid={marked || undefined}
        onChange={handleChange}
        onBlur={(event) => {
          const next = event.relatedTarget;
          if (next instanceof Node && rootRef.current?.contains(next)) return;
          onBlur?.(event);
        }}
        onFocus={onFocus}
        onKeyDown={onKeyDown}
        className={cn(
          "h-8 w-full min-w-0 rounded-md border border-input bg-transparent px-2 pr-12 font-mono text-sm outline-none focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50",
          INVALID_FIELD,
        )}
      />
      <div className="absolute top-1/2 right-1 z-[1] flex -translate-y-1/2 items-center gap-0.5 bg-background opacity-0 group-focus-within:opacity-100 group-hover:opacity-100 has-[[data-state=open]]:opacity-100">
        {/* The focus stays in the field. */}
        <FieldButton label="Clear sales cash dates" onMouseDown={(event) => event.preventDefault()} onClick={clear}>
          <XIcon className="size-3" />
        </FieldButton>
        <SalesCashCalendar value={value} onPick={pick} returnFocus={() => inputRef.current?.focus()} />
      </div>
    </div>
  );
}

/** A small button inside the field, passed over by Tab. */
function FieldButton({ label, ...props }: { label: string } & ComponentProps<"button">) {
  return (
    <button
      {...props}
      type="button"
      tabIndex={-1}
      aria-label={label}
      className="flex size-5 items-center justify-center rounded text-muted-foreground hover:bg-accent"
    />
  );
}

/** The calendar of the sales-cash dates: several days may be chosen; each choice is passed on at once. */
function SalesCashCalendar({
  value,
  onPick,
  returnFocus,
}: {
  value: string;
  onPick(days: readonly Date[]): void;
  returnFocus(): void;
}) {
  const [open, setOpen] = useState(false);
  const chosen = salesCashDateList(value)
    .filter(isValidIsoDate)
    .map((day) => new Date(`${day}T00:00:00`));
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <FieldButton label="Open calendar">
          <CalendarIcon className="size-3.5" />
        </FieldButton>
      </PopoverTrigger>
      <PopoverContent
        className="w-auto p-0"
        align="end"
        onKeyDown={(event) => event.stopPropagation()}
        onEscapeKeyDown={() => setTimeout(returnFocus, 0)}
        onCloseAutoFocus={(event) => event.preventDefault()}
      >
        <Calendar
          autoFocus
          mode="multiple"
          selected={chosen}
          defaultMonth={chosen.at(-1)}
          onSelect={(days) => onPick(days ?? [])}
        />
      </PopoverContent>
    </Popover>
  );
}
