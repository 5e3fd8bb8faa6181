"use client";

import { CheckIcon, CopyIcon } from "lucide-react";
import { useEffect, useRef, useState, type ComponentProps, type MouseEvent } from "react";
import { toast } from "sonner";
import { Button } from "@/components/ui/button";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "@/components/ui/tooltip";
import { copyToClipboard } from "@/lib/clipboard";

/** How long the tick shows after a copy. */
export const COPIED_MARK_MS = 2000;

export interface CopyNarrationButtonProps {
  text: string | null | undefined;
  className?: string;
  variant?: ComponentProps<typeof Button>["variant"];
  size?: ComponentProps<typeof Button>["size"];
}

/** Copies a narration to the clipboard; a click does not reach the row beneath. */
export function CopyNarrationButton({ text, className, variant = "ghost", size = "icon" }: CopyNarrationButtonProps) {
  const [copying, setCopying] = useState(false);
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const blank = !text || text.trim() === "";

  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );

  const copy = async (event: MouseEvent) => {
    event.stopPropagation();
    if (blank || copying) return;
    setCopying(true);
    const done = await copyToClipboard(text);
    setCopying(false);
    if (!done) {
      toast.error("Failed to copy");
      return;
    }
    setCopied(true);
    toast.success("Copied to clipboard");
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MARK_MS);
  };

  const label = blank ? "No narration to copy" : "Copy narration";
  return (
    <TooltipProvider>
      <Tooltip>
        <TooltipTrigger asChild>
          {/* The wrapper keeps the tooltip working while the button is disabled. */}
          <span className="inline-flex" onClick={(event) => event.stopPropagation()}>
            <Button
              type="button"
              variant={variant}
              size={size}
              className={className}
              disabled={blank || copying}
              aria-label={label}
              onClick={copy}
            >
              {copied ? <CheckIcon className="text-green-600" /> : <CopyIcon />}
            </Button>
          </span>
        </TooltipTrigger>
        <TooltipContent>{label}</TooltipContent>
      </Tooltip>
    </TooltipProvider>
  );
}
