import "@/tests/domStubs";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

const api = vi.hoisted(() => ({
  getReminderConfigs: vi.fn(),
  createReminderConfig: vi.fn(),
  updateReminderConfig: vi.fn(),
  deleteReminderConfig: vi.fn(),
  testReminderConfig: vi.fn(),
  getReminderLogs: vi.fn(),
  getUsers: vi.fn(),
  logger: { error: vi.fn(), warn: vi.fn(), info: vi.fn(), debug: vi.fn() },
}));
const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), warning: vi.fn() }));
const os = vi.hoisted(() => ({ sendOsNotification: vi.fn() }));
vi.mock("@/lib/api", () => ({
  ...api,
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
}));
vi.mock("sonner", () => ({ toast }));
vi.mock("@/lib/notifications/osNotification", () => os);

import { DATA_CHANGED, emitWindowEvent } from "@/lib/events";
import { requestLeave } from "@/lib/leaveGuard";
import { logger } from "@/lib/logger";
import { queryWrapper } from "@/tests/queryWrapper";
import { RemindersPage } from "./RemindersPage";

/** Renders the page inside a cache of server reads of this test's own. */
const renderPage = () => render(<RemindersPage />, { wrapper: queryWrapper().wrapper });

const RULE = {
  id: "r1",
  name: "Daily Deposit Entry",
  tableId: "BankDailyDeposit",
  repeatPattern: "daily",
  triggerTime: "10:00",
  checkWindowMinutes: 60,
  conditionType: "NO_ENTRY_TODAY",
  conditionConfig: { dateField: "date" },
  message: "Enter the deposits",
  isActive: true,
  targetType: "PERMISSION",
  targetIds: [],
};

/** Opens the page and waits until its rule is listed. */
async function openPage() {
  renderPage();
  await screen.findByText(RULE.name);
}

const click = async (name: string | RegExp) => {
  await act(async () => {
    fireEvent.click(screen.getByRole("button", { name }));
  });
};
const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });

beforeEach(() => {
  vi.clearAllMocks();
  api.getReminderConfigs.mockResolvedValue([RULE]);
  api.createReminderConfig.mockResolvedValue(null);
});

