"use client";

// The left card of the users page: the add form and the list of users, of
// which only the rows in view are drawn.

import { Loader2Icon, PlusIcon, Trash2Icon, UserIcon } from "lucide-react";
import { type FormEvent, useRef } from "react";
import { SELECT_CLASS } from "@/components/admin/reminders/formParts";
import { Button } from "@/components/ui/button";
import { Card, CardContent, CardHeader, CardTitle } from "@/components/ui/card";
import { DiscardQuestion, useDiscardQuestion } from "@/components/ui/discardQuestion";
import { Input } from "@/components/ui/input";
import { Hint } from "@/components/ui/tooltip";
import { useFocusReturn } from "@/components/ui/useFocusReturn";
import { useVirtualRows } from "@/components/ui/virtualRows";
import type { User, UserRole } from "@/lib/types";
import { cn } from "@/lib/utils";
import { describeUser, pinAsTyped } from "./permissionRules";
import type { UserList } from "./useUserList";

const ROW_HEIGHT = 56;

function AddUserForm({ list }: { list: UserList }) {
  const { form, setForm } = list;
  // Leaving the page with a typed name or PIN asks first.
  const question = useDiscardQuestion(form.name !== "" || form.pin !== "", list.closeForm);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void list.create();
  };
  return (
    <form className="flex flex-col gap-2 rounded-lg border p-3" onSubmit={submit} aria-label="New user">
      <Input
        placeholder="User Name"
        aria-label="User Name"
        value={form.name}
        autoFocus
        onChange={(event) => setForm((current) => ({ ...current, name: event.target.value }))}
      />
      <Input
        placeholder="4-Digit PIN"
        aria-label="4-Digit PIN"
        type="password"
        inputMode="numeric"
        autoComplete="off"
        value={form.pin}
        onChange={(event) => setForm((current) => ({ ...current, pin: pinAsTyped(event.target.value) }))}
      />
      <select
        aria-label="Role"
        className={SELECT_CLASS}
        value={form.role}
        onChange={(event) => setForm((current) => ({ ...current, role: event.target.value as UserRole }))}
      >
        <option value="USER">User</option>
        <option value="ADMIN">Admin</option>
      </select>
      <div className="flex gap-2">
        <Button type="submit" size="sm" disabled={list.creating}>
          {list.creating && <Loader2Icon className="animate-spin" />}
          Save
        </Button>
        <Button type="button" size="sm" variant="outline" onClick={list.closeForm}>
          Cancel
        </Button>
      </div>
      <DiscardQuestion
        open={question.askDiscard}
        onOpenChange={question.setAskDiscard}
        onDiscard={question.discard}
        description="The new user is not saved."
      />
    </form>
  );
}

function UserRow({ user, selected, list }: { user: User; selected: boolean; list: UserList }) {
  return (
    <div
      className={cn(
        "flex items-center gap-3 rounded-md px-2",
        selected ? "bg-accent text-accent-foreground" : "hover:bg-muted/60",
      )}
      style={{ height: ROW_HEIGHT }}
      data-user-id={user.id}
      aria-current={selected ? "true" : undefined}
    >
      <button
        type="button"
        className="flex min-w-0 flex-1 items-center gap-3 text-left outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50"
        onClick={() => list.select(user.id)}
      >
        <span
          className={cn(
            "flex size-8 shrink-0 items-center justify-center rounded-full text-white",
            user.role === "ADMIN" ? "bg-blue-600" : "bg-gray-500",
          )}
          aria-hidden
        >
          <UserIcon className="size-4" />
        </span>
        <span className="min-w-0">
          <span className="block truncate font-medium" title={user.name}>
            {user.name}
          </span>
          <span className="block text-xs text-muted-foreground">{describeUser(user)}</span>
        </span>
      </button>
      <Hint text="Delete user">
        <Button
          type="button"
          variant="ghost"
          size="icon"
          aria-label={`Delete ${user.name}`}
          onClick={(event) => {
            event.stopPropagation();
            void list.remove(user);
          }}
        >
          <Trash2Icon className="text-destructive" />
        </Button>
      </Hint>
    </div>
  );
}

export function UsersListCard({ list, loading }: { list: UserList; loading: boolean }) {
  const addButton = useRef<HTMLButtonElement>(null);
  // Once the form closes (saved or cancelled), the keyboard carries on from the "+" button.
  useFocusReturn(list.formOpen, addButton);
  const { boxRef, rows, spaceAbove, spaceBelow } = useVirtualRows({
    count: list.users.length,
    rowHeight: ROW_HEIGHT,
    keyOf: (index) => list.users[index].id,
  });
  return (
    <Card className="flex min-h-0 flex-col gap-3 lg:w-1/3">
      <CardHeader className="flex items-center justify-between">
        <CardTitle>Users</CardTitle>
        {!loading && (
          <Button ref={addButton} type="button" variant="outline" size="icon" aria-label="Add user" onClick={list.toggleForm}>
            <PlusIcon />
          </Button>
        )}
      </CardHeader>
      {!loading && (
        <CardContent className="flex min-h-0 flex-1 flex-col gap-3">
          {list.formOpen && <AddUserForm list={list} />}
          {list.users.length === 0 ? (
            <div className="py-8 text-center text-sm text-muted-foreground">
              <p className="font-medium">No users created yet</p>
              <p>Click the + button above to add one</p>
            </div>
          ) : (
            <div ref={boxRef} className="min-h-0 flex-1 overflow-y-auto max-lg:max-h-72" data-testid="users-list">
              <div style={{ height: spaceAbove }} />
              {rows.map(({ index, key }) => (
                <UserRow key={key} user={list.users[index]} selected={key === list.selectedId} list={list} />
              ))}
              <div style={{ height: spaceBelow }} />
            </div>
          )}
        </CardContent>
      )}
    </Card>
  );
}
