"use client";

// The fields of the rule editor, in the order the dialog shows them.

import { Button } from "@/components/ui/button";
import { Checkbox } from "@/components/ui/checkbox";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { ChoiceSelect, Field, HelpTip, TimeInput, ToggleBadges } from "./formParts";
import {
  CHECK_FIELDS,
  CONDITION_CHOICES,
  DATE_FIELDS,
  PATTERN_CHOICES,
  ROLE_CHOICES,
  TABLE_CHOICES,
  TARGET_CHOICES,
  WEEK_DAYS,
  dayLabel,
  type ReminderForm,
} from "./reminderRules";
import type { ReminderEditor } from "./useReminderEditor";

/** The editor once it has a form to show. */
export type ShownReminderEditor = ReminderEditor & { form: ReminderForm };

const DAY_CHOICES = WEEK_DAYS.map((day) => ({ value: day, label: dayLabel(day) }));

function TargetFields({ editor }: { editor: ShownReminderEditor }) {
  const { form, users } = editor;
  const target = TARGET_CHOICES.find((choice) => choice.value === form.targetType);
  return (
    <>
      <Field label="Notify" note={target?.description}>
        {(id) => <ChoiceSelect id={id} value={form.targetType} choices={TARGET_CHOICES} onChange={editor.setTargetType} />}
      </Field>
      {form.targetType === "ROLES" ? (
        <div className="flex flex-col gap-1.5">
          <span className="text-sm font-medium">Roles</span>
          <ToggleBadges
            label="Roles"
            choices={ROLE_CHOICES}
            chosen={form.targetIds}
            onToggle={(v) => editor.toggle("targetIds", v)}
          />
        </div>
      ) : null}
      {form.targetType === "USERS" ? (
        <fieldset className="flex flex-col gap-1.5">
          <legend className="mb-1.5 text-sm font-medium">Users</legend>
          {editor.usersFailed ? (
            <div className="flex items-center gap-2 text-xs text-muted-foreground">
              The users could not be read from the server.
              <Button type="button" variant="outline" size="sm" onClick={editor.retryUsers}>
                Retry
              </Button>
            </div>
          ) : users === null ? (
            <p className="text-xs text-muted-foreground">Loading users…</p>
          ) : users.length === 0 ? (
            <p className="text-xs text-muted-foreground">No active users found.</p>
          ) : (
            <div className="flex max-h-40 flex-col gap-1.5 overflow-y-auto rounded-md border p-2">
              {users.map((user) => (
                <Label key={user.id} className="font-normal">
                  <Checkbox
                    checked={form.targetIds.includes(user.id)}
                    onCheckedChange={() => editor.toggle("targetIds", user.id)}
                  />
                  {user.name}
                  <span className="text-xs text-muted-foreground">{user.role}</span>
                </Label>
              ))}
            </div>
          )}
        </fieldset>
      ) : null}
    </>
  );
}

function ScheduleFields({ editor }: { editor: ShownReminderEditor }) {
  const { form } = editor;
  return (
    <>
      <Field label="Repeat Pattern">
        {(id) => (
          <ChoiceSelect
            id={id}
            value={form.repeatPattern}
            choices={PATTERN_CHOICES}
            onChange={(v) => editor.setField("repeatPattern", v)}
          />
        )}
      </Field>
      {form.repeatPattern === "weekly" ? (
        <div className="flex flex-col gap-1.5">
          <span className="text-sm font-medium">Repeat Days</span>
          <ToggleBadges
            label="Repeat Days"
            choices={DAY_CHOICES}
            chosen={form.repeatDays}
            onToggle={(v) => editor.toggle("repeatDays", v)}
          />
        </div>
      ) : null}
      {form.repeatPattern === "custom" ? (
        <Field label="Interval (days)">
          {(id) => (
            <Input
              id={id}
              type="number"
              min={1}
              value={form.customIntervalDays}
              onChange={(e) => editor.setField("customIntervalDays", e.target.value)}
            />
          )}
        </Field>
      ) : null}
      <div className="grid grid-cols-2 gap-3">
        <Field label="Trigger Time">
          {(id) => <TimeInput id={id} value={form.triggerTime} onChange={(v) => editor.setField("triggerTime", v)} />}
        </Field>
        <Field label="Check Window (min)" note="Minutes before trigger time to start checking">
          {(id) => (
            <Input
              id={id}
              type="number"
              min={1}
              max={1440}
              value={form.checkWindowMinutes}
              onChange={(e) => editor.setField("checkWindowMinutes", e.target.value)}
            />
          )}
        </Field>
      </div>
    </>
  );
}

