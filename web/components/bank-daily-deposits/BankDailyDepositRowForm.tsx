"use client";

import { useQuery } from "@tanstack/react-query";
import { useMemo, type FocusEvent } from "react";
import { createBankDailyDeposit, logger, updateBankDailyDeposit } from "@/lib/api";
import { DEFAULT_DATE_FORMAT } from "@/lib/dateFormatUtils";
import { appSettingQuery, documentConfigsQuery, pageConfigQuery } from "@/lib/queries";
import type { ColumnMeta, DocumentConfig, PageConfig } from "@/lib/types";
import { selectOnFocus } from "@/components/records/editing/inputFocusUtils";
import { rememberedField } from "@/components/records/form/fieldKinds";
import { RecordRowForm, type CustomCellApi, type RowFormConfig } from "@/components/records/form/RecordRowForm";
import { textValue } from "@/components/records/form/rowFormConfig";
import { useRecordsPageContext } from "@/components/records/page/RecordsPageContext";
import type { RowFormProps } from "@/components/records/table/types";
import {
  DEPOSITS_TABLE_ID,
  DEPOSIT_ENTITY_TYPE,
  DEPOSIT_RECORD_TYPE,
  MAX_SALES_CASH_DAYS_KEY,
  buildDepositRequest,
  cleanDepositAmountInput,
  depositFormValues,
  isDepositFieldEmpty,
  isZeroAmount,
  withLiveNarration,
  readMaxSalesCashDays,
  validateDepositForm,
  type DepositFormValues,
  type DepositRow,
} from "./depositRules";
import { SalesCashDatesInput } from "./SalesCashDatesInput";

/** What the form reads when it opens, apart from the table's copies. */
export interface DepositFormSettings {
  maxSalesCashDays: number;
  documentConfigs: DocumentConfig[] | null;
  pageConfig: PageConfig | null;
}

/** Where a new deposit's id and date come from; tests give their own. */
export interface DepositFormClock {
  newId(): string;
  now(): Date;
}

const SYSTEM_CLOCK: DepositFormClock = { newId: () => crypto.randomUUID(), now: () => new Date() };

/** The date format of the sales-cash dates: the column's when it is typed as a date, else dd/MM/yy. */
export function salesCashFormat(meta: ColumnMeta | undefined): string {
  return meta?.type === "date" && meta.format ? meta.format : DEFAULT_DATE_FORMAT;
}

function slNoCell(cell: CustomCellApi) {
  return (
    <input
      disabled
      aria-label="slNo"
      value={textValue(cell.value)}
      className="h-8 w-full min-w-0 rounded-md border border-input bg-muted/40 px-2 text-sm tabular-nums text-muted-foreground"
    />
  );
}

/**
 * Leaving the sales-cash dates: at once with the values as left, except in an
 * edited row whose focus moves on to another of its fields; that is left once
 * the focus has settled there, so the form sees it stayed in the row and saves
 * without closing.
 */
function leaveSalesCashDates(cell: CustomCellApi, isNew: boolean) {
  return (event: FocusEvent<HTMLInputElement>) => {
    const next = event.relatedTarget;
    const staysInRow = next instanceof Node && Boolean(event.currentTarget.closest("tr")?.contains(next));
    if (staysInRow && !isNew) setTimeout(cell.leave, 0);
    else cell.leave();
  };
}

