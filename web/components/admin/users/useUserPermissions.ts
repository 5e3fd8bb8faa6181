"use client";

// Permission changes of the selected user: one at a time, each saving the
// user's complete list (the server takes it whole) built from the server's
// copy read right before the save, with only the clicked column or right set
// as the click showed it. A list built from the copy the page last drew
// would put back what another window changed since.

import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useRef, useState } from "react";
import { toast } from "sonner";
import { formatError, saveUserPermissions } from "@/lib/api";
import type { RecordsTableId } from "@/lib/domainConstants";
import { usersQuery } from "@/lib/queries";
import type { User } from "@/lib/types";
import {
  canDeleteIn,
  permissionsWithColumn,
  permissionsWithDelete,
  visibleColumns,
  type SavedPermission,
} from "./permissionRules";

export function useUserPermissions(user: User | null, reread: () => Promise<void>) {
  const client = useQueryClient();
  const [saving, setSaving] = useState(false);
  // Guards a second click in the same frame, before the saving state is drawn.
  const busy = useRef(false);

  const save = useCallback(
    async (userId: string, permissionsOf: (stored: User) => SavedPermission[], done: string) => {
      if (busy.current) return;
      busy.current = true;
      setSaving(true);
      try {
        const stored = (await client.fetchQuery({ ...usersQuery(), staleTime: 0 })).find((entry) => entry.id === userId);
        if (!stored) throw new Error("This user is no longer on the server: it was removed meanwhile.");
        await saveUserPermissions(userId, permissionsOf(stored));
        await reread();
        toast.success(done);
      } catch (failure) {
        toast.error(formatError(failure));
      } finally {
        busy.current = false;
        setSaving(false);
      }
    },
    [client, reread],
  );

  const toggleColumn = useCallback(
    (tableId: RecordsTableId, columnId: string) => {
      if (!user || busy.current) return;
      const show = !visibleColumns(user, tableId).includes(columnId);
      void save(user.id, (stored) => permissionsWithColumn(stored, tableId, columnId, show), "Permissions updated");
    },
    [user, save],
  );

  const toggleDelete = useCallback(
    (tableId: RecordsTableId) => {
      if (!user || busy.current) return;
      const granting = !canDeleteIn(user, tableId);
      void save(
        user.id,
        (stored) => permissionsWithDelete(stored, tableId, granting),
        granting ? "Delete permission granted" : "Delete permission revoked",
      );
    },
    [user, save],
  );

  return { saving, toggleColumn, toggleDelete };
}
