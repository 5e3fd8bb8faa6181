"use client";

// The rule editor's state: the form, the rule it edits, saving, and the
// question asked before typed work would be lost (closing the dialog or
// leaving the page).

import { useQuery } from "@tanstack/react-query";
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { createReminderConfig, updateReminderConfig } from "@/lib/api";
import { registerLeaveGuard } from "@/lib/leaveGuard";
import { usersQuery } from "@/lib/queries";
import type { ReminderConfig } from "@/lib/types";
import {
  NEW_REMINDER_FORM,
  formOfRule,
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

export function useReminderEditor(reload: () => Promise<void>) {
  const [open, setOpen] = useState(false);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [form, setForm] = useState<ReminderForm>(NEW_REMINDER_FORM);
  const [initial, setInitial] = useState<ReminderForm>(NEW_REMINDER_FORM);
  const [saving, setSaving] = useState(false);
  const [asking, setAsking] = useState(false);
  /** A page leave waiting on the question's answer. */
  const waitingLeave = useRef<(() => void) | null>(null);
  const targetUsers = useTargetUsers(open && form.targetType === "USERS");

  const dirty = open && !sameForm(form, initial);
  const latest = useRef({ dirty });
  useLayoutEffect(() => {
    latest.current = { dirty };
  });

  const show = (next: ReminderForm, id: string | null) => {
    setForm(next);
    setInitial(next);
    setEditingId(id);
    setOpen(true);
  };

  const close = () => {
    // Counts at once: a leave let go right after this must not be asked about again.
    latest.current = { dirty: false };
    setOpen(false);
    setAsking(false);
  };

  const save = async (): Promise<boolean> => {
    if (saving) return false;
    const problem = validateReminderForm(form);
    if (problem) {
      toast.error(problem);
      return false;
    }
    setSaving(true);
    try {
      if (editingId !== null) {
        await updateReminderConfig(editingId, reminderRequest(form));
        toast.success("Reminder updated");
      } else {
        await createReminderConfig(reminderRequest(form));
        toast.success("Reminder created");
      }
      close();
      void reload();
      return true;
    } catch (failure) {
      reportFailure("Failed to save reminder:", failure);
      return false;
    } finally {
      setSaving(false);
    }
  };

  // Leaving the page with typed work asks first.
  useEffect(
    () =>
      registerLeaveGuard({
        hold: (proceed) => {
          if (!latest.current.dirty) return false;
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
    editingId,
    form,
    saving,
    ...targetUsers,
    openNew: () => show(NEW_REMINDER_FORM, null),
    openEdit: (rule: ReminderConfig) => show(formOfRule(rule), rule.id),
    save,
    /** Cancel, Escape or a click outside: closes at once, or asks first when something was typed. */
    dismiss: () => {
      if (latest.current.dirty) setAsking(true);
      else close();
    },
    setField: <K extends keyof ReminderForm>(key: K, value: ReminderForm[K]) => setForm((f) => ({ ...f, [key]: value })),
    setTable: (tableId: string) => setForm((f) => withTable(f, tableId)),
    setTargetType: (targetType: string) => setForm((f) => withTargetType(f, targetType)),
    toggle: (key: ListKey, value: string) => setForm((f) => ({ ...f, [key]: toggled(f[key], value) })),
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
