"use client";

// Small pieces the rule editor's fields are built from.

import { CircleHelpIcon } from "lucide-react";
import { useEffect, useId, useRef, useState, type ChangeEvent, type ReactNode } from "react";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "@/components/ui/tooltip";
import { caretAfterDigits } from "@/lib/dateFormatUtils";
import { cn } from "@/lib/utils";
import { isTriggerTime, typedTriggerTime, type Choice } from "./reminderRules";

export const SELECT_CLASS =
  "h-9 w-full rounded-md border border-input bg-transparent px-3 text-sm shadow-xs outline-none focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50 dark:bg-input/30";

/** A labelled field; `children` gets the id to give the control. */
export function Field({
  label,
  help,
  note,
  children,
}: {
  label: string;
  help?: ReactNode;
  note?: ReactNode;
  children: (id: string) => ReactNode;
}) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1.5">
      <div className="flex items-center gap-1">
        <Label htmlFor={id}>{label}</Label>
        {help}
      </div>
      {children(id)}
      {note ? <p className="text-xs text-muted-foreground">{note}</p> : null}
    </div>
  );
}

/** A question-mark button whose tooltip explains a field; reachable with Tab. */
export function HelpTip({ title, text }: { title: string; text: string }) {
  return (
    <TooltipProvider>
      <Tooltip>
        <TooltipTrigger asChild>
          <button type="button" aria-label={title} className="rounded-full text-muted-foreground hover:text-foreground">
            <CircleHelpIcon className="size-3.5" />
          </button>
        </TooltipTrigger>
        <TooltipContent className="max-w-xs">
          <p className="font-semibold">{title}</p>
          <p>{text}</p>
        </TooltipContent>
      </Tooltip>
    </TooltipProvider>
  );
}

/** A native select of choices: fully usable from the keyboard. */
export function ChoiceSelect({
  id,
  value,
  choices,
  onChange,
}: {
  id: string;
  value: string;
  choices: Choice[];
  onChange: (value: string) => void;
}) {
  return (
    <select id={id} className={SELECT_CLASS} value={value} onChange={(event) => onChange(event.target.value)}>
      {choices.map((choice) => (
        <option key={choice.value} value={choice.value}>
          {choice.label}
        </option>
      ))}
    </select>
  );
}

/** Badges that toggle in and out of a list (days, roles, fields); Space or Enter toggles the focused one. */
export function ToggleBadges({
  label,
  choices,
  chosen,
  onToggle,
}: {
  label: string;
  choices: Choice[];
  chosen: readonly string[];
  onToggle: (value: string) => void;
}) {
  return (
    <div role="group" aria-label={label} className="flex flex-wrap gap-1.5">
      {choices.map((choice) => {
        const on = chosen.includes(choice.value);
        return (
          <button
            key={choice.value}
            type="button"
            aria-pressed={on}
            onClick={() => onToggle(choice.value)}
            className={cn(
              "rounded-full border px-2.5 py-0.5 text-xs font-medium outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50",
              on ? "border-primary bg-primary text-primary-foreground" : "bg-background hover:bg-accent",
            )}
          >
            {choice.label}
          </button>
        );
      })}
    </div>
  );
}

/**
 * A time of day typed as digits, "1930" reading "19:30": a text field rather
 * than the engine's own time field, whose hour part does not move on to the
 * minutes in every engine. Left holding no time, the field is marked.
 */
export function TimeInput({ id, value, onChange }: { id: string; value: string; onChange: (value: string) => void }) {
  const input = useRef<HTMLInputElement>(null);
  const [invalid, setInvalid] = useState(false);
  const caret = useRef<number | null>(null);

  // The caret stays after the digits it followed when the colon is redrawn.
  useEffect(() => {
    if (caret.current === null || document.activeElement !== input.current) return;
    input.current?.setSelectionRange(caret.current, caret.current);
    caret.current = null;
  }, [value]);

  const change = (event: ChangeEvent<HTMLInputElement>) => {
    const typed = event.target.value;
    const shown = typedTriggerTime(typed);
    caret.current = caretAfterDigits(typed, event.target.selectionStart ?? typed.length, shown);
    setInvalid(false);
    onChange(shown);
  };

  return (
    <Input
      ref={input}
      id={id}
      inputMode="numeric"
      autoComplete="off"
      placeholder="HH:MM"
      value={value}
      aria-invalid={invalid || undefined}
      onChange={change}
      onBlur={() => setInvalid(!isTriggerTime(value))}
    />
  );
}
