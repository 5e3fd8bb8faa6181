"use client";

// The start page: for the working year, the overview figures and the
// documents compliance of every record kind. Only the tab shown is mounted,
// and of the compliance tables only the kind chosen, so opening the page
// reads and draws no more than it shows.

import * as TabsPrimitive from "@radix-ui/react-tabs";
import { useMemo, useState } from "react";
import { useYear } from "@/components/shell/YearProvider";
import { COMPLIANCE_TAB_LABELS } from "@/lib/dashboard/compliance";
import { DASHBOARD_KINDS, dashboardFigures, type DashboardKind } from "@/lib/dashboard/dashboardData";
import { UNDERLINE_TAB_CLASS } from "@/lib/formatUtils";
import { DocumentComplianceTable } from "./DocumentComplianceTable";
import { OverviewCards } from "./OverviewCards";
import { useDashboardData } from "./useDashboardData";

type DashboardTab = "overview" | "compliance";

const TAB_LIST = "flex shrink-0 border-b";
const TAB_PANEL = "min-h-0 flex-1 outline-none data-[state=inactive]:hidden";

export function DashboardPage() {
  const { year } = useYear();
  const [tab, setTab] = useState<DashboardTab>("overview");
  const { lists, loading } = useDashboardData(year, { withDeposits: tab === "compliance" });
  const [kind, setKind] = useState<DashboardKind>("payments");
  const figures = useMemo(() => dashboardFigures(lists), [lists]);

  if (loading) return <div className="h-full" aria-busy="true" data-testid="dashboard-loading" />;

  return (
    <div className="flex h-full min-h-0 flex-col gap-4 p-4" data-testid="dashboard">
      <h1 className="text-2xl font-semibold">Dashboard</h1>
      <TabsPrimitive.Root
        value={tab}
        onValueChange={(value) => setTab(value as DashboardTab)}
        className="flex min-h-0 flex-1 flex-col gap-4"
      >
        <TabsPrimitive.List className={TAB_LIST}>
          <TabsPrimitive.Trigger value="overview" className={UNDERLINE_TAB_CLASS}>
            Overview
          </TabsPrimitive.Trigger>
          <TabsPrimitive.Trigger value="compliance" className={UNDERLINE_TAB_CLASS}>
            Documents Compliance
          </TabsPrimitive.Trigger>
        </TabsPrimitive.List>
        <TabsPrimitive.Content value="overview" className={TAB_PANEL}>
          <OverviewCards figures={figures} year={year} />
        </TabsPrimitive.Content>
        <TabsPrimitive.Content value="compliance" className={TAB_PANEL}>
          <TabsPrimitive.Root
            value={kind}
            onValueChange={(value) => setKind(value as DashboardKind)}
            className="flex h-full min-h-0 flex-col gap-3"
          >
            <TabsPrimitive.List className={TAB_LIST}>
              {DASHBOARD_KINDS.map((each) => (
                <TabsPrimitive.Trigger key={each} value={each} className={UNDERLINE_TAB_CLASS}>
                  {`${COMPLIANCE_TAB_LABELS[each]} (${lists[each].length})`}
                </TabsPrimitive.Trigger>
              ))}
            </TabsPrimitive.List>
            {DASHBOARD_KINDS.map((each) => (
              <TabsPrimitive.Content key={each} value={each} className={TAB_PANEL}>
                <DocumentComplianceTable kind={each} records={lists[each]} />
              </TabsPrimitive.Content>
            ))}
          </TabsPrimitive.Root>
        </TabsPrimitive.Content>
      </TabsPrimitive.Root>
    </div>
  );
}
