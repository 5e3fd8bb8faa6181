"use client";

import { useState } from "react";
import { DropdownMenuItem } from "@/components/ui/dropdown-menu";
import { cn } from "@/lib/utils";
import { useTableDeleteRight } from "../table/deleteRight";

/**
 * The Delete entry of a row's action menu: the first click asks "Confirm
 * Delete?" (the menu stays open), the second deletes. Not offered to a user
 * without the delete right of the table.
 */
export function DeleteRecordItem({ onDelete }: { onDelete: () => Promise<unknown> }) {
  const [step, setStep] = useState<"idle" | "confirm" | "deleting">("idle");
  const allowed = useTableDeleteRight();
  if (!allowed) return null;
  return (
    <DropdownMenuItem
      disabled={step === "deleting"}
      className={cn(
        "text-destructive focus:text-destructive",
        step === "confirm" && "bg-destructive/15 font-semibold focus:bg-destructive/20",
      )}
      onSelect={(event) => {
        if (step === "idle") {
          event.preventDefault();
          setStep("confirm");
          return;
        }
        if (step !== "confirm") return;
        event.preventDefault();
        setStep("deleting");
        onDelete().then(
          (deleted) => {
            if (deleted === false) setStep("idle");
          },
          () => setStep("idle"),
        );
      }}
    >
      {step === "idle" ? "Delete" : step === "confirm" ? "Confirm Delete?" : "Deleting..."}
    </DropdownMenuItem>
  );
}
