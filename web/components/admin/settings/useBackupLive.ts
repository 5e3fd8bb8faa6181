"use client";

import { queryOptions, useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { clearBackupLogs, getBackupLogs, getBackupStatus, logger } from "@/lib/api";
import { BACKUP_LOG, BACKUP_PROGRESS, onWindowEvent } from "@/lib/events";
import { serverKey } from "@/lib/queries";
import type { BackupStatus } from "@/lib/types";
import {
  BACKUP_LOG_LIMIT,
  EMPTY_LOG,
  START_STATUS,
  appendLogEntry,
  mergeLogRead,
  mergeStatus,
  testJustSucceeded,
  type BackupLogState,
} from "./backupStatusRules";

/**
 * The backup's status, kept only while the page shows it: a read merged over
 * what the pushes brought meanwhile.
 */
const backupStatusQuery = () =>
  queryOptions({
    queryKey: serverKey("get_backup_status"),
    queryFn: async ({ client, queryKey }): Promise<BackupStatus> => {
      const read = await getBackupStatus();
      return mergeStatus(client.getQueryData<BackupStatus>(queryKey) ?? START_STATUS, read);
    },
    gcTime: 0,
  });

/** The backup's log, kept only while the page shows it: a read merged with the entries pushed meanwhile. */
const backupLogQuery = () =>
  queryOptions({
    queryKey: serverKey("get_backup_logs", { limit: BACKUP_LOG_LIMIT }),
    queryFn: async ({ client, queryKey }): Promise<BackupLogState> => {
      const read = await getBackupLogs(BACKUP_LOG_LIMIT);
      return mergeLogRead(client.getQueryData<BackupLogState>(queryKey) ?? EMPTY_LOG, read);
    },
    gcTime: 0,
  });

/**
 * The live status and log of the backup: read through the query cache on
 * opening, then following `BACKUP_PROGRESS` and `BACKUP_LOG` while the page
 * is open. Events pushed while the connection was down are lost; the cache
 * reads both again after a reconnection. `onTestOk` runs each time a
 * connection test has succeeded.
 */
export function useBackupLive(onTestOk: () => void) {
  const client = useQueryClient();
  const status = useQuery(backupStatusQuery()).data ?? START_STATUS;
  const log = useQuery(backupLogQuery()).data ?? EMPTY_LOG;
  const [clearing, setClearing] = useState(false);
  const latestOnTestOk = useRef(onTestOk);
  useEffect(() => {
    latestOnTestOk.current = onTestOk;
  });

  useEffect(() => {
    const statusKey = backupStatusQuery().queryKey;
    const logKey = backupLogQuery().queryKey;
    const stopProgress = onWindowEvent(BACKUP_PROGRESS, (change) =>
      client.setQueryData(statusKey, (current) => mergeStatus(current ?? START_STATUS, change)),
    );
    const stopLog = onWindowEvent(BACKUP_LOG, (entry) =>
      client.setQueryData(logKey, (current) => appendLogEntry(current ?? EMPTY_LOG, entry)),
    );
    return () => {
      stopProgress();
      stopLog();
    };
  }, [client]);

  // The pinned key is read again each time a test has just succeeded.
  const previousStatus = useRef<BackupStatus>(START_STATUS);
  useEffect(() => {
    const previous = previousStatus.current;
    previousStatus.current = status;
    if (testJustSucceeded(previous, status)) latestOnTestOk.current();
  }, [status]);

  const clear = async () => {
    if (clearing) return;
    setClearing(true);
    try {
      await clearBackupLogs();
      client.setQueryData(backupLogQuery().queryKey, EMPTY_LOG);
    } catch (failure) {
      logger.error("Failed to clear the backup log:", failure);
    } finally {
      setClearing(false);
    }
  };

  return { status, log: log.entries, clear, clearing };
}
