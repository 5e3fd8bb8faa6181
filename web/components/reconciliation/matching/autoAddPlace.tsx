"use client";

// The place of auto add. The payments and receipts pages will open it with
// these props; until it is built it shows nothing.

export interface AutoAddDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  entityType: "BANK_PAYMENT" | "BANK_RECEIPT";
  year: number;
  onAdded: () => void;
}

/** Creating entries from statement lines that have none, opened from the payments and receipts pages. */
export function AutoAddDialog(props: AutoAddDialogProps): null {
  void props;
  return null;
}
