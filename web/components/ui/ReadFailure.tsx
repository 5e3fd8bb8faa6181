"use client";

import { AlertTriangle, RotateCcw } from "lucide-react";
import { Button } from "@/components/ui/button";

export interface ReadFailureProps {
  /** What could not be read, as the sentence's subject: "The backup settings". */
  what: string;
  failure: string;
  onRetry: () => void;
}

/** In place of a form whose server read failed: what failed and why, and a way to read again. Nothing can be saved. */
export function ReadFailure({ what, failure, onRetry }: ReadFailureProps) {
  return (
    <div role="alert" className="flex flex-col items-start gap-2 rounded-md border border-destructive/50 p-3 text-sm">
      <p className="flex items-start gap-2 text-destructive">
        <AlertTriangle className="mt-0.5 size-4 shrink-0" aria-hidden />
        <span className="break-words">
          {what} could not be read: {failure}
        </span>
      </p>
      <Button type="button" variant="outline" size="sm" onClick={onRetry}>
        <RotateCcw />
        Retry
      </Button>
    </div>
  );
}
