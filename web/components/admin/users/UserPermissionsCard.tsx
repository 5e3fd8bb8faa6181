"use client";

// The right card of the users page: the selected user's account (role,
// active state, PIN) and, per records table, the columns the user sees and
// whether the user may delete rows.

import { Loader2Icon } from "lucide-react";
import { type FormEvent, useState } from "react";
import { toast } from "sonner";
import { Button } from "@/components/ui/button";
import { Card, CardContent, CardHeader, CardTitle } from "@/components/ui/card";
import { Checkbox } from "@/components/ui/checkbox";
import { DiscardQuestion, useDiscardQuestion } from "@/components/ui/discardQuestion";
import { Input } from "@/components/ui/input";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/components/ui/tabs";
import { TABLE_DEFINITIONS, type RecordsTableId } from "@/lib/domainConstants";
import type { User } from "@/lib/types";
import { cn } from "@/lib/utils";
import { TABLE_IDS, canDeleteIn, describeUser, pinAsTyped, visibleColumns } from "./permissionRules";
import { SELECTED_USER_SCOPE, type UserList } from "./useUserList";
import { useUserPermissions } from "./useUserPermissions";

function PinChange({ user, list }: { user: User; list: UserList }) {
  const [pin, setPin] = useState("");
  const [saving, setSaving] = useState(false);
  // Leaving the page, or the user for another, with a typed PIN asks first.
  const question = useDiscardQuestion(pin !== "", () => setPin(""), SELECTED_USER_SCOPE);
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (saving) return;
    if (pin.length !== 4) {
      toast.error("Please enter a 4-digit PIN");
      return;
    }
    setSaving(true);
    if (await list.changeAccount(user, { pin }, "PIN changed")) setPin("");
    setSaving(false);
  };
  return (
    <form className="flex items-center gap-2" onSubmit={(event) => void submit(event)}>
      <Input
        className="w-36"
        placeholder="New PIN"
        aria-label="New PIN"
        type="password"
        inputMode="numeric"
        autoComplete="off"
        value={pin}
        onChange={(event) => setPin(pinAsTyped(event.target.value))}
      />
      <Button type="submit" size="sm" variant="outline" disabled={saving}>
        {saving && <Loader2Icon className="animate-spin" />}
        Change PIN
      </Button>
      <DiscardQuestion
        open={question.askDiscard}
        onOpenChange={question.setAskDiscard}
        onDiscard={question.discard}
        description="The new PIN is not saved."
      />
    </form>
  );
}

function AccountControls({ user, list }: { user: User; list: UserList }) {
  const [busy, setBusy] = useState(false);
  const run = async (change: Parameters<UserList["changeAccount"]>[1], done: string) => {
    if (busy) return;
    setBusy(true);
    await list.changeAccount(user, change, done);
    setBusy(false);
  };
  const admin = user.role === "ADMIN";
  const active = user.isActive !== false;
  return (
    <div className="flex flex-wrap items-center gap-2">
      <Button
        type="button"
        size="sm"
        variant="outline"
        disabled={busy}
        onClick={() => void run({ role: admin ? "USER" : "ADMIN" }, "Role changed")}
      >
        {admin ? "Make User" : "Make Admin"}
      </Button>
      <Button
        type="button"
        size="sm"
        variant="outline"
        disabled={busy}
        onClick={() => void run({ isActive: !active }, active ? "User deactivated" : "User activated")}
      >
        {active ? "Deactivate" : "Activate"}
      </Button>
      <PinChange key={user.id} user={user} list={list} />
    </div>
  );
}

interface TableTabProps {
  user: User;
  tableId: RecordsTableId;
  saving: boolean;
  onColumn: (tableId: RecordsTableId, columnId: string) => void;
  onDelete: (tableId: RecordsTableId) => void;
}

function TableTab({ user, tableId, saving, onColumn, onDelete }: TableTabProps) {
  const { columns } = TABLE_DEFINITIONS[tableId];
  const shown = visibleColumns(user, tableId);
  const canDelete = canDeleteIn(user, tableId);
  return (
    <TabsContent value={tableId} className="flex min-h-0 flex-col gap-3">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <p className="text-sm text-muted-foreground">Select which columns are visible to this user</p>
        <div className="flex items-center gap-3">
          <span className="text-sm" data-testid="visible-count">
            {shown.length} of {columns.length} columns visible
          </span>
          <Button
            type="button"
            size="sm"
            variant={canDelete ? "default" : "outline"}
            aria-pressed={canDelete}
            // Kept focusable while saving, so the keyboard stays on it; presses are ignored meanwhile.
            aria-disabled={saving}
            onClick={() => onDelete(tableId)}
          >
            {saving && <Loader2Icon className="animate-spin" />}
            Can Delete
          </Button>
        </div>
      </div>
      <div
        className={cn(
          "grid min-h-0 grid-cols-2 gap-2 overflow-y-auto lg:grid-cols-3",
          saving && "pointer-events-none opacity-60",
        )}
        aria-busy={saving}
      >
        {columns.map((column) => (
          <label
            key={column.id}
            className="flex cursor-pointer items-center gap-2 rounded-md border p-2 text-sm hover:bg-muted/60"
            data-column-id={column.id}
          >
            <Checkbox
              checked={shown.includes(column.id)}
              aria-disabled={saving}
              onCheckedChange={() => onColumn(tableId, column.id)}
            />
            {column.label}
          </label>
        ))}
      </div>
    </TabsContent>
  );
}

export function UserPermissionsCard({ list, loading }: { list: UserList; loading: boolean }) {
  const user = list.selected;
  const permissions = useUserPermissions(user, list.reread);
  return (
    <Card className="flex min-h-0 min-w-0 flex-col gap-3 lg:w-2/3">
      <CardHeader>
        <CardTitle className="min-w-0 truncate leading-normal" title={!loading && user ? user.name : undefined}>
          {loading ? "Users" : user ? user.name : "Permissions"}
        </CardTitle>
      </CardHeader>
      {!loading && (
        <CardContent className="flex min-h-0 flex-1 flex-col gap-4">
          {!user ? (
            <p className="py-8 text-center text-sm text-muted-foreground">Select a user to manage their column permissions</p>
          ) : (
            <>
              <div className="flex flex-wrap items-center justify-between gap-2">
                <span className="text-sm text-muted-foreground">{describeUser(user)}</span>
                <AccountControls user={user} list={list} />
              </div>
              <Tabs defaultValue={TABLE_IDS[0]} className="min-h-0 flex-1">
                <TabsList>
                  {TABLE_IDS.map((tableId) => (
                    <TabsTrigger key={tableId} value={tableId}>
                      {TABLE_DEFINITIONS[tableId].name}
                    </TabsTrigger>
                  ))}
                </TabsList>
                {TABLE_IDS.map((tableId) => (
                  <TableTab
                    key={tableId}
                    user={user}
                    tableId={tableId}
                    saving={permissions.saving}
                    onColumn={permissions.toggleColumn}
                    onDelete={permissions.toggleDelete}
                  />
                ))}
              </Tabs>
            </>
          )}
        </CardContent>
      )}
    </Card>
  );
}
