"use client";

// The "Auto add" button of the payments and receipts pages, opening auto add
// for the page's side and working year. The entries it adds reach the page as
// data changes, so nothing else is done after an add.

import { useRef, useState } from "react";
import { Button } from "@/components/ui/button";
import { useFocusReturn } from "@/components/ui/useFocusReturn";
import { AutoAddDialog } from "./AutoAddDialog";

export interface AutoAddButtonProps {
  entityType: "BANK_PAYMENT" | "BANK_RECEIPT";
  year: number;
}

const nothing = () => {};

export function AutoAddButton({ entityType, year }: AutoAddButtonProps) {
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  useFocusReturn(open, button);
  return (
    <>
      <Button ref={button} type="button" variant="outline" onClick={() => setOpen(true)}>
        Auto add
      </Button>
      <AutoAddDialog open={open} onOpenChange={setOpen} entityType={entityType} year={year} onAdded={nothing} />
    </>
  );
}
