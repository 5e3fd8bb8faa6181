"use client";

// Permission changes of the selected user: one at a time, each saving the
// user's complete list built from the list last read from the server.

import { useCallback, useRef, useState } from "react";
import { toast } from "sonner";
import { formatError, saveUserPermissions } from "@/lib/api";
import type { RecordsTableId } from "@/lib/domainConstants";
import type { User } from "@/lib/types";
import {
  canDeleteIn,
  permissionsAfterColumnToggle,
  permissionsAfterDeleteToggle,
  type SavedPermission,
} from "./permissionRules";

export function useUserPermissions(user: User | null, reread: () => Promise<void>) {
  const [saving, setSaving] = useState(false);
  // Guards a second click in the same frame, before the saving state is drawn.
  const busy = useRef(false);

  const save = useCallback(
    async (permissions: SavedPermission[], done: string) => {
      if (!user || busy.current) return;
      busy.current = true;
      setSaving(true);
      try {
        await saveUserPermissions(user.id, permissions);
        await reread();
        toast.success(done);
      } catch (failure) {
        toast.error(formatError(failure));
      } finally {
        busy.current = false;
        setSaving(false);
      }
    },
    [user, reread],
  );

  const toggleColumn = useCallback(
    (tableId: RecordsTableId, columnId: string) => {
      if (!user || busy.current) return;
      void save(permissionsAfterColumnToggle(user, tableId, columnId), "Permissions updated");
    },
    [user, save],
  );

  const toggleDelete = useCallback(
    (tableId: RecordsTableId) => {
      if (!user || busy.current) return;
      const granting = !canDeleteIn(user, tableId);
      void save(
        permissionsAfterDeleteToggle(user, tableId),
        granting ? "Delete permission granted" : "Delete permission revoked",
      );
    },
    [user, save],
  );

  return { saving, toggleColumn, toggleDelete };
}
