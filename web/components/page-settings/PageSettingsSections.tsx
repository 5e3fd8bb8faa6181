"use client";

import { useRef } from "react";
import { Checkbox } from "@/components/ui/checkbox";
import {
  DOCUMENT_TYPES,
  NAMING_FORMAT_FIELDS,
  PAYMENT_TYPES_BY_ENTITY,
  REQUIRABLE_FIELDS,
  fieldLabel,
} from "@/lib/domainConstants";
import { underscoresToSpaces } from "@/lib/formatUtils";
import { NamingFormatLine } from "./NamingFormatEditor";
import { SettingSwitch } from "./SettingSwitch";
import type { PageSettingsState } from "./usePageSettings";

function SectionTitle({ children }: { children: string }) {
  return <h3 className="mb-2 text-xs font-semibold tracking-wide text-muted-foreground">{children}</h3>;
}

function CheckboxLine({ label, checked, onChange }: { label: string; checked: boolean; onChange: (on: boolean) => void }) {
  return (
    <label className="flex items-center gap-2 text-sm">
      <Checkbox checked={checked} onCheckedChange={(state) => onChange(state === true)} />
      {label}
    </label>
  );
}

/** Document types of the entity type, the mandatory switch and the naming format of each selected type. */
export function DocumentTypeSection({
  state,
  previewRecord,
}: {
  state: PageSettingsState;
  previewRecord: Readonly<Record<string, unknown>> | undefined;
}) {
  const carets = useRef<Record<string, number>>({});
  const { documents, entityType } = state;
  const selected = documents.selectedTypes;
  return (
    <section>
      <SectionTitle>DOCUMENT TYPE SETTINGS</SectionTitle>
      <div className="mb-1 text-sm font-medium">Document Types</div>
      <div className="grid grid-cols-2 gap-2">
        {DOCUMENT_TYPES[entityType].map((type) => (
          <CheckboxLine
            key={type}
            label={underscoresToSpaces(type)}
            checked={selected.includes(type)}
            onChange={(on) => state.toggleType(type, on)}
          />
        ))}
      </div>
      {selected.length > 0 && (
        <div className="mt-3 space-y-2">
          <SettingSwitch
            label="All selected documents are mandatory"
            description="Require users to upload these documents before completing the record."
            checked={documents.isRequired}
            onCheckedChange={state.setRequired}
          />
          <div className="text-sm font-medium">Naming Formats</div>
          {selected.map((type) => (
            <NamingFormatLine
              key={type}
              documentType={type}
              format={documents.formats[type] ?? ""}
              expanded={state.expanded === type}
              onToggle={() => state.setExpanded(state.expanded === type ? null : type)}
              onChange={(format) => state.setFormat(type, format)}
              fields={NAMING_FORMAT_FIELDS[entityType]}
              caretOf={(documentType) => carets.current[documentType] ?? 0}
              rememberCaret={(documentType, caret) => {
                carets.current[documentType] = caret;
              }}
              previewRecord={previewRecord}
              dateFormat={state.dateFormat}
            />
          ))}
        </div>
      )}
    </section>
  );
}

/** Saving without documents and, for a table, the serial numbers. */
export function PageLevelSection({ state, hasTable }: { state: PageSettingsState; hasTable: boolean }) {
  const { switches, setSwitch } = state;
  return (
    <section>
      <SectionTitle>PAGE LEVEL CONFIGURATION</SectionTitle>
      <SettingSwitch
        label="Allow saving without uploading all required documents"
        description="If enabled, users can save records even if mandatory documents are missing. A warning will still be shown."
        checked={switches.allowSavingWithoutDocs}
        onCheckedChange={(on) => setSwitch("allowSavingWithoutDocs", on)}
      />
      {hasTable && (
        <div className="mt-3">
          <div className="mb-1 text-xs font-semibold tracking-wide text-muted-foreground">SERIAL NUMBER LOGIC</div>
          <SettingSwitch
            label="Restart Serial Number Every Year"
            description="If enabled, the SlNo will start from 1 for each new year."
            checked={switches.restartEveryYear}
            onCheckedChange={(on) => setSwitch("restartEveryYear", on)}
          />
        </div>
      )}
    </section>
  );
}

/** Which fields are required for which payment types. */
export function FieldRequirementsSection({ state }: { state: PageSettingsState }) {
  const fields = REQUIRABLE_FIELDS[state.entityType];
  const paymentTypes = PAYMENT_TYPES_BY_ENTITY[state.entityType];
  const { map, enabled } = state.requirements;
  return (
    <section>
      <SectionTitle>FIELD REQUIREMENTS</SectionTitle>
      <p className="mb-2 text-xs text-muted-foreground">
        Configure which fields are required for each payment type. Enable fields first, then select which payment types require
        them.
      </p>
      {fields.length === 0 ? (
        <p className="text-sm text-muted-foreground">No configurable fields for this page type.</p>
      ) : (
        <>
          {fields.map((field) => (
            <SettingSwitch
              key={field}
              label={fieldLabel(field)}
              checked={enabled.includes(field)}
              onCheckedChange={(on) => state.toggleField(field, on)}
            />
          ))}
          {fields
            .filter((field) => enabled.includes(field))
            .map((field) => (
              <div key={field} className="mt-2 rounded-md border p-2" data-slot="required-field" data-field={field}>
                <div className="mb-1 text-sm font-medium">{fieldLabel(field)}</div>
                {paymentTypes.length === 0 ? (
                  <p className="text-xs text-muted-foreground">No payment types available</p>
                ) : (
                  <div className="flex flex-wrap gap-3">
                    {paymentTypes.map((type) => (
                      <CheckboxLine
                        key={type}
                        label={type}
                        checked={(map[field] ?? []).includes(type)}
                        onChange={(on) => state.togglePaymentType(field, type, on)}
                      />
                    ))}
                  </div>
                )}
              </div>
            ))}
        </>
      )}
    </section>
  );
}
