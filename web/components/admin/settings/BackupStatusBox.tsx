"use client";

import type { BackupStatus } from "@/lib/types";
import { useLayoutEffect, useRef } from "react";
import { Button } from "@/components/ui/button";
import type { BackupLogEntry } from "@/lib/types";
import { cn } from "@/lib/utils";
import { logLineText, statusHeadline, statusLines } from "./backupStatusRules";

/** The live state of the running backup or of the last one. */
export function BackupStatusBox({ status }: { status: BackupStatus }) {
  const headline = statusHeadline(status);
  const percent = Math.min(100, Math.max(0, status.overallPercent));
  return (
    <div className="flex flex-col gap-2 rounded-md border p-3 text-sm" data-testid="backup-status">
      <div className="flex items-center justify-between gap-2 font-medium">
        <span className="min-w-0 break-all">{headline.left}</span>
        <span className="min-w-0 break-all">{headline.right}</span>
      </div>
      <div
        role="progressbar"
        aria-label="Backup progress"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(percent)}
        className="h-2 overflow-hidden rounded-full bg-muted"
      >
        <div className="h-full bg-primary" style={{ width: `${percent}%` }} />
      </div>
      {statusLines(status).map((line) => (
        <div key={line.text} className={cn("text-xs break-all", line.error ? "text-destructive" : "text-muted-foreground")}>
          {line.text}
        </div>
      ))}
    </div>
  );
}

/** How near the top the log must be scrolled for a new entry to bring it back to the top. */
const FOLLOW_NEWEST_PX = 120;

/** The backup log, newest first. */
export function BackupLogBox({
  entries,
  clearing,
  onClear,
}: {
  entries: BackupLogEntry[];
  clearing: boolean;
  onClear: () => void;
}) {
  const box = useRef<HTMLDivElement>(null);
  const newest = entries.length > 0 ? entries[entries.length - 1].seq : 0;
  useLayoutEffect(() => {
    const element = box.current;
    if (element && element.scrollTop < FOLLOW_NEWEST_PX) element.scrollTop = 0;
  }, [newest]);
  return (
    <div className="flex flex-col gap-2">
      <div className="flex items-center justify-between">
        <h3 className="text-sm font-medium">Backup log</h3>
        <Button type="button" size="sm" variant="outline" disabled={entries.length === 0 || clearing} onClick={onClear}>
          Clear
        </Button>
      </div>
      <div
        ref={box}
        role="log"
        aria-label="Backup log"
        tabIndex={0}
        className="max-h-64 overflow-y-auto rounded-md border p-2 font-mono text-xs"
      >
        {entries.length === 0 ? (
          <p className="text-muted-foreground">No backup activity yet.</p>
        ) : (
          [...entries].reverse().map((entry) => (
            <div
              key={entry.seq}
              className={cn(
                "break-all",
                entry.level === "error" && "text-destructive",
                entry.level === "warn" && "text-amber-600 dark:text-amber-400",
              )}
            >
              {logLineText(entry)}
            </div>
          ))
        )}
      </div>
    </div>
  );
}
