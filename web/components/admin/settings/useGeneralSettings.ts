"use client";

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useLayoutEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { formatError, logger, saveAppSetting } from "@/lib/api";
import type { DateFormat } from "@/lib/dateFormatUtils";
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
 * The sales-cash days and the date format: read through the query cache on
 * opening, shown as read until chosen or typed here, saved by "Save
 * Settings" when changed.
 */
export function useGeneralSettings() {
  const client = useQueryClient();
  const daysRead = useQuery(appSettingQuery(SETTING_KEYS.days));
  const formatRead = useQuery(appSettingQuery(SETTING_KEYS.dateFormat));
  const loading = [daysRead, formatRead].some((read) => read.isPending && !read.isError);
  /** The values as last read or saved, to tell whether anything chosen or typed is unsaved. */
  const held = loadedGeneralSettings(daysRead.data, formatRead.data);
  /** What was chosen or typed here since. */
  const [typed, setTyped] = useState<Partial<GeneralValues>>({});
  const values: GeneralValues = { ...held, ...typed };
  const [saving, setSaving] = useState(false);
  const latest = useRef({ values, held });
  useLayoutEffect(() => {
    latest.current = { values, held };
  });

  const chooseDateFormat = (format: DateFormat) => {
    setTyped((current) => ({ ...current, dateFormat: format }));
    toast.success(`Date format updated to ${format}`);
  };

  /** Saves `value` as the setting of `field`, and puts it into the cached read. */
  const write = async (field: keyof GeneralValues, value: string) => {
    const key = SETTING_KEYS[field];
    await saveAppSetting(key, value);
    client.setQueryData(appSettingQuery(key).queryKey, { key, value });
  };

  /**
   * Saves the settings changed since they were read or saved, so a value left
   * alone here never replaces one saved meanwhile from another window;
   * answers whether they were saved.
   */
  const save = async (): Promise<boolean> => {
    if (saving) return false;
    const { values: current, held: before } = latest.current;
    const days = salesCashDaysToSave(current.days);
    if (days === null) {
      toast.error(SALES_CASH_DAYS_ERROR);
      return false;
    }
    setSaving(true);
    try {
      await Promise.all([
        days !== before.days ? write("days", days) : null,
        current.dateFormat !== before.dateFormat ? write("dateFormat", current.dateFormat) : null,
      ]);
      const saved = { days, dateFormat: current.dateFormat };
      latest.current = { values: saved, held: saved };
      setTyped({});
      toast.success("Settings saved successfully");
      return true;
    } catch (failure) {
      logger.error("Failed to save settings:", failure);
      toast.error(formatError(failure));
      return false;
    } finally {
      setSaving(false);
    }
  };

  return {
    loading,
    days: values.days,
    dateFormat: values.dateFormat,
    daysInvalid: salesCashDaysToSave(values.days) === null,
    saving,
    setDays: (days: string) => setTyped((current) => ({ ...current, days })),
    chooseDateFormat,
    save,
    hasUnsavedChanges: () => {
      const now = latest.current;
      return now.values.days !== now.held.days || now.values.dateFormat !== now.held.dateFormat;
    },
    discard: () => {
      latest.current = { values: latest.current.held, held: latest.current.held };
      setTyped({});
    },
  };
}

export type GeneralSettingsState = ReturnType<typeof useGeneralSettings>;
