"use client";

// The row form of a records page from its configuration: the page's rows and
// working year come from the page's context.

import type { ComponentType } from "react";
import { useRecordsPageContext } from "../page/RecordsPageContext";
import type { RowFormProps, TableRecord } from "../table/types";
import type { FormValues } from "./formLogic";
import { RecordRowForm } from "./RecordRowForm";
import type { RowFormConfig } from "./rowFormConfig";

export function pageRowForm<V extends FormValues, R extends TableRecord>(
  config: RowFormConfig<V, R>,
): ComponentType<RowFormProps<R>> {
  function PageRowForm(props: RowFormProps<R>) {
    const { rows, year } = useRecordsPageContext();
    return <RecordRowForm config={config} year={year} rows={rows} {...props} />;
  }
  return PageRowForm;
}
