import "@/tests/domStubs";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

const api = vi.hoisted(() => ({
  getUsers: vi.fn(),
  createUser: vi.fn(),
  deleteUser: vi.fn(),
  updateUser: vi.fn(),
  saveUserPermissions: vi.fn(),
}));
const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
const native = vi.hoisted(() => ({ confirm: vi.fn() }));
vi.mock("@/lib/api", () => ({
  ...api,
  logger: { debug: vi.fn(), info: vi.fn(), warn: vi.fn(), error: vi.fn() },
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
}));
vi.mock("sonner", () => ({ toast }));
vi.mock("@/lib/native", () => native);

import { DATA_CHANGED, emitWindowEvent } from "@/lib/events";
import { endSession } from "@/lib/session";
import { queryWrapper } from "@/tests/queryWrapper";
import { UserManagementClient } from "./UserManagementClient";

/** Render options giving the page a cache of server reads of this test's own. */
const withCache = () => ({ wrapper: queryWrapper().wrapper });

const ANN = { id: "u1", name: "Ann", role: "ADMIN", isActive: true, permissions: [] };
const OMAR = { id: "u2", name: "Omar", role: "USER", isActive: true, permissions: [] };

/** Opens the page and waits until the users are listed, the first one named. */
async function openPage(firstUser = "Ann") {
  const view = render(<UserManagementClient />, withCache());
  await screen.findByRole("button", { name: `Delete ${firstUser}` });
  return view;
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((res) => {
    resolve = res;
  });
  return { promise, resolve };
}

beforeEach(() => {
  vi.clearAllMocks();
  api.getUsers.mockResolvedValue([ANN, OMAR]);
  native.confirm.mockResolvedValue(true);
});

