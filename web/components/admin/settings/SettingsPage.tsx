"use client";

import { ApplicationUpdatesCard } from "@/components/updates";
import { TallySettingsCard } from "./TallySettingsCard";

/** The administrator's settings: one card per area. */
export function SettingsPage() {
  return (
    <div className="mx-auto grid max-w-3xl gap-6 p-6">
      <h1 className="text-2xl font-semibold">App Settings</h1>
      <TallySettingsCard />
      <ApplicationUpdatesCard />
    </div>
  );
}
