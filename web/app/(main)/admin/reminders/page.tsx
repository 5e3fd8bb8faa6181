import { RemindersPage } from "@/components/admin/reminders/RemindersPage";

export default function Reminders() {
  return <RemindersPage />;
}
