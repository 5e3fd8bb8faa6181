"use client";

import { CalendarIcon } from "lucide-react";
import {
  useEffect,
  useImperativeHandle,
  useMemo,
  useRef,
  useState,
  type ChangeEvent,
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
  isValidDayMonthYear,
  maskedDigitsToIso,
  parseDateFormat,
  toIsoDateOnly,
} from "@/lib/dateFormatUtils";
import { mergeClassNames } from "@/lib/uiUtils";

/** What `onChange` receives: the "yyyy-MM-dd" value (or "") and the input's name, as a form library reads an event. */
export interface DateInputChange {
  type: "change";
  target: { value: string; name: string };
}

export interface DateInputProps
  extends Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange" | "defaultValue" | "type"> {
  /** Display pattern (default "dd/MM/yy"). */
  format?: string;
  /** "yyyy-MM-dd" or empty. */
  value?: string | null;
  onChange?: (event: DateInputChange) => void;
  /** Called after a complete valid date was typed or picked. */
  onComplete?: () => void;
  ref?: Ref<HTMLInputElement | null>;
}

const ISO_DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

function isValidIsoDay(value: string): boolean {
  const match = ISO_DAY.exec(value);
  return match !== null && isValidDayMonthYear(match[3], match[2], match[1]);
}

/** A masked date field with a calendar to pick from. */
export function DateInput({
  format = DEFAULT_DATE_FORMAT,
  value,
  onChange,
  onComplete,
  className,
  autoFocus,
  ref,
  name,
  ...inputProps
}: DateInputProps) {
  const parsed = useMemo(() => parseDateFormat(format), [format]);
  const current = value ?? "";
  const derive = (text: string) => (isValidIsoDay(text) ? formatIsoDate(text, parsed) : text);
  const [text, setText] = useState(() => derive(current));
  const [invalid, setInvalid] = useState(false);
  const [pickerOpen, setPickerOpen] = useState(false);
  const inputRef = useRef<HTMLInputElement>(null);
  const caretFrame = useRef<number | null>(null);
  useImperativeHandle(ref, () => inputRef.current as HTMLInputElement);

  // A value given from outside (or a changed format) is shown anew.
  useEffect(() => {
    setText(isValidIsoDay(current) ? formatIsoDate(current, parsed) : current);
    setInvalid(false);
  }, [current, parsed]);

  useEffect(
    () => () => {
      if (caretFrame.current !== null) cancelAnimationFrame(caretFrame.current);
    },
    [],
  );

  const emit = (iso: string) => onChange?.({ type: "change", target: { value: iso, name: name ?? "" } });

  const handleChange = (event: ChangeEvent<HTMLInputElement>) => {
    const typed = event.target.value;
    const caret = event.target.selectionStart ?? typed.length;
    const digits = typed.replace(/\D/g, "").slice(0, completeDigitCount(parsed));
    const shown = digits === "" ? "" : formatMaskedDigits(digits, parsed);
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
    if (digits === "") {
      setInvalid(false);
      emit("");
      return;
    }
    const iso = maskedDigitsToIso(digits, parsed);
    if (iso === null) {
      setInvalid(false);
      return;
    }
    if (!isValidIsoDay(iso)) {
      setInvalid(true);
      return;
    }
    setInvalid(false);
    emit(iso);
    onComplete?.();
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

  const selected = isValidIsoDay(current) ? new Date(`${current}T00:00:00`) : undefined;

  return (
    <div className={mergeClassNames("group relative w-full", className)}>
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
        aria-invalid={invalid || inputProps["aria-invalid"] || undefined}
        onChange={handleChange}
        className={mergeClassNames(
          "h-full min-h-8 w-full min-w-0 rounded-md border border-input bg-transparent px-2 pr-7 font-mono text-sm outline-none focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50",
          invalid && "border-red-500 focus-visible:border-red-500 focus-visible:ring-red-500/40",
        )}
      />
      <Popover open={pickerOpen} onOpenChange={setPickerOpen}>
        <PopoverTrigger asChild>
          <button
            type="button"
            tabIndex={-1}
            aria-label="Open calendar"
            className="absolute top-1/2 right-1 flex size-6 -translate-y-1/2 items-center justify-center rounded text-muted-foreground opacity-0 group-focus-within:opacity-100 group-hover:opacity-100 hover:bg-accent data-[state=open]:opacity-100"
          >
            <CalendarIcon className="size-3.5" />
          </button>
        </PopoverTrigger>
        <PopoverContent align="end" className="w-auto p-0" onCloseAutoFocus={(event) => event.preventDefault()}>
          <Calendar mode="single" selected={selected} defaultMonth={selected} onSelect={pick} autoFocus />
        </PopoverContent>
      </Popover>
    </div>
  );
}
