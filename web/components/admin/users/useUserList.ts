"use client";

// The users page's list: read through the query cache, the selected user,
// creating, changing and deleting users (each shown in the cached list). Permission changes live in `useUserPermissions`.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useState } from "react";
import { toast } from "sonner";
import { createUser, deleteUser, formatError, logger, updateUser } from "@/lib/api";
import { requestLeave } from "@/lib/leaveGuard";
import { confirm } from "@/lib/native";
import { usersQuery } from "@/lib/queries";
import type { User, UserRole } from "@/lib/types";

export interface NewUserForm {
  name: string;
  pin: string;
  role: UserRole;
}

const EMPTY_FORM: NewUserForm = { name: "", pin: "", role: "USER" };

/** What is typed for the selected user alone (a new PIN): choosing another user leaves it. */
export const SELECTED_USER_SCOPE = Symbol("selected user");

/** A change of one user's account: role, active state or PIN. */
export type AccountChange = { role: UserRole } | { isActive: boolean } | { pin: string };

const NO_USERS: User[] = [];

export function useUserList() {
  const client = useQueryClient();
  const query = useQuery(usersQuery());
  const users = query.data ?? NO_USERS;
  // The user chosen; until one is, the first of the list.
  const [chosenId, setSelectedId] = useState<string | null>(null);
  const selectedId = chosenId ?? users[0]?.id ?? null;
  const [formOpen, setFormOpen] = useState(false);
  const [form, setForm] = useState<NewUserForm>(EMPTY_FORM);
  const [creating, setCreating] = useState(false);
  // The loading view until a list is read; a failure before then replaces the page by the error card.
  const loading = query.isPending || (query.data === undefined && query.isFetching);
  const loadError = !loading && query.data === undefined && query.isError ? formatError(query.error) : null;
  const setUsers = useCallback(
    (change: (list: User[]) => User[]) => client.setQueryData(usersQuery().queryKey, (list) => change(list ?? [])),
    [client],
  );

  /** The list again with the loading view (Retry of the error card). */
  const { refetch } = query;
  const load = useCallback(() => refetch(), [refetch]);

  /** The list again without the loading view (after a permission or account change); a failure is passed on. */
  const reread = useCallback(async () => {
    await client.fetchQuery({ ...usersQuery(), staleTime: 0 });
  }, [client]);

  const create = useCallback(async () => {
    if (creating) return;
    if (form.name === "" || form.pin.length !== 4) {
      toast.error("Please fill in all fields with a 4-digit PIN");
      return;
    }
    setCreating(true);
    try {
      const created = await createUser({ name: form.name, pin: form.pin, role: form.role, isActive: true });
      // The list is read again behind the page (a loading view would drop a PIN typed for the chosen user).
      await reread().catch((failure: unknown) => {
        logger.warn("[Users] Could not read the users after creating one:", failure);
        setUsers((list) => (list.some((user) => user.id === created.id) ? list : [...list, created]));
      });
      // A new PIN typed for the user chosen so far is not dropped without a question.
      requestLeave(() => setSelectedId(created.id), SELECTED_USER_SCOPE);
      setFormOpen(false);
      setForm(EMPTY_FORM);
      toast.success("User created successfully");
    } catch (failure) {
      toast.error(formatError(failure));
    } finally {
      setCreating(false);
    }
  }, [creating, form, reread, setUsers]);

  const remove = useCallback(
    async (user: User) => {
      try {
        if (!(await confirm("Are you sure you want to delete this user?", { title: "Delete User", kind: "warning" }))) return;
        await deleteUser(user.id);
        const rest = (client.getQueryData(usersQuery().queryKey) ?? []).filter((entry) => entry.id !== user.id);
        setUsers(() => rest);
        setSelectedId((selected) => (selected === user.id ? (rest[0]?.id ?? null) : selected));
        toast.success("User deleted");
      } catch (failure) {
        toast.error(formatError(failure));
      }
    },
    [client, setUsers],
  );

  /**
   * Changes the role, active state or PIN; the server's refusal (the last
   * administrator) is shown as it came. A change made is shown from the
   * server's answer; the list read after it may be refused (an administrator
   * who made themselves a plain user), which does not undo the change.
   */
  const changeAccount = useCallback(
    async (user: User, change: AccountChange, done: string): Promise<boolean> => {
      let updated: User;
      try {
        updated = await updateUser(user.id, change);
      } catch (failure) {
        toast.error(formatError(failure));
        return false;
      }
      setUsers((list) => list.map((entry) => (entry.id === updated.id ? updated : entry)));
      toast.success(done);
      reread().catch((failure: unknown) => logger.warn("[Users] Could not read the users after an account change:", failure));
      return true;
    },
    [reread, setUsers],
  );

  const selected = users.find((user) => user.id === selectedId) ?? null;

  return {
    users,
    selected,
    selectedId,
    /** Chooses a user; typed text of the one selected is saved or given up first. */
    select: (id: string) => {
      if (id !== selectedId) requestLeave(() => setSelectedId(id), SELECTED_USER_SCOPE);
    },
    loading,
    loadError,
    load,
    reread,
    formOpen,
    toggleForm: () => setFormOpen((open) => !open),
    closeForm: () => {
      setFormOpen(false);
      setForm(EMPTY_FORM);
    },
    form,
    setForm,
    creating,
    create,
    remove,
    changeAccount,
  };
}

export type UserList = ReturnType<typeof useUserList>;