describe("the users list", () => {
  it("shows the error card on a failed load, and its Retry loads again", async () => {
    api.getUsers.mockRejectedValueOnce(new Error("server down"));
    render(<UserManagementClient />, withCache());
    expect(await screen.findByText("Failed to load users")).toBeInTheDocument();
    expect(screen.getByText("server down")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: /Retry/ }));
    expect(await screen.findByRole("button", { name: "Delete Omar" })).toBeInTheDocument();
  });

  it("shows the list read on an earlier visit at once while reading it again, and none of it once the session ended", async () => {
    const { wrapper } = queryWrapper();
    const first = render(<UserManagementClient />, { wrapper });
    expect(await screen.findByRole("button", { name: "Delete Omar" })).toBeInTheDocument();
    first.unmount();

    const reply = deferred<unknown>();
    api.getUsers.mockReturnValueOnce(reply.promise);
    const second = render(<UserManagementClient />, { wrapper });
    expect(screen.getByRole("button", { name: "Delete Omar" })).toBeInTheDocument();
    expect(api.getUsers).toHaveBeenCalledTimes(2);
    await act(async () => reply.resolve([ANN]));
    await waitFor(() => expect(screen.queryByRole("button", { name: "Delete Omar" })).toBeNull());
    second.unmount();

    act(() => endSession());
    api.getUsers.mockReturnValueOnce(new Promise(() => undefined));
    render(<UserManagementClient />, { wrapper });
    expect(screen.queryByRole("button", { name: "Delete Ann" })).toBeNull();
    expect(api.getUsers).toHaveBeenCalledTimes(3);
  });

  it("keeps the add form's contents when the create is refused", async () => {
    api.createUser.mockRejectedValue(new Error("This PIN is already taken; choose another"));
    await openPage();
    fireEvent.click(screen.getByRole("button", { name: "Add user" }));
    fireEvent.change(screen.getByPlaceholderText("User Name"), { target: { value: "Lina" } });
    fireEvent.change(screen.getByPlaceholderText("4-Digit PIN"), { target: { value: "1234" } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("This PIN is already taken; choose another"));
    expect(screen.getByPlaceholderText("User Name")).toHaveValue("Lina");
    expect(screen.getByPlaceholderText("4-Digit PIN")).toHaveValue("1234");
  });

  it.each([
    ["the selected first user", [ANN, OMAR], "Ann", "Omar"],
    ["the only user", [ANN], "Ann", null],
  ])("deleting %s selects the next one, or none", async (_case, users, deleted, next) => {
    api.getUsers.mockResolvedValue(users);
    api.deleteUser.mockResolvedValue(null);
    await openPage(deleted);
    fireEvent.click(screen.getByRole("button", { name: `Delete ${deleted}` }));
    await waitFor(() => expect(screen.queryByRole("button", { name: `Delete ${deleted}` })).toBeNull());
    expect(api.deleteUser).toHaveBeenCalledWith("u1");
    expect(api.getUsers).toHaveBeenCalledTimes(1);
    if (next)
      expect(screen.getByRole("button", { name: `Delete ${next}` }).closest("[data-user-id]")).toHaveAttribute(
        "aria-current",
        "true",
      );
    else expect(screen.getByText("Select a user to manage their column permissions")).toBeInTheDocument();
  });

  it("deletes nothing and says so when the message box cannot be shown", async () => {
    native.confirm.mockRejectedValue(new Error("message box unavailable"));
    await openPage();
    fireEvent.click(screen.getByRole("button", { name: "Delete Omar" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("message box unavailable"));
    expect(api.deleteUser).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Delete Omar" })).toBeInTheDocument();
  });
});

describe("a long users list", () => {
  it("draws only the rows in view of 10,000 users", async () => {
    const many = Array.from({ length: 10_000 }, (_, i) => ({ ...OMAR, id: `u${i}`, name: `User ${i}` }));
    api.getUsers.mockResolvedValue(many);
    const { container } = await openPage("User 0");
    const drawn = container.querySelectorAll("[data-user-id]").length;
    expect(drawn).toBeGreaterThan(0);
    expect(drawn).toBeLessThan(60);
  });
});

describe("permission changes", () => {
  it("run one at a time: clicks while one saves are ignored", async () => {
    const save = deferred<null>();
    api.saveUserPermissions.mockReturnValue(save.promise);
    api.getUsers.mockResolvedValue([OMAR]);
    await openPage("Omar");
    const boxes = screen.getAllByRole("checkbox");
    fireEvent.click(boxes[0]);
    fireEvent.click(boxes[1]);
    fireEvent.click(screen.getByRole("button", { name: "Can Delete" }));
    // The first click's save goes out once the server's copy is read anew; the others sent nothing.
    await waitFor(() => expect(api.saveUserPermissions).toHaveBeenCalledTimes(1));
    expect(api.getUsers).toHaveBeenCalledTimes(2);
    await act(async () => save.resolve(null));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Permissions updated"));
    expect(api.saveUserPermissions.mock.calls[0][1]).toEqual([
      expect.objectContaining({ tableId: "bank-payments", canDelete: false }),
    ]);
    expect(api.saveUserPermissions.mock.calls[0][1][0].allowedColumns).not.toContain("slNo");
  });

  it("shows the server's refusal of a role change and keeps the user as stored", async () => {
    api.getUsers.mockResolvedValue([ANN]);
    api.updateUser.mockRejectedValue(new Error("At least one active administrator must remain"));
    await openPage();
    fireEvent.click(screen.getByRole("button", { name: "Make User" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("At least one active administrator must remain"));
    expect(api.updateUser).toHaveBeenCalledWith("u1", { role: "USER" });
    expect(screen.getAllByText("ADMIN • Active").length).toBeGreaterThan(0);
  });

  it("shows an administrator's own demotion as done, though the list may no longer be read afterwards", async () => {
    const second = { ...OMAR, role: "ADMIN" };
    api.getUsers.mockResolvedValueOnce([ANN, second]).mockRejectedValue(new Error("Only an administrator may do this"));
    api.updateUser.mockResolvedValue({ ...ANN, role: "USER" });
    await openPage();
    fireEvent.click(screen.getByRole("button", { name: "Make User" }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Role changed"));
    expect(toast.error).not.toHaveBeenCalled();
    expect(screen.getAllByText("USER • Active").length).toBeGreaterThan(0);
    expect(screen.getByRole("button", { name: "Make Admin" })).toBeInTheDocument();
  });
});

describe("another administrator's changes", () => {
  const RECEIPTS_SET_ELSEWHERE = { tableId: "bank-receipts", allowedColumns: ["date", "amount"], canDelete: true };

  it("are followed by the open page, keeping a new PIN typed for the selected user", async () => {
    api.getUsers.mockResolvedValue([OMAR]);
    await openPage("Omar");
    expect(screen.getAllByText("USER • Active").length).toBeGreaterThan(0);
    expect(screen.getByTestId("visible-count")).toHaveTextContent("20 of 20 columns visible");
    fireEvent.change(screen.getByLabelText("New PIN"), { target: { value: "97" } });

    api.getUsers.mockResolvedValue([
      { ...OMAR, role: "ADMIN", permissions: [{ ...RECEIPTS_SET_ELSEWHERE, tableId: "bank-payments" }] },
    ]);
    act(() => emitWindowEvent(DATA_CHANGED, { key: "users" }));
    await waitFor(() => expect(screen.getAllByText("ADMIN • Active").length).toBeGreaterThan(0));
    expect(screen.getByTestId("visible-count")).toHaveTextContent("2 of 20 columns visible");
    expect(screen.getByRole("button", { name: "Can Delete" })).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByLabelText("New PIN")).toHaveValue("97");
  });

  it.each([
    ["a column unticked", () => fireEvent.click(screen.getAllByRole("checkbox")[0]), { canDelete: false }],
    [
      "the delete right granted",
      () => fireEvent.click(screen.getByRole("button", { name: "Can Delete" })),
      { canDelete: true },
    ],
  ])(
    "are kept by %s on a page that has not shown them yet: the list saved is the server's copy read before it",
    async (_case, change, payments) => {
      api.getUsers.mockResolvedValue([OMAR]);
      await openPage("Omar");
      // Saved elsewhere, not pushed (yet): the page still shows the user without any permission.
      api.getUsers.mockResolvedValue([{ ...OMAR, permissions: [RECEIPTS_SET_ELSEWHERE] }]);
      api.saveUserPermissions.mockResolvedValue(null);
      change();
      await waitFor(() => expect(api.saveUserPermissions).toHaveBeenCalledTimes(1));
      const [userId, saved] = api.saveUserPermissions.mock.calls[0];
      expect(userId).toBe("u2");
      expect(saved).toEqual([RECEIPTS_SET_ELSEWHERE, expect.objectContaining({ tableId: "bank-payments", ...payments })]);
    },
  );

  it("never turns back a column another window already unticked: the click sets what it showed", async () => {
    api.getUsers.mockResolvedValue([OMAR]);
    await openPage("Omar");
    const [first] = screen.getAllByRole("checkbox");
    const column = first.closest("[data-column-id]")?.getAttribute("data-column-id");
    api.getUsers.mockResolvedValue([{ ...OMAR, permissions: [{ tableId: "bank-payments", allowedColumns: ["amount"] }] }]);
    api.saveUserPermissions.mockResolvedValue(null);
    fireEvent.click(first);
    await waitFor(() => expect(api.saveUserPermissions).toHaveBeenCalledTimes(1));
    expect(column).not.toBe("amount");
    expect(api.saveUserPermissions.mock.calls[0][1]).toEqual([
      { tableId: "bank-payments", allowedColumns: ["amount"], canDelete: false },
    ]);
  });
});
