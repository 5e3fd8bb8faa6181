"use client";

import { useRouter } from "next/navigation";
import { useMemo, useState } from "react";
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

  const choose = (value: string) => {
    const chosen = Number.parseInt(value, 10);
    if (!Number.isInteger(chosen)) return;
    // The page turns to the other year: work that would be lost on it is saved or asked about first.
    requestLeave(() => {
      setYear(chosen);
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
        <SelectContent>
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
