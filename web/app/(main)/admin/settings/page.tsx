import { SettingsPage } from "@/components/admin/settings/SettingsPage";

export default function Settings() {
  return <SettingsPage />;
}