describe("the reminders page", () => {
  it("holds a page leave behind the question while the editor has typed work, and lets it go once on Discard", async () => {
    await openPage();
    await click("New Reminder");
    type("Rule Name", "Half typed");
    const proceed = vi.fn();
    act(() => requestLeave(proceed));
    expect(proceed).not.toHaveBeenCalled();
    expect(screen.getByRole("alertdialog")).toBeTruthy();
    await click("Discard");
    await waitFor(() => expect(proceed).toHaveBeenCalledTimes(1));
    expect(screen.queryByRole("dialog")).toBeNull();
    // Nothing typed any more: the next leave goes at once.
    const again = vi.fn();
    act(() => requestLeave(again));
    expect(again).toHaveBeenCalledTimes(1);
  });

  it("lets a leave go once the typed work is saved from the question", async () => {
    await openPage();
    await click("New Reminder");
    type("Rule Name", "Deposit");
    type("Reminder Message", "Enter them");
    const proceed = vi.fn();
    act(() => requestLeave(proceed));
    await click("Save & Close");
    await waitFor(() => expect(proceed).toHaveBeenCalledTimes(1));
    expect(api.createReminderConfig).toHaveBeenCalledTimes(1);
  });

  it("keeps the editor open with what was typed when the save fails or the form is refused", async () => {
    await openPage();
    await click("New Reminder");
    type("Rule Name", "Deposit");
    await click("Create Reminder");
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Message is required"));
    expect(api.createReminderConfig).not.toHaveBeenCalled();

    api.createReminderConfig.mockRejectedValueOnce(new Error("Database is locked"));
    type("Reminder Message", "Enter them");
    await click("Create Reminder");
    await waitFor(() => expect(toast.error).toHaveBeenLastCalledWith("Database is locked"));
    expect(api.logger.error).toHaveBeenCalledWith("Failed to save reminder:", expect.any(Error));
    expect((screen.getByLabelText("Rule Name") as HTMLInputElement).value).toBe("Deposit");
  });

  it("reads four digits typed one by one as the hours then the minutes, and marks a time left unfinished", async () => {
    await openPage();
    await click("New Reminder");
    type("Rule Name", "Deposit");
    type("Reminder Message", "Enter them");
    const field = screen.getByLabelText("Trigger Time") as HTMLInputElement;
    const typeKeys = (keys: string) => {
      for (const key of keys) fireEvent.change(field, { target: { value: field.value + key } });
    };
    type("Trigger Time", "");
    typeKeys("193");
    fireEvent.blur(field);
    expect(field.value).toBe("19:3");
    expect(field.getAttribute("aria-invalid")).toBe("true");
    await click("Create Reminder");
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Trigger time must be HH:MM format"));
    expect(api.createReminderConfig).not.toHaveBeenCalled();

    typeKeys("0");
    expect(field.value).toBe("19:30");
    expect(field.getAttribute("aria-invalid")).toBeNull();
    await click("Create Reminder");
    await waitFor(() => expect(api.createReminderConfig).toHaveBeenCalledTimes(1));
    expect(api.createReminderConfig.mock.calls[0][0]).toMatchObject({ triggerTime: "19:30" });
  });

  it.each([
    ["would fire", { conditionMet: true, configName: "D", details: {} }, "warning", 1],
    ["would not fire", { conditionMet: false, configName: "D", details: { status: "3 entries" } }, "success", 0],
  ])("shows a test that %s, with a notification only when it would fire", async (_name, reply, kind, notified) => {
    api.testReminderConfig.mockResolvedValue(reply);
    await openPage();
    await click("Test now");
    await waitFor(() => expect(toast[kind as "warning" | "success"]).toHaveBeenCalledTimes(1));
    expect(os.sendOsNotification).toHaveBeenCalledTimes(notified);
    // A notification that cannot be shown is logged as the test's own.
    for (const call of os.sendOsNotification.mock.calls) expect(call[2]).toBe("Failed to send test OS notification:");
  });

  it("shows a failed read of the logs with Retry, and an unreadable entry as such beside the others", async () => {
    api.getReminderLogs.mockRejectedValueOnce(new Error("Server unreachable"));
    await openPage();
    await click("View logs");
    expect(await screen.findByText("The logs could not be read from the server.")).toBeTruthy();
    expect(toast.error).toHaveBeenCalledWith("Server unreachable");
    expect(api.logger.error).toHaveBeenCalledWith("Failed to load logs:", expect.any(Error));
    expect(screen.queryByText(/No logs yet/)).toBeNull();

    api.getReminderLogs.mockResolvedValueOnce([
      {
        ok: true,
        value: { id: "l1", triggered: true, checkedAt: "2025-06-17T09:00:00.000Z", details: '{ "status": "none" }' },
      },
      { ok: false, problem: "checkedAt: expected an ISO date" },
      { ok: true, value: { id: "l3", triggered: false, checkedAt: "2025-06-16T09:00:00.000Z" } },
    ]);
    await click("Retry");
    const dialog = screen.getByRole("dialog");
    await waitFor(() => expect(dialog.querySelectorAll("li")).toHaveLength(3));
    expect(api.getReminderLogs).toHaveBeenLastCalledWith("r1", 50);
    const entries = [...dialog.querySelectorAll("li")].map((entry) => entry.textContent);
    expect(entries).toEqual([
      expect.stringContaining("Triggered"),
      "UnreadableThis entry could not be read.checkedAt: expected an ISO date",
      expect.stringContaining("OK"),
    ]);
    expect(entries[0]).toContain('{"status":"none"}');
    expect(screen.queryByText("The logs could not be read from the server.")).toBeNull();
  });

  it("shows at the next opening only what was read for it, not the reply to a read the dialog closed on", async () => {
    const entry = (id: string) => ({ ok: true, value: { id, triggered: false, checkedAt: "2025-06-16T09:00:00.000Z" } });
    let answerFirst: (entries: unknown[]) => void = () => {};
    api.getReminderLogs.mockReturnValueOnce(new Promise((resolve) => (answerFirst = resolve)));
    await openPage();
    await click("View logs");
    expect(screen.getByRole("status", { name: "Loading logs" })).toBeTruthy();
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());

    api.getReminderLogs.mockResolvedValueOnce([entry("fresh")]);
    await click("View logs");
    await act(async () => answerFirst([entry("late")]));
    const dialog = screen.getByRole("dialog");
    await waitFor(() => expect(dialog.querySelector('[data-log-id="fresh"]')).not.toBeNull());
    expect(dialog.querySelector('[data-log-id="late"]')).toBeNull();
  });

  it("offers Retry for the users of a rule aimed at chosen users once their read failed", async () => {
    const logged = vi.spyOn(logger, "error").mockImplementation(() => undefined);
    api.getUsers.mockRejectedValueOnce(new Error("Server unreachable"));
    await openPage();
    await click("New Reminder");
    fireEvent.change(screen.getByLabelText("Notify"), { target: { value: "USERS" } });
    expect(await screen.findByText("The users could not be read from the server.")).toBeTruthy();
    expect(logged).toHaveBeenCalledWith("[Query] get_users failed:", expect.any(Error));
    expect(screen.queryByText("No active users found.")).toBeNull();

    api.getUsers.mockResolvedValueOnce([{ id: "u7", name: "Dina", role: "USER" }]);
    await click("Retry");
    expect(await screen.findByRole("checkbox", { name: /Dina/ })).toBeTruthy();
    expect(api.getUsers).toHaveBeenCalledTimes(2);
    expect(screen.queryByText("The users could not be read from the server.")).toBeNull();
    logged.mockRestore();
  });

  it("shows a failed first read as an error, stops loading and never claims there are no rules", async () => {
    api.getReminderConfigs.mockRejectedValueOnce(new Error("Only an administrator may do this"));
    renderPage();
    expect(await screen.findByText("The reminder rules could not be read from the server.")).toBeTruthy();
    expect(toast.error).toHaveBeenCalledWith("Only an administrator may do this");
    expect(screen.queryByText("No reminder rules configured")).toBeNull();

    await click("Retry");
    expect(await screen.findByText(RULE.name)).toBeTruthy();
    expect(screen.queryByText("The reminder rules could not be read from the server.")).toBeNull();
  });
});

