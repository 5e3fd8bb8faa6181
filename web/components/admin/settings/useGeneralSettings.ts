"use client";

import { useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { formatError, logger, saveAppSetting } from "@/lib/api";
import type { DateFormat } from "@/lib/dateFormatUtils";
import { useQueriesRead, useServerForm } from "@/lib/forms/useServerForm";
import { appSettingQuery } from "@/lib/queries";
import { SALES_CASH_DAYS_ERROR, loadedGeneralSettings, salesCashDaysToSave } from "./generalSettingsRules";

interface GeneralValues {
  days: string;
  dateFormat: DateFormat;
}

const SETTING_KEYS: Readonly<Record<keyof GeneralValues, string>> = {
  days: "maxSalesCashDateDays",
  dateFormat: "dateFormat",
};

/**
 * The sales-cash days and the date format: read through the query cache,
 * shown as the server holds them until chosen or typed here, saved by "Save
 * Settings" when changed. Nothing is shown or saved before both were read.
 */
export function useGeneralSettings() {
  const client = useQueryClient();
  const form = useServerForm(
    useQueriesRead([appSettingQuery(SETTING_KEYS.days), appSettingQuery(SETTING_KEYS.dateFormat)], ([days, format]) =>
      loadedGeneralSettings(days, format),
    ),
  );
  const values = form.values;

  /** Saves `value` as the setting of `field`, and puts it into the cached read (the form reads it again after the save). */
  const write = async (field: keyof GeneralValues, value: string) => {
    const key = SETTING_KEYS[field];
    await saveAppSetting(key, value);
    client.setQueryData(appSettingQuery(key).queryKey, { key, value });
  };

  /**
   * Saves the settings changed here, each alone, so a value left alone here
   * never replaces one saved meanwhile from another window; answers whether
   * they were saved.
   */
  const save = async (): Promise<boolean> => {
    if (!form.canSave || values === null) return false;
    if (salesCashDaysToSave(values.days) === null) {
      toast.error(SALES_CASH_DAYS_ERROR);
      return false;
    }
    try {
      const saved = await form.save(async ({ values: sent, changed }) => {
        const days = salesCashDaysToSave(sent.days) ?? sent.days;
        await Promise.all(changed.map((field) => write(field, field === "days" ? days : sent[field])));
        return { ...sent, days };
      });
      if (saved) toast.success("Settings saved successfully");
      return saved;
    } catch (failure) {
      logger.error("Failed to save settings:", failure);
      toast.error(formatError(failure));
      return false;
    }
  };

  return {
    status: form.status,
    failure: form.failure,
    retry: form.retry,
    days: values?.days ?? "",
    dateFormat: values?.dateFormat ?? null,
    daysInvalid: values !== null && salesCashDaysToSave(values.days) === null,
    saving: form.saving,
    canSave: form.canSave,
    setDays: (days: string) => form.set("days", days),
    chooseDateFormat: (format: DateFormat) => {
      form.set("dateFormat", format);
      toast.success(`Date format updated to ${format}`);
    },
    save,
    hasUnsavedChanges: form.hasUnsavedChanges,
    discard: form.discard,
  };
}

export type GeneralSettingsState = ReturnType<typeof useGeneralSettings>;
