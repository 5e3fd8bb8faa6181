"use client";

import type { BackupStatus } from "@/lib/types";
import { useEffect, useRef, useState } from "react";
import { clearBackupLogs, getBackupLogs, getBackupStatus, logger } from "@/lib/api";
import { BACKUP_LOG, BACKUP_PROGRESS, WS_RECONNECTED, onWindowEvent } from "@/lib/events";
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
 * The live status and log of the backup: read on opening, then following
 * `BACKUP_PROGRESS` and `BACKUP_LOG` while the page is open. Events pushed
 * while the connection was down are lost, so both are read again after a
 * reconnection. `onTestOk` runs each time a connection test has succeeded.
 */
export function useBackupLive(onTestOk: () => void) {
  const [status, setStatus] = useState<BackupStatus>(START_STATUS);
  const [log, setLog] = useState<BackupLogState>(EMPTY_LOG);
  const [clearing, setClearing] = useState(false);
  const latestOnTestOk = useRef(onTestOk);
  useEffect(() => {
    latestOnTestOk.current = onTestOk;
  });

  useEffect(() => {
    let live = true;
    const read = () =>
      Promise.all([getBackupStatus(), getBackupLogs(BACKUP_LOG_LIMIT)]).then(
        ([status, entries]) => {
          if (!live) return;
          setStatus((current) => mergeStatus(current, status));
          setLog((current) => mergeLogRead(current, entries));
        },
        (failure: unknown) => logger.error("Failed to load backup status:", failure),
      );
    void read();
    const stopProgress = onWindowEvent(BACKUP_PROGRESS, (change) => setStatus((current) => mergeStatus(current, change)));
    const stopLog = onWindowEvent(BACKUP_LOG, (entry) => setLog((current) => appendLogEntry(current, entry)));
    const stopReconnected = onWindowEvent(WS_RECONNECTED, () => void read());
    return () => {
      live = false;
      stopProgress();
      stopLog();
      stopReconnected();
    };
  }, []);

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
      setLog(EMPTY_LOG);
    } catch (failure) {
      logger.error("Failed to clear the backup log:", failure);
    } finally {
      setClearing(false);
    }
  };

  return { status, log: log.entries, clear, clearing };
}
