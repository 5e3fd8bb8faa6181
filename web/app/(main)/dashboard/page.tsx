import { DashboardPage } from "@/components/dashboard/DashboardPage";

export default function Dashboard() {
  return <DashboardPage />;
}
