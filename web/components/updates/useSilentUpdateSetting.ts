"use client";

// The "Silent auto-updates" switch: `silent_update` in the native side's
// configuration, read on mount and saved with the other settings unchanged.

import { useCallback, useEffect, useState } from "react";
import { toast } from "sonner";
import { formatError, getAppConfig, logger, saveAppConfig } from "@/lib/api";
import { forLog } from "@/lib/logText";

export interface SilentUpdateSetting {
  enabled: boolean;
  saving: boolean;
  setEnabled(enabled: boolean): Promise<void>;
}

export function useSilentUpdateSetting(): SilentUpdateSetting {
  const [enabled, setEnabledState] = useState(false);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    let mounted = true;
    getAppConfig().then(
      (config) => {
        if (mounted) setEnabledState(config.silent_update === true);
      },
      (failure: unknown) => logger.error("[Updater] Failed to load silent-update config:", forLog(failure)),
    );
    return () => {
      mounted = false;
    };
  }, []);

  const setEnabled = useCallback(async (next: boolean) => {
    setSaving(true);
    try {
      // Read again so that settings saved elsewhere meanwhile are kept.
      const config = await getAppConfig();
      await saveAppConfig(config.server_url, config.db_path, config.attachments_path, config.logs_dir, next);
      setEnabledState(next);
      if (next) {
        toast.success("Silent auto-updates enabled", {
          description: "Announced updates now install with no clicks and restart the app. Applies fully after the next start.",
        });
      } else {
        toast.success("Silent auto-updates disabled", {
          description: "Updates will again require a manual Update → Install click.",
        });
      }
    } catch (failure) {
      logger.error("[Updater] Failed to save silent-update config:", forLog(failure));
      toast.error(formatError(failure));
    } finally {
      setSaving(false);
    }
  }, []);

  return { enabled, saving, setEnabled };
}
