"use client";

// The save and cancel buttons of a row form's actions cell.

import { Loader2Icon, SaveIcon, XIcon } from "lucide-react";
import type { ReactNode } from "react";
import { Button } from "@/components/ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";

function ActionButton({
  label,
  tip,
  icon,
  onClick,
  onCancel,
}: {
  label: string;
  tip: string;
  icon: ReactNode;
  onClick: () => void;
  onCancel: () => void;
}) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <Button
          type="button"
          size="icon"
          variant="ghost"
          aria-label={label}
          className="size-7"
          // Keeps the focus in the field, so the button does not count as leaving it.
          onMouseDown={(event) => event.preventDefault()}
          onClick={onClick}
          // Escape cancels at once, also while the button's tooltip is shown (which takes the key first).
          onKeyDown={(event) => {
            if (event.key !== "Escape") return;
            event.preventDefault();
            onCancel();
          }}
        >
          {icon}
        </Button>
      </TooltipTrigger>
      <TooltipContent>{tip}</TooltipContent>
    </Tooltip>
  );
}

export function RowFormActions({ saving, onSave, onCancel }: { saving: boolean; onSave: () => void; onCancel: () => void }) {
  return (
    <div className="flex items-center justify-center gap-0.5">
      <ActionButton
        label="Save"
        tip="Save (Enter)"
        icon={saving ? <Loader2Icon className="animate-spin" /> : <SaveIcon />}
        onClick={onSave}
        onCancel={onCancel}
      />
      <ActionButton label="Cancel" tip="Cancel (Esc)" icon={<XIcon />} onClick={onCancel} onCancel={onCancel} />
    </div>
  );
}
