"use client";

import { AlertTriangle, Check, Copy, RotateCcw } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { Button } from "@/components/ui/button";
import { copyToClipboard } from "@/lib/clipboard";
import { cn } from "@/lib/utils";

export interface ErrorDisplayProps {
  title?: string;
  message: string;
  context?: string;
  onRetry?: () => void;
  className?: string;
}

/** The lines a user copies and sends to the developer. */
export function errorDetailsText(
  details: { title: string; message: string; context?: string },
  page: string,
  now: Date,
  userAgent: string | undefined,
): string {
  const lines = [`Error: ${details.title}`, `Message: ${details.message}`];
  if (details.context) lines.push(`Context: ${details.context}`);
  lines.push(`Page: ${page}`, `Timestamp: ${now.toISOString()}`, `User Agent: ${userAgent || "unknown"}`);
  return lines.join("\n");
}

const COPIED_MS = 2000;

export function ErrorDisplay({ title = "Something went wrong", message, context, onRetry, className }: ErrorDisplayProps) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  // Composed when the card is drawn.
  const details = errorDetailsText(
    { title, message, context },
    typeof window === "undefined" ? "" : window.location.pathname,
    new Date(),
    typeof navigator === "undefined" ? undefined : navigator.userAgent,
  );

  async function copy() {
    if (await copyToClipboard(details)) {
      setCopied(true);
      clearTimeout(timer.current);
      timer.current = setTimeout(() => setCopied(false), COPIED_MS);
      toast.success("Error details copied to clipboard");
    } else {
      toast.error("Failed to copy — please select and copy manually");
    }
  }

  return (
    <div className={cn("flex items-center justify-center p-6", className)} role="alert">
      <div className="flex w-full max-w-lg flex-col items-center gap-4 rounded-xl border bg-card p-6 text-center shadow-sm">
        <AlertTriangle className="size-10 text-destructive" aria-hidden />
        <h2 className="text-lg font-semibold">{title}</h2>
        <p className="whitespace-pre-wrap break-words text-sm text-muted-foreground">{message}</p>
        <div className="flex gap-2">
          <Button variant="outline" onClick={copy}>
            {copied ? <Check /> : <Copy />}
            {copied ? "Copied!" : "Copy Error Details"}
          </Button>
          {onRetry && (
            <Button onClick={onRetry}>
              <RotateCcw />
              Retry
            </Button>
          )}
        </div>
        <p className="text-xs text-muted-foreground">
          Copy the error details above and send them to your developer for support.
        </p>
      </div>
    </div>
  );
}
