"use client";

// What a viewer shows in place of a file it cannot show: a symbol, "Preview
// not available" and, with an address, a button that opens the file in a new
// window.

import { ExternalLink, type LucideIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { cn } from "@/lib/utils";

/** Opens an address in a new window, without handing it this window. */
export function openInNewWindow(address: string): void {
  window.open(address, "_blank", "noopener,noreferrer");
}

export function PreviewUnavailable({
  address,
  icon: Icon,
  iconClassName,
  className,
}: {
  address?: string;
  icon: LucideIcon;
  iconClassName?: string;
  className?: string;
}) {
  return (
    <div className={cn("flex size-full flex-col items-center justify-center gap-3 text-muted-foreground", className)}>
      <Icon className={iconClassName ?? "size-12"} aria-hidden />
      <p>Preview not available</p>
      {address && (
        <Button variant="outline" onClick={() => openInNewWindow(address)}>
          <ExternalLink /> Open File
        </Button>
      )}
    </div>
  );
}
