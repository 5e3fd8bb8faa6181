"use client";

import { useEffect, useRef, type MouseEvent } from "react";
import { cn } from "@/lib/utils";

export interface TableCheckboxProps {
  checked: boolean | "indeterminate";
  onCheckedChange: (checked: boolean) => void;
  "aria-label": string;
  disabled?: boolean;
  className?: string;
  onClick?: (event: MouseEvent<HTMLInputElement>) => void;
}

/**
 * The check box of the table's cells: the platform's own control, which a
 * page of rows can hold by the dozen at no cost to drawing.
 */
export function TableCheckbox({ checked, onCheckedChange, disabled, className, onClick, ...rest }: TableCheckboxProps) {
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (input.current) input.current.indeterminate = checked === "indeterminate";
  }, [checked]);
  return (
    <input
      ref={input}
      type="checkbox"
      aria-label={rest["aria-label"]}
      checked={checked === true}
      disabled={disabled}
      onClick={onClick}
      onChange={(event) => onCheckedChange(event.target.checked)}
      className={cn("size-4 cursor-pointer accent-primary disabled:cursor-not-allowed", className)}
    />
  );
}
