"use client";

import { useRouter } from "next/navigation";
import { useMemo, useRef, useState } from "react";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { requestLeave } from "@/lib/leaveGuard";
import { useShortcutAction } from "@/lib/shortcutStore";
import { selectableYearTexts } from "@/lib/workingYear";
import { useYear } from "./YearProvider";

/** The working-year select of the navigation bar; the `year.open` shortcut opens it. */
export function YearSelector() {
  const { year, setYear } = useYear();
  const router = useRouter();
  const [open, setOpen] = useState(false);
  const years = useMemo(() => selectableYearTexts(), []);
  useShortcutAction("year.open", () => setOpen(true));

  /** The year chosen, taken once the list has closed. */
  const chosen = useRef<number | null>(null);

  const choose = (value: string) => {
    const year = Number.parseInt(value, 10);
    if (Number.isInteger(year)) chosen.current = year;
  };

  // The page turns to the other year: work that would be lost on it is saved or asked about first.
  // That question waits until the list has closed and given the focus back, so the key that
  // chose the year does not also answer it.
  const takeChosen = () => {
    const year = chosen.current;
    chosen.current = null;
    if (year === null) return;
    requestLeave(() => {
      setYear(year);
      router.refresh();
    });
  };

  return (
    <div className="flex items-center gap-2">
      <span id="year-selector-label" className="text-sm text-muted-foreground">
        Year:
      </span>
      <Select value={String(year)} onValueChange={choose} open={open} onOpenChange={setOpen}>
        <SelectTrigger aria-labelledby="year-selector-label" className="h-8 w-[100px]" data-testid="year-selector">
          <SelectValue placeholder="Select year" />
        </SelectTrigger>
        <SelectContent onCloseAutoFocus={takeChosen}>
          {years.map((text) => (
            <SelectItem key={text} value={text}>
              {text}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
}
