"use client";

// Users and their per-table permissions: who may sign in, with which role,
// which columns of each records table they see and whether they may delete.

import type { CSSProperties } from "react";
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
    // Side by side they fill the window's height; in a narrow window (the program opens at 800 by 600 beside the
    // sidebar) they stand one above the other and the page scrolls.
    <div
      className="flex flex-col gap-4 lg:h-(--cards-height) lg:flex-row"
      style={{ "--cards-height": CARDS_HEIGHT } as CSSProperties}
    >
      <UsersListCard list={list} loading={list.loading} />
      <UserPermissionsCard list={list} loading={list.loading} />
    </div>
  );
}
