"use client";

import { Loader2Icon, PlugZapIcon, RefreshCwIcon, SaveIcon } from "lucide-react";
import { useId, useRef, type ReactNode } from "react";
import { UnsavedChangesDialog } from "@/components/records/form/UnsavedChangesDialog";
import { useLeaveQuestion } from "@/components/records/form/useLeaveQuestion";
import { Button } from "@/components/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/components/ui/card";
import { Checkbox } from "@/components/ui/checkbox";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { ReadFailure } from "@/components/ui/ReadFailure";
import { BankNamesEditor } from "./BankNamesEditor";
import { RECON_WRITE_MODES, syncLines, type ListField, type NumberField } from "./tallySettingsRules";
import { useTallySettings, type TallySettingsState } from "./useTallySettings";

const TEXT_FIELDS: { key: string; label: string; placeholder?: string }[] = [
  { key: "baseUrl", label: "Tally URL", placeholder: "http://127.0.0.1:9000" },
  { key: "companyName", label: "Company name" },
  { key: "bankLedger", label: "Bank ledger" },
  { key: "pdcLedger", label: "PDC ledger" },
  { key: "cashLedger", label: "Cash ledger", placeholder: "Cash In Hand" },
];

const CHARGE_FIELDS: { ledger: string; ledgerLabel: string; amount: NumberField; amountLabel: string }[] = [
  { ledger: "ttChargeLedger", ledgerLabel: "TT charge ledger", amount: "ttChargeAmount", amountLabel: "TT charge (AED)" },
  {
    ledger: "salaryChargeLedger",
    ledgerLabel: "Salary charge ledger",
    amount: "salaryChargeAmount",
    amountLabel: "Salary charge (AED)",
  },
];

const LIST_FIELD_LABELS: { key: ListField; label: string; placeholder?: string }[] = [
  { key: "paymentGroups", label: "Payment ledger groups (comma separated)" },
  { key: "receiptGroups", label: "Receipt ledger groups (comma separated)" },
  { key: "extraLedgers", label: "Extra ledger names always offered", placeholder: "Suspense A/c, Bank Charges" },
];

const text = (value: unknown) => (typeof value === "string" ? value : "");

function Field({ label, error, children }: { label: string; error?: string | null; children: (id: string) => ReactNode }) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1.5">
      <Label htmlFor={id}>{label}</Label>
      {children(id)}
      {error ? (
        <p id={`${id}-error`} className="text-xs text-destructive">
          {error}
        </p>
      ) : null}
    </div>
  );
}

function NumberInput({ state, field, label }: { state: TallySettingsState; field: NumberField; label: string }) {
  const error = state.numberErrors[field];
  return (
    <Field label={label} error={error}>
      {(id) => (
        <Input
          id={id}
          inputMode={field === "requestTimeoutMs" ? "numeric" : "decimal"}
          aria-invalid={error ? true : undefined}
          aria-describedby={error ? `${id}-error` : undefined}
          value={state.form?.[field] ?? ""}
          onChange={(event) => state.setNumber(field, event.target.value)}
        />
      )}
    </Field>
  );
}

function TextInput({
  state,
  field,
  label,
  placeholder,
}: {
  state: TallySettingsState;
  field: string;
  label: string;
  placeholder?: string;
}) {
  return (
    <Field label={label}>
      {(id) => (
        <Input
          id={id}
          placeholder={placeholder}
          value={text(state.form?.[field])}
          onChange={(event) => state.setField(field, event.target.value)}
        />
      )}
    </Field>
  );
}

function CheckField({ state, field, label }: { state: TallySettingsState; field: string; label: string }) {
  const id = useId();
  return (
    <div className="flex items-center gap-2">
      <Checkbox
        id={id}
        checked={state.form?.[field] === true}
        onCheckedChange={(checked) => state.setField(field, checked === true)}
      />
      <Label htmlFor={id}>{label}</Label>
    </div>
  );
}

