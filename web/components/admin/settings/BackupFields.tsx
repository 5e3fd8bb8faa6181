"use client";

import type { CSSProperties } from "react";
import { Checkbox } from "@/components/ui/checkbox";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { cn } from "@/lib/utils";
import type { AuthKind, BackupForm } from "./backupSettingsRules";
import { SettingsField } from "./SettingsField";
import type { BackupSettingsState } from "./useBackupSettings";

const SELECT_CLASS = "h-9 rounded-md border border-input bg-transparent px-3 text-sm";
const SAVED_SECRET = "•••••• (saved — enter new to replace)";
/** Typed without help from the browser: no capitals, completion or spelling marks. */
const PLAIN_TYPING = { autoCapitalize: "off", autoCorrect: "off", autoComplete: "off", spellCheck: false } as const;
/** A secret field the browser must not fill with a remembered password. */
const SECRET_TYPING = { ...PLAIN_TYPING, autoComplete: "new-password" } as const;

/** Masks a text area the way a password field is masked. */
const MASKED = { WebkitTextSecurity: "disc" } as CSSProperties;

type TextKey = Exclude<keyof BackupForm, "enabled" | "authKind" | "allowLegacySshRsa">;

/** The fields of a card whose settings were read: the hook's state and the form as shown. */
interface FieldsProps {
  state: BackupSettingsState;
  form: BackupForm;
}

function TextField({
  state,
  form,
  field,
  label,
  help,
  placeholder,
  type,
  max,
}: FieldsProps & {
  field: TextKey;
  label: string;
  help?: string;
  placeholder?: string;
  type?: "number";
  max?: number;
}) {
  const error = state.errors[field];
  return (
    <SettingsField label={label} help={help} error={error}>
      {({ id, describedBy, invalid }) => (
        <Input
          id={id}
          type={type}
          min={type === "number" ? 1 : undefined}
          max={max}
          placeholder={placeholder}
          aria-invalid={invalid}
          aria-describedby={describedBy}
          value={form[field]}
          onChange={(event) => state.setField(field, event.target.value)}
          {...PLAIN_TYPING}
        />
      )}
    </SettingsField>
  );
}

/** Whether uploads run, the daily time and how long archives are kept. */
export function ScheduleFields({ state, form }: FieldsProps) {
  const unverified = form.enabled && state.stored.hostKeySha256 === "";
  return (
    <div className="flex flex-col gap-4">
      <SettingsField
        label="Upload copies to SFTP server"
        help="The scheduled local copy to the host share runs either way — this switch only controls the off-site SFTP upload."
      >
        {({ id, describedBy }) => (
          <select
            id={id}
            aria-describedby={describedBy}
            className={cn(SELECT_CLASS, "max-w-72")}
            value={form.enabled ? "enabled" : "disabled"}
            onChange={(event) => state.setField("enabled", event.target.value === "enabled")}
          >
            <option value="enabled">Enabled</option>
            <option value="disabled">Disabled (local copy only)</option>
          </select>
        )}
      </SettingsField>
      {unverified ? (
        <p role="status" className="text-xs text-amber-600 dark:text-amber-400">
          The host key is not verified yet. Run Test SFTP to verify it — the test saves the connection details first, so no
          separate Save is needed.
        </p>
      ) : null}
      <div className="grid gap-4 sm:grid-cols-3">
        <TextField
          state={state}
          form={form}
          field="backupTime"
          label="Backup time (HH:MM)"
          placeholder="03:00"
          help="Server timezone. Default: daily at 03:00."
        />
        <TextField state={state} form={form} field="retentionLocalDays" label="Host share retention (days)" type="number" />
        <TextField state={state} form={form} field="retentionSftpDays" label="SFTP retention (days)" type="number" />
      </div>
    </div>
  );
}

