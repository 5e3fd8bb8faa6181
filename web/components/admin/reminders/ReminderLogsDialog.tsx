"use client";

// The recent check results of one rule: each entry as read (one that cannot
// be read says so), and a failed read with a way to try again.

import { AlertTriangleIcon, CheckCircle2Icon, HelpCircleIcon, Loader2Icon, RefreshCwIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import type { ReminderLog } from "@/lib/types";
import { checkedAtText, logDetailsText } from "./reminderRules";
import type { useReminderLogs } from "./useReminderLogs";

function LogEntry({ log }: { log: ReminderLog }) {
  const details = logDetailsText(log.details);
  return (
    <li data-log-id={log.id} className="flex flex-col gap-1 rounded-md border p-2.5 text-sm">
      <div className="flex items-center gap-2">
        {log.triggered ? (
          <>
            <AlertTriangleIcon className="size-4 text-amber-500" aria-hidden />
            <span className="rounded-full bg-amber-100 px-2 py-0.5 text-xs font-medium text-amber-800 dark:bg-amber-900/40 dark:text-amber-300">
              Triggered
            </span>
          </>
        ) : (
          <>
            <CheckCircle2Icon className="size-4 text-green-600" aria-hidden />
            <span className="rounded-full bg-green-100 px-2 py-0.5 text-xs font-medium text-green-800 dark:bg-green-900/40 dark:text-green-300">
              OK
            </span>
          </>
        )}
        <span className="text-muted-foreground">{checkedAtText(log.checkedAt)}</span>
      </div>
      {details !== null ? (
        <code className="truncate font-mono text-xs text-muted-foreground" title={details}>
          {details}
        </code>
      ) : null}
    </li>
  );
}

/** An entry the server sent in a shape that cannot be read: said so, with what was wrong. */
function UnreadableEntry({ problem }: { problem: string }) {
  return (
    <li data-log-unreadable="" className="flex flex-col gap-1 rounded-md border border-dashed p-2.5 text-sm">
      <div className="flex items-center gap-2">
        <HelpCircleIcon className="size-4 text-muted-foreground" aria-hidden />
        <span className="rounded-full bg-muted px-2 py-0.5 text-xs font-medium">Unreadable</span>
        <span className="text-muted-foreground">This entry could not be read.</span>
      </div>
      <code className="truncate font-mono text-xs text-muted-foreground" title={problem}>
        {problem}
      </code>
    </li>
  );
}

export function ReminderLogsDialog({ logs }: { logs: ReturnType<typeof useReminderLogs> }) {
  return (
    <Dialog open={logs.rule !== null} onOpenChange={(open) => (open ? undefined : logs.close())}>
      <DialogContent className="flex flex-col sm:max-w-2xl" style={{ maxHeight: "calc(85vh * var(--app-zoom-inverse, 1))" }}>
        <DialogHeader>
          <DialogTitle>Reminder Logs</DialogTitle>
          <DialogDescription>Recent check results for this reminder rule.</DialogDescription>
        </DialogHeader>
        <div className="min-h-0 overflow-y-auto">
          {logs.loading ? (
            <div className="flex justify-center p-6" role="status" aria-label="Loading logs">
              <Loader2Icon className="size-6 animate-spin text-muted-foreground" />
            </div>
          ) : logs.failed ? (
            <div className="flex flex-col items-center gap-3 p-6 text-center text-sm">
              <p className="text-muted-foreground">The logs could not be read from the server.</p>
              <Button type="button" variant="outline" size="sm" onClick={logs.retry}>
                <RefreshCwIcon />
                Retry
              </Button>
            </div>
          ) : logs.logs.length === 0 ? (
            <p className="p-6 text-center text-sm text-muted-foreground">No logs yet. The checker runs every 60 seconds.</p>
          ) : (
            <ul className="flex flex-col gap-2">
              {logs.logs.map((entry, index) =>
                entry.ok ? (
                  <LogEntry key={entry.value.id} log={entry.value} />
                ) : (
                  <UnreadableEntry key={`unreadable-${index}`} problem={entry.problem} />
                ),
              )}
            </ul>
          )}
        </div>
      </DialogContent>
    </Dialog>
  );
}
