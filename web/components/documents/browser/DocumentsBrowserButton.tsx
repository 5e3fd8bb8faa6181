"use client";

// The "Documents" button of a records page's header. It and the `docs.open`
// shortcut open the documents browser over the page's record kind, to look
// through the recent documents (no attaching from here).

import { FolderOpen } from "lucide-react";
import { useState } from "react";
import { Button } from "@/components/ui/button";
import { useFocusReturn } from "@/components/ui/useFocusReturn";
import type { BankEntityType } from "@/lib/domainConstants";
import { useShortcutAction } from "@/lib/shortcutStore";
import { DocumentsBrowserDialog } from "./DocumentsBrowserDialog";

export interface DocumentsBrowserButtonProps {
  entityType: BankEntityType;
}

export function DocumentsBrowserButton({ entityType }: DocumentsBrowserButtonProps) {
  const [open, setOpen] = useState(false);
  // The focus goes back where it was: the button, or wherever the shortcut was pressed.
  useFocusReturn(open);
  useShortcutAction("docs.open", () => setOpen(true));
  return (
    <>
      <Button type="button" variant="outline" onClick={() => setOpen(true)}>
        <FolderOpen aria-hidden="true" />
        Documents
      </Button>
      <DocumentsBrowserDialog open={open} onOpenChange={setOpen} entityType={entityType} mode="browse" />
    </>
  );
}