function ConditionFields({ editor }: { editor: ShownReminderEditor }) {
  const { form } = editor;
  const noEntry = form.conditionType === "NO_ENTRY_TODAY";
  const checkable = CHECK_FIELDS[form.tableId] ?? [];
  return (
    <>
      <Field label="Condition">
        {(id) => (
          <ChoiceSelect
            id={id}
            value={form.conditionType}
            choices={CONDITION_CHOICES}
            onChange={(v) => editor.setField("conditionType", v)}
          />
        )}
      </Field>
      <Field
        label="Date Field"
        help={
          <HelpTip
            title="How Date Field works:"
            text={
              noEntry
                ? "Checks if any entries exist where this date field matches today's date. If no entries are found, the reminder fires."
                : "Filters records within the lookback period using this date field, then checks if the selected fields below are incomplete (NULL)."
            }
          />
        }
        note={
          noEntry
            ? "Reminder fires when no records have this date set to today."
            : "Only checks records within the lookback window using this date."
        }
      >
        {(id) => (
          <ChoiceSelect
            id={id}
            value={form.dateField}
            choices={DATE_FIELDS[form.tableId] ?? []}
            onChange={(v) => editor.setField("dateField", v)}
          />
        )}
      </Field>
      {noEntry ? null : (
        <>
          <div className="flex flex-col gap-1.5">
            <div className="flex items-center gap-1">
              <span className="text-sm font-medium">Fields to Check</span>
              <HelpTip
                title="How Fields to Check works:"
                text="Select one or more fields. The reminder fires if ANY of the selected fields are empty (NULL) in records within the lookback period. Click a field to toggle it on/off."
              />
            </div>
            {checkable.length === 0 ? (
              <p className="text-xs text-muted-foreground">No fields available for this table.</p>
            ) : (
              <ToggleBadges
                label="Fields to Check"
                choices={checkable}
                chosen={form.fields}
                onToggle={(v) => editor.toggle("fields", v)}
              />
            )}
            {form.fields.length === 0 ? <p className="text-xs text-amber-600">Select at least one field to check.</p> : null}
          </div>
          <Field label="Lookback (days)" note="How far back to check for incomplete records.">
            {(id) => (
              <Input
                id={id}
                type="number"
                min={1}
                value={form.lookbackDays}
                onChange={(e) => editor.setField("lookbackDays", e.target.value)}
              />
            )}
          </Field>
        </>
      )}
    </>
  );
}

export function ReminderFormFields({ editor }: { editor: ShownReminderEditor }) {
  const { form } = editor;
  return (
    <div className="flex flex-col gap-4">
      <Field label="Rule Name">
        {(id) => (
          <Input
            id={id}
            placeholder="e.g. Daily Deposit Entry"
            value={form.name}
            onChange={(e) => editor.setField("name", e.target.value)}
          />
        )}
      </Field>
      <Field label="Target Table">
        {(id) => <ChoiceSelect id={id} value={form.tableId} choices={TABLE_CHOICES} onChange={editor.setTable} />}
      </Field>
      <TargetFields editor={editor} />
      <ScheduleFields editor={editor} />
      <ConditionFields editor={editor} />
      <Field label="Reminder Message">
        {(id) => (
          <textarea
            id={id}
            rows={2}
            placeholder="e.g. Please complete today's bank daily deposit entries."
            className="w-full rounded-md border border-input bg-transparent px-3 py-2 text-sm shadow-xs outline-none focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50 dark:bg-input/30"
            value={form.message}
            onChange={(e) => editor.setField("message", e.target.value)}
          />
        )}
      </Field>
      <Label className="font-normal">
        <Checkbox checked={form.isActive} onCheckedChange={(checked) => editor.setField("isActive", checked === true)} />
        Active
      </Label>
    </div>
  );
}
