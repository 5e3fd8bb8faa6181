"use client";

import { Loader2Icon, SaveIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/components/ui/card";
import { Input } from "@/components/ui/input";
import { ReadFailure } from "@/components/ui/ReadFailure";
import { DATE_FORMAT_OPTIONS, DEFAULT_DATE_FORMAT } from "@/lib/dateFormatUtils";
import { SALES_CASH_DAYS_ERROR, isDateFormat } from "./generalSettingsRules";
import { SettingsField } from "./SettingsField";
import type { GeneralSettingsState } from "./useGeneralSettings";

/** The most days a sales-cash date may lie before its deposit date. */
export function SalesCashCard({ state }: { state: GeneralSettingsState }) {
  return (
    <Card>
      <CardHeader>
        <CardTitle>Sales Cash Date Validation</CardTitle>
        <CardDescription>
          Configure the maximum allowed days between a sales cash date and the corresponding deposit date.
        </CardDescription>
      </CardHeader>
      <CardContent className="flex flex-col gap-4">
        {state.status !== "ready" ? <GeneralNotRead state={state} /> : <SalesCashForm state={state} />}
      </CardContent>
    </Card>
  );
}

/** In place of a card's form until the settings are read: why they could not be, or that they are being read. */
function GeneralNotRead({ state }: { state: GeneralSettingsState }) {
  if (state.failure !== null) return <ReadFailure what="The settings" failure={state.failure} onRetry={state.retry} />;
  return (
    <p className="flex items-center gap-2 text-sm text-muted-foreground">
      <Loader2Icon className="size-4 animate-spin" aria-hidden /> Loading settings…
    </p>
  );
}

function SalesCashForm({ state }: { state: GeneralSettingsState }) {
  return (
    <form
      noValidate
      className="flex flex-col gap-4"
      onSubmit={(event) => {
        event.preventDefault();
        void state.save();
      }}
    >
      <SettingsField
        label="Maximum Days Difference"
        error={state.daysInvalid ? SALES_CASH_DAYS_ERROR : null}
        help="Users cannot enter a sales cash date that is more than this many days before the deposit date. Default value is 5 days."
      >
        {({ id, describedBy, invalid }) => (
          <Input
            id={id}
            type="number"
            min={1}
            max={365}
            placeholder="5"
            className="max-w-40"
            aria-invalid={invalid}
            aria-describedby={describedBy}
            value={state.days}
            onChange={(event) => state.setDays(event.target.value)}
          />
        )}
      </SettingsField>
      <div>
        <Button type="submit" disabled={!state.canSave}>
          {state.saving ? <Loader2Icon className="animate-spin" aria-hidden /> : <SaveIcon aria-hidden />}
          {state.saving ? "Saving..." : "Save Settings"}
        </Button>
      </div>
    </form>
  );
}

/** The date format of document naming formats; kept on the page until "Save Settings". */
export function DateFormatCard({ state }: { state: GeneralSettingsState }) {
  return (
    <Card>
      <CardHeader>
        <CardTitle>Global Date Format</CardTitle>
        <CardDescription>Configure the default date format used across naming formats and date previews.</CardDescription>
      </CardHeader>
      <CardContent>
        {state.status !== "ready" ? (
          <GeneralNotRead state={state} />
        ) : (
          <SettingsField
            label="Date Format"
            help={`This format is used for date fields in naming formats. Default is ${DEFAULT_DATE_FORMAT}.`}
          >
            {({ id, describedBy }) => (
              <select
                id={id}
                aria-describedby={describedBy}
                className="h-9 max-w-60 rounded-md border border-input bg-transparent px-3 text-sm"
                value={state.dateFormat ?? ""}
                onChange={(event) => {
                  if (isDateFormat(event.target.value)) state.chooseDateFormat(event.target.value);
                }}
              >
                <option value="" disabled>
                  Select date format
                </option>
                {DATE_FORMAT_OPTIONS.map((option) => (
                  <option key={option.value} value={option.value}>
                    {option.label}
                  </option>
                ))}
              </select>
            )}
          </SettingsField>
        )}
      </CardContent>
    </Card>
  );
}