describe("a rule another administrator changes", () => {
  const CHANGED = { ...RULE, triggerTime: "11:30", message: "Changed by two", isActive: false };
  const value = (label: string) => (screen.getByLabelText(label) as HTMLInputElement).value;
  const activeBox = () => screen.getByRole("checkbox", { name: "Active" });
  /** The server now holds `rule`, and says so to every window. */
  const changedElsewhere = (rule: typeof RULE | null) => {
    api.getReminderConfigs.mockResolvedValue(rule ? [rule] : []);
    act(() => emitWindowEvent(DATA_CHANGED, { key: "reminders" }));
  };
  const sentRule = () => api.updateReminderConfig.mock.calls.at(-1)?.[1];

  it("shows on its card and in an editor opened after it", async () => {
    await openPage();
    changedElsewhere(CHANGED);
    await screen.findByText("11:30");
    expect(screen.getByText("“Changed by two”")).toBeTruthy();
    expect(screen.getByRole("button", { name: /^Inactive/ })).toBeTruthy();
    await click("Edit");
    expect(value("Trigger Time")).toBe("11:30");
    expect(value("Reminder Message")).toBe("Changed by two");
    expect(activeBox()).toHaveAttribute("aria-checked", "false");
  });

  it("shows in the open editor where nothing was typed, keeps what was, and a save writes only that over the server's rule", async () => {
    api.updateReminderConfig.mockResolvedValue(null);
    await openPage();
    await click("Edit");
    type("Rule Name", "Renamed here");
    changedElsewhere(CHANGED);
    await waitFor(() => expect(value("Trigger Time")).toBe("11:30"));
    expect(value("Reminder Message")).toBe("Changed by two");
    expect(activeBox()).toHaveAttribute("aria-checked", "false");
    expect(value("Rule Name")).toBe("Renamed here");

    // Saved once more elsewhere, not yet heard of here: the save reads the rule anew and keeps it.
    api.getReminderConfigs.mockResolvedValue([{ ...CHANGED, checkWindowMinutes: 45 }]);
    await click("Save Changes");
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Reminder updated"));
    expect(api.updateReminderConfig.mock.calls[0][0]).toBe("r1");
    expect(sentRule()).toMatchObject({
      name: "Renamed here",
      triggerTime: "11:30",
      message: "Changed by two",
      isActive: false,
      checkWindowMinutes: 45,
    });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("keeps what is typed while the save runs, unsaved, in the open dialog guarded by the question", async () => {
    let reply!: () => void;
    api.updateReminderConfig.mockReturnValue(new Promise((resolve) => (reply = () => resolve(null))));
    await openPage();
    await click("Edit");
    type("Rule Name", "Renamed here");
    await click("Save Changes");
    await waitFor(() => expect(api.updateReminderConfig).toHaveBeenCalledTimes(1));
    // The dialog stays until the reply: Escape and Cancel do nothing meanwhile.
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(screen.getByRole("button", { name: "Cancel" })).toBeDisabled();
    expect(screen.queryByRole("alertdialog")).toBeNull();
    type("Reminder Message", "Typed while saving");
    api.getReminderConfigs.mockResolvedValue([{ ...RULE, name: "Renamed here" }]);
    await act(async () => reply());
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Reminder updated"));
    expect(sentRule()).toMatchObject({ name: "Renamed here", message: "Enter the deposits" });
    expect(screen.getByRole("dialog")).toBeTruthy();
    expect(value("Reminder Message")).toBe("Typed while saving");
    expect(value("Rule Name")).toBe("Renamed here");

    await click("Cancel");
    expect(screen.getByRole("alertdialog")).toBeTruthy();
    await click("Stay");
    expect(value("Reminder Message")).toBe("Typed while saving");
  });

  it("removed meanwhile is said so in the open editor, with nothing to save", async () => {
    await openPage();
    await click("Edit");
    changedElsewhere(null);
    expect(await screen.findByText(/The reminder rule could not be read: .*removed meanwhile/)).toBeTruthy();
    expect(screen.queryByLabelText("Rule Name")).toBeNull();
    expect(screen.getByRole("button", { name: "Save Changes" })).toBeDisabled();
  });

  it("leaves a new rule's fields waiting while it is created, then closes", async () => {
    let reply!: () => void;
    api.createReminderConfig.mockReturnValue(new Promise((resolve) => (reply = () => resolve(null))));
    await openPage();
    await click("New Reminder");
    type("Rule Name", "Deposit");
    type("Reminder Message", "Enter them");
    await click("Create Reminder");
    expect(screen.getByLabelText("Reminder Message")).toBeDisabled();
    expect(screen.getByLabelText("Rule Name")).toBeDisabled();
    await act(async () => reply());
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(toast.success).toHaveBeenCalledWith("Reminder created");
  });
});
