// What the users page shows and saves of a user's table permissions. A user
// without a permission for a table sees every column of it, so the page shows
// such a table fully ticked, and the first change saves the whole list less
// what was unticked, never a list of the one column clicked.

import { TABLE_DEFINITIONS, type RecordsTableId } from "@/lib/domainConstants";
import type { User, UserPermission } from "@/lib/types";
import { parseStringList } from "@/lib/uiUtils";

export type SavedPermission = UserPermission & {
  allowedColumns: string[];
  canDelete: boolean;
};

export const TABLE_IDS = Object.keys(TABLE_DEFINITIONS) as RecordsTableId[];

const columnIdsOf = (tableId: RecordsTableId) => TABLE_DEFINITIONS[tableId].columns.map((column) => column.id);

function permissionOf(user: User, tableId: string): UserPermission | undefined {
  return (user.permissions ?? []).find((permission) => permission.tableId === tableId);
}

/** The columns shown ticked for a table: the stored list, or every column without a permission. */
export function visibleColumns(user: User, tableId: RecordsTableId): string[] {
  const permission = permissionOf(user, tableId);
  return permission ? parseStringList(permission.allowedColumns) : columnIdsOf(tableId);
}

export function canDeleteIn(user: User, tableId: string): boolean {
  return permissionOf(user, tableId)?.canDelete === true;
}

/** The user's complete list with this table's permission replaced (or added last). */
function withTable(user: User, next: SavedPermission): SavedPermission[] {
  const others = (user.permissions ?? [])
    .filter((permission) => permission.tableId !== next.tableId)
    .map((permission) => ({
      tableId: permission.tableId,
      allowedColumns: parseStringList(permission.allowedColumns),
      canDelete: permission.canDelete === true,
    }));
  return [...others, next];
}

/** The complete list to save after a click on a column: a shown column is taken out, a hidden one appended. */
export function permissionsAfterColumnToggle(user: User, tableId: RecordsTableId, columnId: string): SavedPermission[] {
  const shown = visibleColumns(user, tableId);
  const allowedColumns = shown.includes(columnId) ? shown.filter((id) => id !== columnId) : [...shown, columnId];
  return withTable(user, { tableId, allowedColumns, canDelete: canDeleteIn(user, tableId) });
}

/** The complete list to save after "Can Delete" is pressed: the right turned over, the columns kept. */
export function permissionsAfterDeleteToggle(user: User, tableId: RecordsTableId): SavedPermission[] {
  return withTable(user, { tableId, allowedColumns: visibleColumns(user, tableId), canDelete: !canDeleteIn(user, tableId) });
}

/** "ADMIN • Active", as the list and the permissions card describe a user. */
export function describeUser(user: User): string {
  return `${user.role} • ${user.isActive === false ? "Inactive" : "Active"}`;
}

/** A PIN as typed: digits only, at most four. */
export const pinAsTyped = (text: string) => text.replace(/\D/g, "").slice(0, 4);
