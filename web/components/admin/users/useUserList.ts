"use client";

// The users page's list: loading it, the selected user, creating, changing
// and deleting users. Permission changes live in `useUserPermissions`.

import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { createUser, deleteUser, formatError, getUsers, logger, updateUser } from "@/lib/api";
import { requestLeave } from "@/lib/leaveGuard";
import { confirm } from "@/lib/native";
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

export function useUserList() {
  const [users, setUsers] = useState<User[]>([]);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [formOpen, setFormOpen] = useState(false);
  const [form, setForm] = useState<NewUserForm>(EMPTY_FORM);
  const [creating, setCreating] = useState(false);
  const mounted = useRef(true);
  const usersRef = useRef(users);
  useLayoutEffect(() => {
    usersRef.current = users;
  });
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  /** Reads the list; a failure keeps its text for the error card. Loading ends either way. */
  const fetchUsers = useCallback(
    () =>
      getUsers()
        .then(
          (list) => {
            if (!mounted.current) return;
            setUsers(list);
            setSelectedId((current) => current ?? list[0]?.id ?? null);
          },
          (failure: unknown) => {
            if (mounted.current) setLoadError(formatError(failure));
          },
        )
        .finally(() => {
          if (mounted.current) setLoading(false);
        }),
    [],
  );

  /** The list with the loading view; a failure replaces the page by the error card. */
  const load = useCallback(() => {
    setLoading(true);
    setLoadError(null);
    return fetchUsers();
  }, [fetchUsers]);

  /** The list again without the loading view (after a permission or account change). */
  const reread = useCallback(async () => {
    const list = await getUsers();
    if (mounted.current) setUsers(list);
  }, []);

  useEffect(() => {
    void fetchUsers();
  }, [fetchUsers]);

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
      if (mounted.current) setCreating(false);
    }
  }, [creating, form, reread]);

  const remove = useCallback(async (user: User) => {
    try {
      if (!(await confirm("Are you sure you want to delete this user?", { title: "Delete User", kind: "warning" }))) return;
      await deleteUser(user.id);
      const rest = usersRef.current.filter((entry) => entry.id !== user.id);
      setUsers(rest);
      setSelectedId((selected) => (selected === user.id ? (rest[0]?.id ?? null) : selected));
      toast.success("User deleted");
    } catch (failure) {
      toast.error(formatError(failure));
    }
  }, []);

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
      if (mounted.current) setUsers((list) => list.map((entry) => (entry.id === updated.id ? updated : entry)));
      toast.success(done);
      reread().catch((failure: unknown) => logger.warn("[Users] Could not read the users after an account change:", failure));
      return true;
    },
    [reread],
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
