"use client";

import { Loader2Icon } from "lucide-react";
import { useRef, useState } from "react";
import { UnsavedChangesDialog } from "@/components/records/form/UnsavedChangesDialog";
import { useLeaveQuestion } from "@/components/records/form/useLeaveQuestion";
import { ApplicationUpdatesCard } from "@/components/updates";
import { BackupCard } from "./BackupCard";
import { DateFormatCard, SalesCashCard } from "./GeneralSettingsCards";
import { TallySettingsCard } from "./TallySettingsCard";
import { useGeneralSettings } from "./useGeneralSettings";
import { ViewDensityCard } from "./ViewDensityCard";

/** The administrator's settings: one card per area. */
export function SettingsPage() {
  const general = useGeneralSettings();
  // The page waits for the general settings' first answer (read or failed) only: a read
  // again later (Retry) never takes the cards away, and with them what is typed in them.
  const [answered, setAnswered] = useState(false);
  if (!answered && general.status !== "loading") setAnswered(true);
  const page = useRef<HTMLDivElement>(null);
  // Typed days or a chosen date format not saved yet: leaving asks first.
  const question = useLeaveQuestion({
    losesWork: general.hasUnsavedChanges,
    row: page,
    save: general.save,
    discard: general.discard,
  });
  return (
    <div ref={page} className="mx-auto grid max-w-3xl gap-6 p-6" onFocus={question.onRowFocus}>
      <h1 className="text-2xl font-semibold">App Settings</h1>
      {!answered ? (
        <p className="flex items-center gap-2 text-sm text-muted-foreground" role="status">
          <Loader2Icon className="size-4 animate-spin" aria-hidden /> Loading settings…
        </p>
      ) : (
        <>
          <UnsavedChangesDialog {...question.dialog} />
          <SalesCashCard state={general} />
          <BackupCard />
          <ViewDensityCard />
          <DateFormatCard state={general} />
          <TallySettingsCard />
          <ApplicationUpdatesCard />
        </>
      )}
    </div>
  );
}
