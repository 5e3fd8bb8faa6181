// What the users page shows and saves of a user's table permissions. A user
// without a permission for a table sees every column of it, so the page shows
// such a table fully ticked, and the first change saves the whole list less
// what was unticked, never a list of the one column clicked. The server takes
// the user's whole list at each save, so it is built from its own copy.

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

/**
 * The complete list to save when a column is to be shown (`shown`) or
 * hidden: a hidden column is taken out, a shown one appended; every other
 * column, table and right as `user` holds them. `user` is the server's copy
 * read right before the save, so a change another window made meanwhile is
 * kept; the click sets what it showed, so it never turns back a change the
 * page had not shown yet.
 */
export function permissionsWithColumn(
  user: User,
  tableId: RecordsTableId,
  columnId: string,
  shown: boolean,
): SavedPermission[] {
  const now = visibleColumns(user, tableId);
  let allowedColumns = now;
  if (shown && !now.includes(columnId)) allowedColumns = [...now, columnId];
  if (!shown) allowedColumns = now.filter((id) => id !== columnId);
  return withTable(user, { tableId, allowedColumns, canDelete: canDeleteIn(user, tableId) });
}

/** The complete list to save when the delete right of a table is to be `canDelete`, the columns kept (see above). */
export function permissionsWithDelete(user: User, tableId: RecordsTableId, canDelete: boolean): SavedPermission[] {
  return withTable(user, { tableId, allowedColumns: visibleColumns(user, tableId), canDelete });
}

/** "ADMIN • Active", as the list and the permissions card describe a user. */
export function describeUser(user: User): string {
  return `${user.role} • ${user.isActive === false ? "Inactive" : "Active"}`;
}

/** A PIN as typed: digits only, at most four. */
export const pinAsTyped = (text: string) => text.replace(/\D/g, "").slice(0, 4);