/** The SFTP server, the login and its secret; secrets are masked and shown empty. */
export function ConnectionFields({ state, form }: FieldsProps) {
  const { stored, secrets } = state;
  return (
    <div className="flex flex-col gap-4">
      <div className="grid gap-4 sm:grid-cols-[1fr_8rem]">
        <TextField state={state} form={form} field="sftpHost" label="SFTP Host" placeholder="backup.example.com" />
        <TextField state={state} form={form} field="sftpPort" label="Port" type="number" max={65535} />
      </div>
      <div className="grid gap-4 sm:grid-cols-2">
        <TextField state={state} form={form} field="sftpUser" label="SFTP Username" />
        <SettingsField label="Authentication" help="Key auth is stronger: the server never sees a reusable secret.">
          {({ id, describedBy }) => (
            <select
              id={id}
              aria-describedby={describedBy}
              className={SELECT_CLASS}
              value={form.authKind}
              onChange={(event) => state.setField("authKind", event.target.value as AuthKind)}
            >
              <option value="password">Password</option>
              <option value="key">Private key</option>
            </select>
          )}
        </SettingsField>
      </div>
      <TextField
        state={state}
        form={form}
        field="sftpDir"
        label="Remote Directory"
        placeholder="~/backups"
        help="Absolute (/velk/backups) or relative to the login home (~/backups). Created if it does not exist."
      />
      {form.authKind === "password" ? (
        <SettingsField label="SFTP Password">
          {({ id }) => (
            <Input
              id={id}
              type="password"
              placeholder={stored.hasPassword ? SAVED_SECRET : "Enter SFTP password"}
              value={secrets.password}
              onChange={(event) => state.setSecret("password", event.target.value)}
              {...SECRET_TYPING}
            />
          )}
        </SettingsField>
      ) : (
        <KeyFields state={state} />
      )}
      <SettingsField
        label="Host Key Fingerprint"
        help="Pinned on the first successful test. Later uploads refuse a server that presents a different key, which is what makes SFTP safe against a spoofed host."
      >
        {({ id, describedBy }) => (
          <Input
            id={id}
            readOnly
            aria-describedby={describedBy}
            className="font-mono text-xs"
            placeholder="Not verified — Test SFTP to pin it"
            value={stored.hostKeySha256}
          />
        )}
      </SettingsField>
      <div className="flex flex-col gap-1">
        <div className="flex items-center gap-2">
          <Checkbox
            id="backup-legacy-rsa"
            checked={form.allowLegacySshRsa}
            onCheckedChange={(checked) => state.setField("allowLegacySshRsa", checked === true)}
          />
          <Label htmlFor="backup-legacy-rsa">Allow legacy SSH-RSA (SHA-1)</Label>
        </div>
        <p className="text-xs text-muted-foreground">
          Needed only by old servers that reject modern rsa-sha2 signatures. Modern servers are tried first and ignore this.
        </p>
      </div>
    </div>
  );
}

function KeyFields({ state }: { state: BackupSettingsState }) {
  const { stored, secrets } = state;
  return (
    <>
      <SettingsField
        label="Private Key (OpenSSH format)"
        help={
          <>
            Paste the unencrypted or passphrase-protected private key. A legacy PEM key can be converted in place with{" "}
            <code className="font-mono">ssh-keygen -p -N &quot;&quot; -f &lt;keyfile&gt;</code>.
          </>
        }
      >
        {({ id, describedBy }) => (
          <textarea
            id={id}
            rows={4}
            aria-describedby={describedBy}
            // Masked like a password field: the key is never shown on screen.
            style={MASKED}
            className="rounded-md border border-input bg-transparent px-3 py-2 font-mono text-xs outline-none focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50"
            placeholder={
              stored.hasPrivateKey ? "•••••• (saved — paste a new key to replace)" : "-----BEGIN OPENSSH PRIVATE KEY-----"
            }
            value={secrets.privateKey}
            onChange={(event) => state.setSecret("privateKey", event.target.value)}
            {...PLAIN_TYPING}
          />
        )}
      </SettingsField>
      <SettingsField label="Key Passphrase">
        {({ id }) => (
          <Input
            id={id}
            type="password"
            placeholder={stored.hasKeyPassphrase ? SAVED_SECRET : "Leave empty for an unencrypted key"}
            value={secrets.keyPassphrase}
            onChange={(event) => state.setSecret("keyPassphrase", event.target.value)}
            {...SECRET_TYPING}
          />
        )}
      </SettingsField>
    </>
  );
}
