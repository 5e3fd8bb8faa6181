"use client";

// The sections of the login page: the waiting screen, the server-address
// card, and the cards of the first-administrator and sign-in forms.

import { Loader2, Server } from "lucide-react";
import { useEffect, type FormEvent, type ReactNode, type Ref } from "react";
import { Button } from "@/components/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/components/ui/card";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { logger } from "@/lib/logger";
import { ServerAddressField } from "./ServerAddressField";
import type { LoginForms } from "./useLoginPage";

/** A PIN field keeps digits only, at most four. */
export function pinInput(text: string): string {
  return text.replace(/\D/g, "").slice(0, 4);
}

/**
 * The sign-in PIN: large, letter-spaced digits in the middle of the field.
 * While it is empty its hint reads in the field's ordinary size from the
 * start, where the caret stands, so the hint is whole at every width.
 */
const LARGE_PIN_FIELD =
  "h-12 text-center text-2xl tracking-[0.5em] md:text-2xl placeholder-shown:text-left placeholder-shown:text-base placeholder-shown:tracking-normal md:placeholder-shown:text-base";

function PinField({
  id,
  label,
  value,
  onChange,
  placeholder,
  autoFocus,
  large,
  inputRef,
}: {
  id: string;
  label: string;
  value: string;
  onChange: (pin: string) => void;
  placeholder: string;
  autoFocus?: boolean;
  large?: boolean;
  inputRef?: Ref<HTMLInputElement>;
}) {
  return (
    <div className="grid gap-2">
      <Label htmlFor={id}>{label}</Label>
      <Input
        ref={inputRef}
        id={id}
        type="password"
        inputMode="numeric"
        autoComplete="off"
        placeholder={placeholder}
        value={value}
        autoFocus={autoFocus}
        className={large ? LARGE_PIN_FIELD : undefined}
        onChange={(event) => onChange(pinInput(event.target.value))}
      />
    </div>
  );
}

export function WaitingView({ waitingNative, address }: { waitingNative: boolean; address: string | null }) {
  return (
    <div className="flex flex-col items-center gap-3 text-center" role="status">
      <div className="flex size-16 items-center justify-center rounded-full bg-muted">
        <Loader2 className="size-8 animate-spin text-muted-foreground" aria-hidden />
      </div>
      <p className="text-sm text-muted-foreground">
        {waitingNative ? "Connecting to server..." : "Initializing application..."}
      </p>
      {waitingNative && address && <code className="rounded bg-muted px-2 py-1 font-mono text-xs">{address}</code>}
    </div>
  );
}

/** Why the server address form is shown: the window could not connect by itself, or its user disconnected it. */
const SERVER_FORM_TEXTS = {
  automatic: "Could not automatically connect to the server. Enter your server address below.",
  request: "Disconnected at your request. Check the server address below and choose Connect to Server to connect again.",
};

export function ServerAddressCard({
  address,
  onChange,
  disconnectedAtRequest,
  connecting,
  onConnect,
  onCancel,
}: {
  address: string;
  onChange: (address: string) => void;
  /** The user's own Disconnect left the window without a connection. */
  disconnectedAtRequest: boolean;
  connecting: boolean;
  onConnect: () => void;
  onCancel: () => void;
}) {
  return (
    <Card className="w-full max-w-md">
      <CardHeader>
        <CardTitle className="flex items-center gap-2">
          <Server className="size-5" aria-hidden />
          Server Connection
        </CardTitle>
        <CardDescription>{SERVER_FORM_TEXTS[disconnectedAtRequest ? "request" : "automatic"]}</CardDescription>
      </CardHeader>
      <CardContent className="grid gap-4">
        <ServerAddressField
          value={address}
          onChange={onChange}
          onEnter={() => {
            if (address.trim() !== "" && !connecting) onConnect();
          }}
          helpLead="The IP and port of your VELK server."
        />
        {connecting ? (
          <Button variant="outline" onClick={onCancel}>
            Cancel
          </Button>
        ) : (
          <Button onClick={onConnect} disabled={address.trim() === ""}>
            Connect to Server
          </Button>
        )}
        <p className="text-xs text-muted-foreground">
          Make sure the VELK server is running and accessible. Enter the server address and PIN configured by your
          administrator.
        </p>
      </CardContent>
    </Card>
  );
}

/** The texts of one form card; a narrow card centres its heading. */
interface FormTexts {
  title: string;
  description: string;
  submitText: string;
  busyText: string;
  narrow?: boolean;
}

const SETUP_FORM: FormTexts = {
  title: "Create Admin Account",
  description: "No admin users found. Create the first admin account.",
  submitText: "Create Admin Account",
  busyText: "Creating...",
};

const SIGN_IN_FORM: FormTexts = {
  title: "Sign In",
  description: "Enter your 4-digit PIN to continue",
  submitText: "Sign In",
  busyText: "Signing in...",
  narrow: true,
};

/** A card holding one form of the login page, with its submit button. */
function FormCard({
  texts: { title, description, narrow, submitText, busyText },
  onSubmit,
  busy,
  children,
}: {
  texts: FormTexts;
  onSubmit: (event: FormEvent) => void;
  busy: boolean;
  children: ReactNode;
}) {
  return (
    <Card className={narrow ? "w-full max-w-sm" : "w-full max-w-md"}>
      <CardHeader className={narrow ? "text-center" : undefined}>
        <CardTitle>{title}</CardTitle>
        <CardDescription>{description}</CardDescription>
      </CardHeader>
      <CardContent>
        <form className="grid gap-4" onSubmit={onSubmit}>
          {children}
          <Button type="submit" disabled={busy}>
            {busy && <Loader2 className="animate-spin" aria-hidden />}
            {busy ? busyText : submitText}
          </Button>
        </form>
      </CardContent>
    </Card>
  );
}

/** The form that creates the first administrator. */
export function AdminSetupCard({ forms }: { forms: LoginForms }) {
  return (
    <FormCard texts={SETUP_FORM} onSubmit={forms.createAdmin} busy={forms.busy}>
      <div className="grid gap-2">
        <Label htmlFor="admin-name">Your Name</Label>
        <Input
          id="admin-name"
          placeholder="Enter your name"
          value={forms.name}
          onChange={(event) => forms.setName(event.target.value)}
        />
      </div>
      <PinField
        id="admin-pin"
        label="4-Digit PIN"
        placeholder="Enter 4-digit PIN"
        value={forms.adminPin}
        onChange={forms.setAdminPin}
      />
      <PinField
        id="admin-pin-confirm"
        label="Confirm PIN"
        placeholder="Confirm 4-digit PIN"
        value={forms.confirmPin}
        onChange={forms.setConfirmPin}
      />
    </FormCard>
  );
}

/** The sign-in form: one PIN field. */
export function SignInCard({ forms }: { forms: LoginForms }) {
  // By now the PIN field holds the focus: what is typed goes into it.
  useEffect(() => {
    logger.debug("[Login] Sign-in form ready");
  }, []);
  return (
    <FormCard texts={SIGN_IN_FORM} onSubmit={forms.signIn} busy={forms.busy}>
      <PinField
        id="pin"
        label="4-Digit PIN"
        placeholder="Enter 4-digit PIN"
        value={forms.pin}
        onChange={forms.setPin}
        inputRef={forms.pinField}
        autoFocus
        large
      />
    </FormCard>
  );
}
