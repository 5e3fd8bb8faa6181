"use client";

import { useMemo } from "react";
import { useYear } from "@/components/shell/YearProvider";
import { getSelectableYears } from "@/lib/dateFormatUtils";
import { linkedEntryKeys } from "@/lib/reconciliation/statementLines";
import { StatementLinesTable } from "./StatementLinesTable";
import { useReconciliationData } from "./useReconciliationData";

/** The bank's statement lines of the working year, tied to the payments, receipts and deposits they settle. */
export function BankReconciliationPage() {
  const { year } = useYear();
  const data = useReconciliationData(year);
  const years = useMemo(() => getSelectableYears(), []);
  const linkedIds = useMemo(() => linkedEntryKeys(data.rows), [data.rows]);

  return (
    <div className="flex h-full min-h-0 flex-col gap-3 p-4">
      <header>
        <h1 className="text-2xl font-semibold">Bank Reconciliation</h1>
        {!data.loading && (
          <p className="text-sm text-muted-foreground">CBD statement lines matched against payments, receipts and deposits.</p>
        )}
      </header>
      {!data.loading && (
        <div className="min-h-0 flex-1">
          <StatementLinesTable
            key={year}
            rows={data.rows}
            imports={data.imports}
            years={years}
            linkedIds={linkedIds}
            preview={data.preview}
            refreshPreview={data.refreshPreview}
            onImportDeleted={data.importDeleted}
          />
        </div>
      )}
    </div>
  );
}
