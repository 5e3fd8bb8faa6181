"use client";

import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { formatError, getAppSetting, logger, saveAppSetting } from "@/lib/api";
import { DEFAULT_DATE_FORMAT, type DateFormat } from "@/lib/dateFormatUtils";
import {
  DEFAULT_SALES_CASH_DAYS,
  SALES_CASH_DAYS_ERROR,
  loadedGeneralSettings,
  salesCashDaysToSave,
} from "./generalSettingsRules";

interface GeneralValues {
  days: string;
  dateFormat: DateFormat;
}

const DEFAULTS: GeneralValues = { days: DEFAULT_SALES_CASH_DAYS, dateFormat: DEFAULT_DATE_FORMAT };

/** The sales-cash days and the date format: read on opening, saved by "Save Settings" when changed. */
export function useGeneralSettings() {
  const [loading, setLoading] = useState(true);
  const [values, setValues] = useState<GeneralValues>(DEFAULTS);
  /** The values as last read or saved, to tell whether anything chosen or typed is unsaved. */
  const [held, setHeld] = useState<GeneralValues>(DEFAULTS);
  const [saving, setSaving] = useState(false);
  const latest = useRef({ values, held });
  useLayoutEffect(() => {
    latest.current = { values, held };
  });

  useEffect(() => {
    let live = true;
    Promise.all([getAppSetting("maxSalesCashDateDays"), getAppSetting("dateFormat")])
      .then(
        ([days, format]) => {
          if (!live) return;
          const loaded = loadedGeneralSettings(days, format);
          setValues(loaded);
          setHeld(loaded);
        },
        (failure: unknown) => logger.error("Failed to load settings:", failure),
      )
      .finally(() => {
        if (live) setLoading(false);
      });
    return () => {
      live = false;
    };
  }, []);

  const chooseDateFormat = (format: DateFormat) => {
    setValues((current) => ({ ...current, dateFormat: format }));
    toast.success(`Date format updated to ${format}`);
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
        days !== before.days ? saveAppSetting("maxSalesCashDateDays", days) : null,
        current.dateFormat !== before.dateFormat ? saveAppSetting("dateFormat", current.dateFormat) : null,
      ]);
      const saved = { days, dateFormat: current.dateFormat };
      latest.current = { values: saved, held: saved };
      setValues(saved);
      setHeld(saved);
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
    setDays: (days: string) => setValues((current) => ({ ...current, days })),
    chooseDateFormat,
    save,
    hasUnsavedChanges: () => {
      const now = latest.current;
      return now.values.days !== now.held.days || now.values.dateFormat !== now.held.dateFormat;
    },
    discard: () => {
      latest.current = { values: latest.current.held, held: latest.current.held };
      setValues(latest.current.held);
    },
  };
}

export type GeneralSettingsState = ReturnType<typeof useGeneralSettings>;
