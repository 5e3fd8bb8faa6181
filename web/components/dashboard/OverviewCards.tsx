"use client";

// The overview: the year's totals of payments and receipts, and how many of
// them are still pending.

import { Card, CardContent, CardHeader, CardTitle } from "@/components/ui/card";
import type { DashboardFigures } from "@/lib/dashboard/dashboardData";
import { formatAed } from "@/lib/formatUtils";

function FigureCard({ title, value, name }: { title: string; value: string; name: string }) {
  return (
    <Card data-figure={name}>
      <CardHeader>
        <CardTitle className="text-sm font-medium text-muted-foreground">{title}</CardTitle>
      </CardHeader>
      <CardContent>
        <p className="text-2xl font-semibold tabular-nums" data-figure-value="">
          {value}
        </p>
      </CardContent>
    </Card>
  );
}

export function OverviewCards({ figures, year }: { figures: DashboardFigures; year: number }) {
  return (
    <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-3">
      <FigureCard name="payments" title={`Total Payments (${year})`} value={formatAed(figures.totalPayments)} />
      <FigureCard name="receipts" title={`Total Receipts (${year})`} value={formatAed(figures.totalReceipts)} />
      <FigureCard name="pending" title="Pending Transactions" value={String(figures.pending)} />
    </div>
  );
}
