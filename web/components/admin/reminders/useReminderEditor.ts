"use client";

// The rule editor's state: the form, the rule it edits, saving, and the
// question asked before typed work would be lost (closing the dialog or
// leaving the page).
//
// A stored rule's editor is a form over the server's copy of that rule: the
// fields left alone follow it (another administrator's save), typing wins
// over every read, and a save writes the changed fields over the rule as the
// server holds it then; what is typed while it runs stays, unsaved, and
// keeps the dialog open. A new rule has nothing to read: its fields wait
// while it is created.

import { useQuery } from "@tanstack/react-query";
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { createReminderConfig, updateReminderConfig } from "@/lib/api";
import { useQueryRead, useServerForm } from "@/lib/forms/useServerForm";
import { registerLeaveGuard } from "@/lib/leaveGuard";
import { reminderConfigsQuery, usersQuery } from "@/lib/queries";
import type { ReminderConfig } from "@/lib/types";
import {
  NEW_REMINDER_FORM,
  formOfStoredRule,
  reminderRequest,
  toggled,
  validateReminderForm,
  withTable,
  withTargetType,
  type ReminderForm,
} from "./reminderRules";
import { reportFailure } from "./useReminderRules";

type ListKey = "repeatDays" | "fields" | "targetIds";

const sameForm = (a: ReminderForm, b: ReminderForm) => JSON.stringify(a) === JSON.stringify(b);

/**
 * The users offered for "Specific users", read through the query cache when
 * that target is chosen; a failed read is said so and read again on `retry`.
 */
function useTargetUsers(wanted: boolean) {
  const query = useQuery({ ...usersQuery(), enabled: wanted });
  return {
    users: query.data ?? null,
    usersFailed: query.isError && !query.isFetching,
    retryUsers: () => void query.refetch(),
  };
}

/** What the dialog is open on: nothing, a new rule, or the stored rule of that id. */
type Target = null | { kind: "new" } | { kind: "rule"; id: string };

export function useReminderEditor(reload: () => Promise<void>) {
  const [target, setTarget] = useState<Target>(null);
  const ruleId = target?.kind === "rule" ? target.id : null;
  const [newForm, setNewForm] = useState<ReminderForm>(NEW_REMINDER_FORM);
  const stored = useServerForm(useQueryRead(reminderConfigsQuery(), (rules) => formOfStoredRule(rules, ruleId)));
  const [creating, setCreating] = useState(false);
  const [asking, setAsking] = useState(false);
  /** A page leave waiting on the question's answer. */
  const waitingLeave = useRef<(() => void) | null>(null);

  const open = target !== null;
  // A stored rule's form is null until read, and when the rule is no longer on the server.
  const form = ruleId !== null ? stored.values : newForm;
  const targetUsers = useTargetUsers(open && form?.targetType === "USERS");

  const dirtyNow = () =>
    target?.kind === "rule" ? stored.hasUnsavedChanges() : target?.kind === "new" && !sameForm(newForm, NEW_REMINDER_FORM);
  const latest = useRef({ dirty: dirtyNow });
  useLayoutEffect(() => {
    latest.current = { dirty: dirtyNow };
  });

  const show = (next: Target) => {
    setNewForm(NEW_REMINDER_FORM);
    setTarget(next);
  };

  const close = () => {
    // Counts at once: a leave let go right after this must not be asked about again.
    latest.current = { dirty: () => false };
    setTarget(null);
    setAsking(false);
  };

  const edit = (change: (values: ReminderForm) => ReminderForm) => {
    if (ruleId !== null) stored.edit(change);
    else setNewForm(change);
  };

  /** Writes the changed fields over the rule as the server holds it now (the server takes the whole rule). */
  const update = (id: string) =>
    stored.save(async ({ values }) => {
      await updateReminderConfig(id, reminderRequest(values));
    });

  const create = async () => {
    setCreating(true);
    try {
      await createReminderConfig(reminderRequest(newForm));
    } finally {
      setCreating(false);
    }
  };

  const save = async (): Promise<boolean> => {
    if (form === null || creating || stored.saving) return false;
    const problem = validateReminderForm(form);
    if (problem) {
      toast.error(problem);
      return false;
    }
    try {
      if (ruleId !== null) {
        if (!(await update(ruleId))) return false;
        toast.success("Reminder updated");
      } else {
        await create();
        toast.success("Reminder created");
      }
      // What was typed while the save ran stays, unsaved, in the open dialog.
      if (ruleId === null || !stored.hasUnsavedChanges()) close();
      void reload();
      return true;
    } catch (failure) {
      reportFailure("Failed to save reminder:", failure);
      return false;
    }
  };

  // Leaving the page with typed work asks first.
  useEffect(
    () =>
      registerLeaveGuard({
        hold: (proceed) => {
          if (!latest.current.dirty()) return false;
          waitingLeave.current = proceed;
          setAsking(true);
          return true;
        },
      }),
    [],
  );

  const takeLeave = () => {
    const leave = waitingLeave.current;
    waitingLeave.current = null;
    return leave;
  };

  return {
    open,
    editingId: ruleId,
    /** The form as shown; null while a stored rule cannot be shown (not read, or removed meanwhile). */
    form,
    /** Why the stored rule cannot be shown, while it cannot. */
    failure: ruleId !== null ? stored.failure : null,
    /** Reads the rules again (a failed read, or a rule removed meanwhile). */
    retry: () => void reload(),
    saving: creating || stored.saving,
    /** A new rule's fields wait while it is created; a stored rule's take typing while it saves. */
    fieldsWait: creating,
    canSave: ruleId !== null ? stored.canSave : !creating,
    ...targetUsers,
    openNew: () => show({ kind: "new" }),
    openEdit: (rule: ReminderConfig) => show({ kind: "rule", id: rule.id }),
    save,
    /**
     * Cancel, Escape or a click outside: closes at once, or asks first when
     * something was typed. Not while a save runs: the dialog stays until its
     * reply, which is laid over it.
     */
    dismiss: () => {
      if (creating || stored.saving) return;
      if (latest.current.dirty()) setAsking(true);
      else close();
    },
    setField: <K extends keyof ReminderForm>(key: K, value: ReminderForm[K]) => edit((f) => ({ ...f, [key]: value })),
    setTable: (tableId: string) => edit((f) => withTable(f, tableId)),
    setTargetType: (targetType: string) => edit((f) => withTargetType(f, targetType)),
    toggle: (key: ListKey, value: string) => edit((f) => ({ ...f, [key]: toggled(f[key], value) })),
    question: {
      open: asking,
      onOpenChange: setAsking,
      onSave: () => {
        const leave = takeLeave();
        void save().then((saved) => {
          if (saved) leave?.();
        });
      },
      onDiscard: () => {
        const leave = takeLeave();
        close();
        leave?.();
      },
      onStay: () => {
        waitingLeave.current = null;
      },
    },
  };
}

export type ReminderEditor = ReturnType<typeof useReminderEditor>;
