"use client";

import { AlertCircleIcon } from "lucide-react";
import type { ReactNode } from "react";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "@/components/ui/tooltip";

export interface FieldError {
  message?: string | null;
}

// Escape events that reached a pinned field message first. The message does
// not close on Escape, but its layer marks the key as handled all the same;
// the row form still takes such a key as its own.
const escapesPassedOver = new WeakSet<Event>();

/** Whether a key was taken only by a pinned field message, so it still belongs to the form. */
export function takenByFieldMessage(event: Event): boolean {
  return escapesPassedOver.has(event);
}

/**
 * A field with its validation message pinned above it while there is one.
 * The field stays mounted when the message comes and goes, so it keeps focus.
 */
export function FieldErrorTooltip({ error, children }: { error?: FieldError | null; children: ReactNode }) {
  const message = error?.message || null;
  return (
    <TooltipProvider>
      <Tooltip open={message !== null}>
        <TooltipTrigger asChild>
          <div className="relative h-full w-full" data-field-error={message !== null ? "" : undefined}>
            {children}
            {message !== null && (
              <AlertCircleIcon
                aria-hidden
                className="pointer-events-none absolute top-1/2 right-1.5 size-3.5 -translate-y-1/2 text-destructive"
              />
            )}
          </div>
        </TooltipTrigger>
        {message !== null && (
          <TooltipContent
            side="top"
            align="start"
            // Hidden while the table is scrolled so that its field is out of view, back with the field.
            hideWhenDetached
            className="max-w-64 bg-destructive text-xs text-white"
            onPointerDownOutside={(event) => event.preventDefault()}
            onEscapeKeyDown={(event) => escapesPassedOver.add(event)}
          >
            {message}
          </TooltipContent>
        )}
      </Tooltip>
    </TooltipProvider>
  );
}
