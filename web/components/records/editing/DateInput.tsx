"use client";

import { CalendarIcon } from "lucide-react";
import {
  useEffect,
  useImperativeHandle,
  useMemo,
  useRef,
  useState,
  type ChangeEvent,
  type FocusEvent,
  type InputHTMLAttributes,
  type Ref,
} from "react";
import { Calendar } from "@/components/ui/calendar";
import { Popover, PopoverContent, PopoverTrigger } from "@/components/ui/popover";
import {
  DEFAULT_DATE_FORMAT,
  caretAfterDigits,
  completeDigitCount,
  formatIsoDate,
  formatMaskedDigits,
  isValidIsoDate,
  parseDateFormat,
  readMaskedDigits,
  toIsoDateOnly,
} from "@/lib/dateFormatUtils";
import { cn } from "@/lib/utils";

/**
 * What `onChange` receives, as a form library reads an event: the input's
 * name and the value, which is the "yyyy-MM-dd" date the text makes, "" when
 * the field is empty, or else the text itself (a date not yet complete, or
 * one the calendar does not have), so that a form never takes such a field
 * for empty or for its earlier date.
 */
export interface DateInputChange {
  type: "change";
  target: { value: string; name: string };
}

export interface DateInputProps extends Omit<
  InputHTMLAttributes<HTMLInputElement>,
  "value" | "onChange" | "defaultValue" | "type"
> {
  /** Display pattern (default "dd/MM/yy"). */
  format?: string;
  /** "yyyy-MM-dd", empty, or a text this field passed on. */
  value?: string | null;
  onChange?: (event: DateInputChange) => void;
  /** Called after a complete valid date was typed or picked. */
  onComplete?: () => void;
  ref?: Ref<HTMLInputElement | null>;
}