/** How the records row form adds and edits a daily deposit, with the sales-cash limit and the dates' format in force. */
export function bankDailyDepositFormConfig(options: {
  /** The form is the add row. */
  isNew: boolean;
  maxSalesCashDays: number;
  salesCashFormat: string;
  clock?: DepositFormClock;
}): RowFormConfig<DepositFormValues, DepositRow> {
  const clock = options.clock ?? SYSTEM_CLOCK;
  return {
    entityType: DEPOSIT_ENTITY_TYPE,
    recordType: DEPOSIT_RECORD_TYPE,
    fields: {
      slNo: { kind: "custom", render: slNoCell },
      date: { kind: "date" },
      amount: { kind: "input", number: true, align: "right", clean: cleanDepositAmountInput },
      narration: { kind: "narration" },
      docs: { kind: "documents" },
      salesCashDate: {
        kind: "custom",
        render: (cell) => (
          <SalesCashDatesInput
            name="salesCashDate"
            format={options.salesCashFormat}
            value={textValue(cell.value)}
            onChange={cell.setValue}
            onFocus={selectOnFocus}
            onBlur={leaveSalesCashDates(cell, options.isNew)}
            onKeyDown={(event) => {
              if (event.key === "Enter") {
                event.preventDefault();
                cell.submit();
              } else if (event.key === "Escape") {
                event.preventDefault();
                cell.cancel();
              }
            }}
            autoFocus={cell.autoFocus}
            error={cell.error}
          />
        ),
      },
      description: rememberedField({ tableId: DEPOSITS_TABLE_ID, columnId: "description", placeholder: "Description..." }),
    },
    delayedSaveFields: ["description"],
    uniqueFields: [],
    initialValues: (row) => depositFormValues(row, { newId: clock.newId, now: clock.now() }),
    validate: (values, context) =>
      validateDepositForm(values, {
        year: context.year,
        dateFormats: { ...context.dateFormats, salesCashDate: options.salesCashFormat },
        maxSalesCashDays: options.maxSalesCashDays,
      }),
    isFieldEmpty: (field, values) => isDepositFieldEmpty(field, values),
    narration: (values) => withLiveNarration(values).narration,
    buildRequest: (values, year, narration) => {
      const request = buildDepositRequest(values, year, narration);
      logger.debug("Data to save:", request);
      return request;
    },
    create: (request) => createBankDailyDeposit(request) as Promise<unknown> as Promise<DepositRow>,
    update: (id, patch) => updateBankDailyDeposit(id, patch) as Promise<unknown> as Promise<DepositRow>,
    requiredDocuments: { paymentTypeField: "paymentType" },
    onFieldChange: (values) => withLiveNarration(values),
    // The amount's Escape first puts it back to 0; at 0 it cancels.
    escapeField: (values, field) => (field === "amount" && !isZeroAmount(values.amount) ? { ...values, amount: 0 } : null),
    snapshotOnSerialNumber: false,
    saveNewRowOnLeave: true,
    updateAfterCreate: true,
    emptyPatchEvent: false,
  };
}

/**
 * What the form reads through the query cache each time it opens: the
 * document configurations and the page configuration of the deposits, and
 * the sales-cash limit (5 until the setting says otherwise). Each counts once
 * read; until then the table's copies stand.
 */
export function useDepositFormSettings(): DepositFormSettings {
  const documentConfigs = useQuery(documentConfigsQuery(DEPOSIT_ENTITY_TYPE)).data;
  const pageConfig = useQuery(pageConfigQuery(DEPOSITS_TABLE_ID)).data;
  const setting = useQuery(appSettingQuery(MAX_SALES_CASH_DAYS_KEY)).data;
  return {
    maxSalesCashDays: readMaxSalesCashDays(setting?.value),
    documentConfigs: Array.isArray(documentConfigs) ? documentConfigs : null,
    pageConfig: pageConfig ?? null,
  };
}

/** The row form of the daily deposits table: adds a deposit, or edits the one it opened on. */
export function BankDailyDepositRowForm(props: RowFormProps<DepositRow>) {
  const { rows, year } = useRecordsPageContext();
  const settings = useDepositFormSettings();
  const format = salesCashFormat(props.columnTypes.salesCashDate);
  const isNew = !props.initialData;
  const config = useMemo(
    () => bankDailyDepositFormConfig({ isNew, maxSalesCashDays: settings.maxSalesCashDays, salesCashFormat: format }),
    [isNew, settings.maxSalesCashDays, format],
  );
  return (
    <RecordRowForm
      config={config}
      year={year}
      rows={rows}
      {...props}
      documentConfigs={settings.documentConfigs ?? props.documentConfigs}
      pageConfig={settings.pageConfig ?? props.pageConfig}
    />
  );
}
