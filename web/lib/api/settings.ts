// History and undo, table settings, field memory, reminders, settings,
// backups and master data.

import { z } from "zod";
import { logger } from "../logger";
import type { AppSetting, RequiredFieldsMap } from "../types/appSetting";
import type { AuditLogEntry } from "../types/audit";
import type { BackupLogEntry, BackupSettings, BackupStatus } from "../types/backup";
import { fieldMemorySchema, type FieldMemory } from "../types/fieldMemory";
import { pageConfigSchema } from "../types/pageConfig";
import { reminderConfigSchema, reminderLogSchema, reminderTestResultSchema } from "../types/reminder";
import type { TablePreferences } from "../types/tablePreferences";
import type { WireRecord } from "../types/wire";
import { formatError, sendChecked, sendWsCommand, type Params } from "./core";
import { checkEach } from "./replies";

// History ---------------------------------------------------------------------

/** An entry whose `diff` is JSON text gets it parsed (null when it does not parse). */
export function parseAuditDiff<T extends AuditLogEntry>(entry: T): T {
  if (!entry || typeof entry.diff !== "string") return entry;
  let diff: unknown;
  try {
    diff = JSON.parse(entry.diff);
  } catch {
    diff = null;
  }
  return { ...entry, diff };
}

function parseEntries<T extends AuditLogEntry>(entries: unknown): T[] {
  return Array.isArray(entries) ? (entries as T[]).map(parseAuditDiff) : (entries as T[]);
}

export async function getAuditLogs(entityType: string, entityId: string): Promise<AuditLogEntry[]> {
  return parseEntries(await sendWsCommand<AuditLogEntry[]>("get_audit_logs", { entityType, entityId }));
}

export interface RecentActivities {
  logs: AuditLogEntry[];
  total?: number;
  [key: string]: unknown;
}

export async function getRecentActivities(query: Params): Promise<RecentActivities> {
  const reply = await sendWsCommand<RecentActivities>("get_recent_activities", query);
  return reply && typeof reply === "object" ? { ...reply, logs: parseEntries(reply.logs) } : reply;
}

export interface UndoableActions {
  undoable: AuditLogEntry[];
  redoable: AuditLogEntry[];
  [key: string]: unknown;
}

export async function getUndoableActions(query: Params): Promise<UndoableActions> {
  const reply = await sendWsCommand<UndoableActions>("get_undoable_actions", query);
  if (!reply || typeof reply !== "object") return reply;
  return { ...reply, undoable: parseEntries(reply.undoable), redoable: parseEntries(reply.redoable) };
}

// Undo and redo ---------------------------------------------------------------

export const undoLastAction = (userId?: string | null) =>
  sendWsCommand<WireRecord>("undo_last_action", { userId: userId ?? null });
export const redoLastAction = (userId?: string | null) =>
  sendWsCommand<WireRecord>("redo_last_action", { userId: userId ?? null });

export type UndoOutcome = ({ success: true } & Record<string, unknown>) | { success: false; message: string };

/** Runs an undo or redo command; a failure becomes `{success: false, message}` after its log line. */
async function undoCommand(
  command: string,
  params: Params,
  started: string,
  failed: string,
  keepReply: boolean,
): Promise<UndoOutcome> {
  logger.debug(started);
  try {
    const reply = await sendWsCommand<unknown>(command, params);
    const members = keepReply && reply && typeof reply === "object" ? (reply as Record<string, unknown>) : {};
    return { ...members, success: true };
  } catch (failure) {
    const message = formatError(failure);
    logger.error(failed, { error: message });
    return { success: false, message };
  }
}

export const undoAction = (entityType: string, entityId: string) =>
  undoCommand(
    "undo_action",
    { entityType, entityId },
    `[Audit] Undoing last action for ${entityType}:${entityId}`,
    `[Audit] Undo failed for ${entityType}:${entityId}`,
    false,
  );

export const redoAction = (entityType: string, entityId: string) =>
  undoCommand(
    "redo_action",
    { entityType, entityId },
    `[Audit] Redoing last action for ${entityType}:${entityId}`,
    `[Audit] Redo failed for ${entityType}:${entityId}`,
    false,
  );

export const undoBatch = (batchId: string) =>
  undoCommand("undo_batch", { batchId }, `[Audit] Undoing batch: ${batchId}`, `[Audit] Batch undo failed for ${batchId}`, true);

export const redoBatch = (batchId: string) =>
  undoCommand("redo_batch", { batchId }, `[Audit] Redoing batch: ${batchId}`, `[Audit] Batch redo failed for ${batchId}`, true);

// Page configuration and table preferences -------------------------------------

/** The table's configuration, or null when it has none. */
export const getPageConfig = (tableId: string) => sendChecked("get_page_config", pageConfigSchema.nullable(), { tableId });
export const savePageConfig = (tableId: string, request: Params) =>
  sendWsCommand<unknown>("save_page_config", { tableId, request });