/** A masked date field with a calendar to pick from. */
export function DateInput({
  format = DEFAULT_DATE_FORMAT,
  value,
  onChange,
  onComplete,
  onBlur,
  className,
  autoFocus,
  ref,
  name,
  ...inputProps
}: DateInputProps) {
  const parsed = useMemo(() => parseDateFormat(format), [format]);
  const current = value ?? "";
  const [text, setTextState] = useState(() => (isValidIsoDate(current) ? formatIsoDate(current, parsed) : current));
  // The text as last set, also before the next render (completing a date moves the focus on at once).
  const textRef = useRef(text);
  const setText = (next: string) => {
    textRef.current = next;
    setTextState(next);
  };
  const [invalid, setInvalid] = useState(false);
  const [pickerOpen, setPickerOpen] = useState(false);
  const inputRef = useRef<HTMLInputElement>(null);
  const caretFrame = useRef<number | null>(null);
  /** The value this field passed on last: when it comes back as `value`, the typed text stays. */
  const sent = useRef<string | null>(null);
  const shownFormat = useRef(parsed);
  useImperativeHandle(ref, () => inputRef.current as HTMLInputElement);

  // A value given from outside (or a changed format) is shown anew.
  useEffect(() => {
    const formatChanged = shownFormat.current !== parsed;
    shownFormat.current = parsed;
    if (!formatChanged && current === sent.current) return;
    sent.current = null;
    setText(isValidIsoDate(current) ? formatIsoDate(current, parsed) : current);
    setInvalid(false);
  }, [current, parsed]);

  useEffect(
    () => () => {
      if (caretFrame.current !== null) cancelAnimationFrame(caretFrame.current);
    },
    [],
  );

  const emit = (next: string) => {
    sent.current = next;
    onChange?.({ type: "change", target: { value: next, name: name ?? "" } });
  };

  const handleChange = (event: ChangeEvent<HTMLInputElement>) => {
    const typed = event.target.value;
    const caret = event.target.selectionStart ?? typed.length;
    const allDigits = typed.replace(/\D/g, "");
    const digits = allDigits.slice(0, completeDigitCount(parsed, allDigits));
    const read = readMaskedDigits(digits, parsed);
    // A complete date shows in the format, also when its year was typed in full.
    const shown = read.state === "complete" ? formatIsoDate(read.iso, parsed) : formatMaskedDigits(digits, parsed);
    setText(shown);
    if (caretFrame.current !== null) cancelAnimationFrame(caretFrame.current);
    caretFrame.current = requestAnimationFrame(() => {
      caretFrame.current = null;
      const input = inputRef.current;
      if (input && document.activeElement === input) {
        const position = caretAfterDigits(typed, caret, shown);
        input.setSelectionRange(position, position);
      }
    });
    setInvalid(read.state === "invalid");
    switch (read.state) {
      case "empty":
        emit("");
        break;
      case "complete":
        emit(read.iso);
        onComplete?.();
        break;
      case "waiting":
        // Held as the two-digit year it is so far; the focus stays for the rest of a four-digit one.
        emit(read.iso);
        break;
      default:
        emit(shown);
    }
  };

  /** Leaving the field: a date waiting for a four-digit year is shown as read; a text that is no date is marked. */
  const handleBlur = (event: FocusEvent<HTMLInputElement>) => {
    const read = readMaskedDigits(textRef.current.replace(/\D/g, ""), parsed);
    if (read.state === "waiting") setText(formatIsoDate(read.iso, parsed));
    else if (read.state === "invalid" || read.state === "incomplete") setInvalid(true);
    onBlur?.(event);
  };

  const pick = (day: Date | undefined) => {
    if (!day) return;
    const iso = toIsoDateOnly(day);
    setText(formatIsoDate(iso, parsed));
    setInvalid(false);
    setPickerOpen(false);
    emit(iso);
    setTimeout(() => {
      inputRef.current?.focus();
      onComplete?.();
    }, 0);
  };

  const selected = isValidIsoDate(current) ? new Date(`${current}T00:00:00`) : undefined;
  const marked = invalid || Boolean(inputProps["aria-invalid"]);

  return (
    <div className={cn("group relative w-full", className)}>
      <input
        {...inputProps}
        ref={inputRef}
        name={name}
        type="text"
        inputMode="numeric"
        autoComplete="off"
        autoFocus={autoFocus}
        value={text}
        placeholder={format}
        aria-invalid={marked || undefined}
        onChange={handleChange}
        onBlur={handleBlur}
        className={cn(
          "h-full min-h-8 w-full min-w-0 rounded-md border border-input bg-transparent px-2 pr-7 font-mono text-sm outline-none focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50",
          marked && "border-red-500 focus-visible:border-red-500 focus-visible:ring-red-500/40",
        )}
      />
      <Popover open={pickerOpen} onOpenChange={setPickerOpen}>
        <PopoverTrigger asChild>
          <button
            type="button"
            tabIndex={-1}
            aria-label="Open calendar"
            // While shown it covers the field's error mark; the table's pinned row buttons, drawn later, stay above it.
            className="absolute top-1/2 right-1 z-[1] flex size-6 bg-background -translate-y-1/2 items-center justify-center rounded text-muted-foreground opacity-0 group-focus-within:opacity-100 group-hover:opacity-100 hover:bg-accent data-[state=open]:opacity-100"
          >
            <CalendarIcon className="size-3.5" />
          </button>
        </PopoverTrigger>
        <PopoverContent
          align="end"
          className="w-auto p-0"
          onCloseAutoFocus={(event) => event.preventDefault()}
          // Escape closes the calendar and gives the field its focus back.
          onEscapeKeyDown={() => setTimeout(() => inputRef.current?.focus(), 0)}
          // Keys in the calendar are the calendar's (Tab moves among its buttons), not the form's around the field.
          onKeyDown={(event) => event.stopPropagation()}
        >
          {/* The day pressed is taken, also the one already selected (which would otherwise clear the selection). */}
          <Calendar mode="single" selected={selected} defaultMonth={selected} onSelect={(_next, day) => pick(day)} autoFocus />
        </PopoverContent>
      </Popover>
    </div>
  );
}
