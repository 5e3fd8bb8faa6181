"use client";

// The administrators' reminder rules: list, create, edit, switch on and off,
// test, delete, and read each rule's check log. The server's checker
// evaluates the active rules.

import { BellRingIcon, Loader2Icon, PlusIcon, RefreshCwIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { ReminderCard } from "./ReminderCard";
import { ReminderEditorDialog } from "./ReminderEditorDialog";
import { ReminderLogsDialog } from "./ReminderLogsDialog";
import { useReminderEditor } from "./useReminderEditor";
import { useReminderLogs } from "./useReminderLogs";
import { useReminderRules } from "./useReminderRules";

export function RemindersPage() {
  const rules = useReminderRules();
  const editor = useReminderEditor(rules.reload);
  const logs = useReminderLogs();

  return (
    <div className="mx-auto flex max-w-4xl flex-col gap-6 p-6">
      <div className="flex items-center justify-between gap-4">
        <h1 className="text-2xl font-semibold">Reminder Rules</h1>
        <Button type="button" onClick={editor.openNew}>
          <PlusIcon />
          New Reminder
        </Button>
      </div>
      {rules.loading ? (
        <div className="flex justify-center p-10" role="status" aria-label="Loading reminder rules">
          <Loader2Icon className="size-8 animate-spin text-muted-foreground" />
        </div>
      ) : rules.unread ? (
        <div className="flex flex-col items-center gap-3 rounded-lg border border-dashed p-10 text-center text-sm">
          <p className="text-muted-foreground">The reminder rules could not be read from the server.</p>
          <Button type="button" variant="outline" size="sm" onClick={() => void rules.reload()}>
            <RefreshCwIcon />
            Retry
          </Button>
        </div>
      ) : rules.rules?.length === 0 ? (
        <div className="flex flex-col items-center gap-2 rounded-lg border border-dashed p-10 text-center">
          <BellRingIcon className="size-8 text-muted-foreground" aria-hidden />
          <p className="font-medium">No reminder rules configured</p>
          <p className="text-sm text-muted-foreground">Create a rule to remind users to complete entries on schedule.</p>
        </div>
      ) : (
        <div className="flex flex-col gap-3">
          {rules.rules?.map((rule) => (
            <ReminderCard
              key={rule.id}
              rule={rule}
              testing={rules.testingId === rule.id}
              onToggle={() => void rules.toggle(rule)}
              onTest={() => void rules.test(rule)}
              onLogs={() => logs.show(rule)}
              onEdit={() => editor.openEdit(rule)}
              onDelete={() => void rules.remove(rule)}
            />
          ))}
        </div>
      )}
      <ReminderEditorDialog editor={editor} />
      <ReminderLogsDialog logs={logs} />
    </div>
  );
}
