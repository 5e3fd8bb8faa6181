"use client";

// The dialog that creates or edits a rule. Closing it with typed work asks
// first: save, discard or stay. A stored rule that cannot be shown (its read
// failed, or it was removed meanwhile) is said so in place of the fields,
// with nothing to save.

import { Loader2Icon } from "lucide-react";
import { UnsavedChangesDialog } from "@/components/records/form/UnsavedChangesDialog";
import { Button } from "@/components/ui/button";
import { ReadFailure } from "@/components/ui/ReadFailure";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { ReminderFormFields } from "./ReminderFormFields";
import type { ReminderEditor } from "./useReminderEditor";

export function ReminderEditorDialog({ editor }: { editor: ReminderEditor }) {
  const editing = editor.editingId !== null;
  return (
    <>
      <Dialog open={editor.open} onOpenChange={(open) => (open ? undefined : editor.dismiss())}>
        <DialogContent
          className="flex flex-col overflow-hidden sm:max-w-xl"
          // 85% of the window's height, measured in the zoomed page's own pixels.
          style={{ maxHeight: "calc(85vh * var(--app-zoom-inverse, 1))" }}
        >
          <DialogHeader>
            <DialogTitle>{editing ? "Edit Reminder Rule" : "New Reminder Rule"}</DialogTitle>
            <DialogDescription className="sr-only">
              The rule&apos;s table, schedule, condition, recipients and message.
            </DialogDescription>
          </DialogHeader>
          {/* The form's own rules decide: a check window or lookback of 0 is sent as its default, not refused by the browser. */}
          <form
            noValidate
            className="flex min-h-0 flex-col gap-4"
            onSubmit={(event) => {
              event.preventDefault();
              void editor.save();
            }}
          >
            {/* Positioned, so the hidden inputs the checkboxes keep for the form scroll and clip with the fields instead
                of stretching the dialog, which the engine would then scroll to show a focused field, hiding the title. */}
            <div className="relative min-h-0 overflow-y-auto pr-1">
              {editor.form !== null ? (
                <fieldset disabled={editor.fieldsWait} className="m-0 min-w-0 border-0 p-0">
                  <ReminderFormFields editor={{ ...editor, form: editor.form }} />
                </fieldset>
              ) : editor.failure !== null ? (
                <ReadFailure what="The reminder rule" failure={editor.failure} onRetry={editor.retry} />
              ) : (
                <div className="flex justify-center p-6" role="status" aria-label="Loading the reminder rule">
                  <Loader2Icon className="size-6 animate-spin text-muted-foreground" />
                </div>
              )}
            </div>
            <DialogFooter>
              <Button type="button" variant="outline" disabled={editor.saving} onClick={editor.dismiss}>
                Cancel
              </Button>
              <Button type="submit" disabled={!editor.canSave}>
                {editor.saving ? <Loader2Icon className="animate-spin" /> : null}
                {editing ? "Save Changes" : "Create Reminder"}
              </Button>
            </DialogFooter>
          </form>
        </DialogContent>
      </Dialog>
      <UnsavedChangesDialog {...editor.question} message="This reminder rule has unsaved changes. What would you like to do?" />
    </>
  );
}