function SettingsFields({ state }: { state: TallySettingsState }) {
  return (
    <div className="flex flex-col gap-4">
      <CheckField state={state} field="enabled" label="Enable posting flags on bank payments and receipts" />
      <div className="grid gap-4 sm:grid-cols-2">
        {TEXT_FIELDS.map(({ key, label, placeholder }) => (
          <TextInput key={key} state={state} field={key} label={label} placeholder={placeholder} />
        ))}
      </div>
      <div className="grid gap-4 sm:grid-cols-2">
        {CHARGE_FIELDS.map(({ ledger, ledgerLabel, amount, amountLabel }) => (
          <div key={ledger} className="contents">
            <TextInput state={state} field={ledger} label={ledgerLabel} />
            <NumberInput state={state} field={amount} label={amountLabel} />
          </div>
        ))}
      </div>
      {LIST_FIELD_LABELS.map(({ key, label, placeholder }) => (
        <Field key={key} label={label}>
          {(id) => (
            <Input
              id={id}
              placeholder={placeholder}
              value={state.form?.[key] ?? ""}
              onChange={(event) => state.setList(key, event.target.value)}
            />
          )}
        </Field>
      ))}
      <BankNamesEditor rows={state.form?.bankNames ?? []} onChange={state.setBanks} />
      <div className="grid gap-4 sm:grid-cols-2">
        <Field label="Reconciliation write mode">
          {(id) => (
            <select
              id={id}
              className="h-9 rounded-md border border-input bg-transparent px-3 text-sm"
              value={text(state.form?.reconWriteMode) || "off"}
              onChange={(event) => state.setField("reconWriteMode", event.target.value)}
            >
              {RECON_WRITE_MODES.map((mode) => (
                <option key={mode.value} value={mode.value}>
                  {mode.label}
                </option>
              ))}
            </select>
          )}
        </Field>
        <NumberInput state={state} field="requestTimeoutMs" label="Request timeout (ms)" />
      </div>
      <CheckField state={state} field="emitBankAllocations" label="Send bank/cheque allocation details with each voucher" />
    </div>
  );
}

function ActionButton({
  busy,
  disabled,
  onClick,
  icon,
  children,
}: {
  busy: boolean;
  disabled?: boolean;
  onClick: () => void;
  icon: ReactNode;
  children: string;
}) {
  return (
    <Button
      type="button"
      variant={children.startsWith("Save") ? "default" : "outline"}
      disabled={busy || disabled}
      onClick={onClick}
    >
      {busy ? <Loader2Icon className="animate-spin" aria-hidden /> : icon}
      {children}
    </Button>
  );
}

/** The server's settings for posting to the accounting package, its connection test and the ledger sync. */
export function TallySettingsCard() {
  const state = useTallySettings();
  const card = useRef<HTMLDivElement>(null);
  // Leaving the page with typed settings not saved asks first.
  const question = useLeaveQuestion({
    losesWork: state.hasUnsavedChanges,
    row: card,
    save: state.save,
    discard: state.discard,
  });
  const lines = state.sync ? syncLines(state.sync) : null;
  return (
    <>
      {/* Outside the card: focus inside the question must not count as the card's own. */}
      <UnsavedChangesDialog {...question.dialog} />
      <Card ref={card} onFocus={question.onRowFocus}>
        <CardHeader>
          <CardTitle>Tally ERP 9 posting</CardTitle>
          <CardDescription>
            Post PDC entries, bank entries and reconciliation marks straight into Tally. Ledger names are synced from Tally and
            offered as suggestions. A payment marked CASH posts a cash-withdrawal contra: Cash Dr, Bank Cr.
          </CardDescription>
        </CardHeader>
        <CardContent className="flex flex-col gap-4">
          {state.failure !== null ? (
            <ReadFailure what="The Tally settings" failure={state.failure} onRetry={state.retry} />
          ) : !state.form ? (
            <p className="flex items-center text-sm text-muted-foreground">
              <Loader2Icon className="size-4 animate-spin" aria-hidden /> Loading Tally settings…
            </p>
          ) : (
            <>
              <SettingsFields state={state} />
              <div className="flex flex-wrap gap-2">
                <ActionButton
                  busy={state.saving}
                  disabled={state.invalid}
                  onClick={() => void state.save()}
                  icon={<SaveIcon />}
                >
                  Save Tally settings
                </ActionButton>
                <ActionButton busy={state.testing} onClick={() => void state.test()} icon={<PlugZapIcon />}>
                  Test connection
                </ActionButton>
                <ActionButton busy={state.syncing} onClick={() => void state.startSync()} icon={<RefreshCwIcon />}>
                  Sync ledgers
                </ActionButton>
              </div>
              {lines ? (
                <div className="text-sm" data-testid="tally-sync-line">
                  <div>{lines[0]}</div>
                  <div className="text-xs break-all text-muted-foreground">{lines[1]}</div>
                </div>
              ) : null}
            </>
          )}
        </CardContent>
      </Card>
    </>
  );
}
