"use client";

// Users and their per-table permissions: who may sign in, with which role,
// which columns of each records table they see and whether they may delete.

import { ErrorDisplay } from "@/components/shell/ErrorDisplay";
import { UserPermissionsCard } from "./UserPermissionsCard";
import { UsersListCard } from "./UsersListCard";
import { useUserList } from "./useUserList";

/** The cards fill the window less the frame, in the display's zoomed pixels. */
const CARDS_HEIGHT = "calc((100vh - 12rem) * var(--app-zoom-inverse, 1))";

export function UserManagementClient() {
  const list = useUserList();
  if (list.loadError !== null) {
    return (
      <ErrorDisplay
        title="Failed to load users"
        message={list.loadError}
        context="Command: get_users"
        onRetry={() => void list.load()}
      />
    );
  }
  return (
    <div className="flex flex-col gap-4 md:flex-row" style={{ height: CARDS_HEIGHT }}>
      <UsersListCard list={list} loading={list.loading} />
      <UserPermissionsCard list={list} loading={list.loading} />
    </div>
  );
}