export const getTablePreferences = (tableId: string) =>
  sendWsCommand<TablePreferences | null>("get_table_preferences", { tableId });
export const saveTablePreferences = (tableId: string, settings: unknown, columnTypes?: unknown) =>
  sendWsCommand<unknown>("save_table_preferences", { tableId, request: { settings, columnTypes } });

// Application settings -----------------------------------------------------------

export const getAppSetting = (key: string) => sendWsCommand<AppSetting | null>("get_app_setting", { key });
export const saveAppSetting = (key: string, value: string) =>
  sendWsCommand<unknown>("save_app_setting", { key, request: { value } });

const requiredFieldsKey = (mainType: string) => `requiredFields:${mainType}`;

/** The required fields of a record kind; an empty map when none are set or they cannot be read. */
export async function getRequiredFields(mainType: string): Promise<RequiredFieldsMap> {
  try {
    const setting = await getAppSetting(requiredFieldsKey(mainType));
    const value = setting && typeof setting === "object" ? setting.value : undefined;
    if (typeof value === "string" && value !== "") return JSON.parse(value) as RequiredFieldsMap;
  } catch (failure) {
    logger.error("Failed to load required fields config:", failure);
  }
  return {};
}

export const saveRequiredFields = (mainType: string, map: RequiredFieldsMap) =>
  saveAppSetting(requiredFieldsKey(mainType), JSON.stringify(map));

// Field memory -------------------------------------------------------------------

export const recordFieldMemory = (request: Params) => sendWsCommand<FieldMemory>("record_field_memory", { request });

/** The link keys travel only when given and not empty. */
export function getFieldMemory(
  tableId: string,
  columnId: string,
  linkedColumnId?: string | null,
  linkedValue?: unknown,
): Promise<FieldMemory[]> {
  const params: Params = { tableId, columnId };
  if (linkedColumnId != null && linkedColumnId !== "") params.linkedColumnId = linkedColumnId;
  if (linkedValue != null && linkedValue !== "") params.linkedValue = linkedValue;
  return sendWsCommand<FieldMemory[]>("get_field_memory", params);
}

export const getFieldMemories = () => sendChecked("get_all_field_memories", z.array(fieldMemorySchema));
export const updateFieldMemory = (id: string, value: string) =>
  sendChecked("update_field_memory", fieldMemorySchema, { id, request: { value } });
export const deleteFieldMemory = (id: string) => sendWsCommand<unknown>("delete_field_memory", { id });

// Reminders ---------------------------------------------------------------------

export const getReminderConfigs = () => sendChecked("get_reminder_configs", z.array(reminderConfigSchema));
export const getReminderConfig = (id: string) => sendChecked("get_reminder_config", reminderConfigSchema, { id });
export const createReminderConfig = (request: Params) => sendWsCommand<unknown>("create_reminder_config", { request });
export const updateReminderConfig = (id: string, request: Params) =>
  sendWsCommand<unknown>("update_reminder_config", { id, request });
export const deleteReminderConfig = (id: string) => sendWsCommand<unknown>("delete_reminder_config", { id });
/** A rule's check log; each entry is read on its own, so one that cannot be read is shown as such beside the rest. */
export const getReminderLogs = async (configId: string | number, limit?: number | null) =>
  checkEach(
    "get_reminder_logs",
    reminderLogSchema,
    await sendWsCommand<unknown>("get_reminder_logs", { config_id: configId, limit: limit ?? 50 }),
  );
export const testReminderConfig = (id: string) => sendChecked("test_reminder_config", reminderTestResultSchema, { id });

// Backups -------------------------------------------------------------------------

export const getBackupSettings = () => sendWsCommand<BackupSettings | null>("get_backup_settings");
export const saveBackupSettings = (request: Params) => sendWsCommand<unknown>("save_backup_settings", { request });
export const getBackupStatus = () => sendWsCommand<BackupStatus>("get_backup_status");
export const getBackupLogs = (limit = 200) => sendWsCommand<BackupLogEntry[]>("get_backup_logs", { limit });
export const clearBackupLogs = () => sendWsCommand<unknown>("clear_backup_logs");
/** `request` travels only when given. */
export const runBackupNow = (request?: Params | null) =>
  sendWsCommand<unknown>("run_backup_now", request === undefined ? {} : { request });
export const testBackupConnection = (request?: Params | null) =>
  sendWsCommand<unknown>("test_backup_connection", request === undefined ? {} : { request });

// Master data -----------------------------------------------------------------------

export const getMasterData = () => sendWsCommand<WireRecord[]>("get_master_data");
export const createMasterData = (request: Params) => sendWsCommand<WireRecord>("create_master_data", { request });
export const updateMasterData = (id: string, request: Params) =>
  sendWsCommand<WireRecord>("update_master_data", { id, request });
export const deleteMasterData = (id: string) => sendWsCommand<unknown>("delete_master_data", { id });
