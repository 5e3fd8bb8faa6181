"use client";

// The button that opens the attach dialog: an upload icon with the number of
// documents as a badge, and a spinner in its place while it is disabled for
// a running save.

import { Loader2Icon, UploadIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "@/components/ui/tooltip";

export function AttachButton({
  tip,
  count,
  busy = false,
  onClick,
}: {
  tip: string;
  /** The documents held; no badge for none. */
  count: number;
  /** A save runs: disabled, with a spinner. */
  busy?: boolean;
  onClick: () => void;
}) {
  return (
    <TooltipProvider>
      <Tooltip>
        <TooltipTrigger asChild>
          <Button
            type="button"
            size="icon"
            variant="ghost"
            aria-label={tip}
            disabled={busy}
            aria-busy={busy || undefined}
            className="relative size-7 shrink-0"
            onClick={(event) => {
              event.stopPropagation();
              onClick();
            }}
          >
            {busy ? <Loader2Icon className="animate-spin" /> : <UploadIcon />}
            {count > 0 && (
              <span
                data-slot="attach-count"
                className="absolute -right-1 -top-1 flex h-4 min-w-4 items-center justify-center rounded-full bg-primary px-1 text-[10px] font-semibold leading-none text-primary-foreground"
              >
                {count}
              </span>
            )}
          </Button>
        </TooltipTrigger>
        <TooltipContent>{tip}</TooltipContent>
      </Tooltip>
    </TooltipProvider>
  );
}
