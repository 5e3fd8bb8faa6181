"use client";

// The "Silent auto-updates" switch: `silent_update` in the native side's
// configuration, read through the query cache and saved with the other
// settings unchanged.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useState } from "react";
import { toast } from "sonner";
import { formatError, logger, saveAppConfig } from "@/lib/api";
import { forLog } from "@/lib/logText";
import { appConfigQuery } from "@/lib/queries";

export interface SilentUpdateSetting {
  enabled: boolean;
  saving: boolean;
  setEnabled(enabled: boolean): Promise<void>;
}

export function useSilentUpdateSetting(): SilentUpdateSetting {
  const client = useQueryClient();
  const enabled = useQuery(appConfigQuery()).data?.silent_update === true;
  const [saving, setSaving] = useState(false);

  const setEnabled = useCallback(
    async (next: boolean) => {
      setSaving(true);
      try {
        // Read again so that settings saved elsewhere meanwhile are kept.
        const config = await client.fetchQuery({ ...appConfigQuery(), staleTime: 0 });
        await saveAppConfig(config.server_url, config.db_path, config.attachments_path, config.logs_dir, next);
        client.setQueryData(appConfigQuery().queryKey, { ...config, silent_update: next });
        if (next) {
          toast.success("Silent auto-updates enabled", {
            description:
              "Announced updates now install with no clicks and restart the app. Applies fully after the next start.",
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
    },
    [client],
  );

  return { enabled, saving, setEnabled };
}
