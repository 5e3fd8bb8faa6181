import "@/tests/domStubs";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { FieldMemory, TallyLedger } from "@/lib/types";

const api = vi.hoisted(() => ({
  getFieldMemories: vi.fn(),
  updateFieldMemory: vi.fn(),
  deleteFieldMemory: vi.fn(),
  getTallySyncStatus: vi.fn(),
  startTallyLedgerSync: vi.fn(),
}));
const ledgers = vi.hoisted(() => ({ payment: [] as TallyLedger[], receipt: [] as TallyLedger[] }));
// Each drawn ledger row formats its closing balance once.
const format = vi.hoisted(() => ({ formatAmount: vi.fn((value: number) => value.toFixed(2)) }));
vi.mock("@/lib/api", () => ({
  ...api,
  logger: { error: vi.fn(), debug: vi.fn(), info: vi.fn(), warn: vi.fn() },
  formatError: (failure: unknown) => String(failure),
}));
const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock("sonner", () => ({ toast }));
vi.mock("@/lib/formatUtils", () => format);
vi.mock("@/components/records", async (original) => ({
  ...(await original<typeof import("@/components/records")>()),
  useTallyLedgers: (filter: "payment" | "receipt") => ({ ledgers: ledgers[filter], loading: false }),
}));

import { DATA_CHANGED, TALLY_SYNC_DONE, emitWindowEvent, onWindowEvent } from "@/lib/events";
import { queryWrapper } from "@/tests/queryWrapper";
import { MasterDataPage } from "./MasterDataPage";

// Enough ledgers that redrawing them all would show, few enough to draw quickly.
const LEDGER_COUNT = 12;
const memory = (id: string, value: string, linkedValue: string): FieldMemory =>
  ({ id, value, useCount: 1, linkedValue, isActive: true }) as FieldMemory;

beforeEach(() => {
  vi.clearAllMocks();
  ledgers.receipt = [];
  ledgers.payment = Array.from({ length: LEDGER_COUNT }, (_, i) => ({
    id: `l${i}`,
    name: `Ledger ${i}`,
    parentGroup: "Sundry Creditors",
    closingBalance: i,
  }));
  api.getFieldMemories.mockResolvedValue(
    Array.from({ length: LEDGER_COUNT * 5 }, (_, i) => memory(`m${i}`, `Value ${i}`, `Ledger ${i % LEDGER_COUNT}`)),
  );
  api.getTallySyncStatus.mockResolvedValue(null);
});

/** Opens the page and waits until its values are listed. */
async function openPage() {
  render(<MasterDataPage />, { wrapper: queryWrapper().wrapper });
  await screen.findByRole("button", { name: 'Edit "Value 3"' });
}

describe("the master data page with many ledgers", () => {
  it("redraws only the edited value's ledger while its text is typed", async () => {
    await openPage();
    fireEvent.click(screen.getByRole("button", { name: 'Edit "Value 3"' }));
    const editor = screen.getByRole("textbox", { name: "Edit Value 3" });
    format.formatAmount.mockClear();
    for (const text of ["Value 3a", "Value 3ab", "Value 3abc"]) fireEvent.change(editor, { target: { value: text } });
    expect((editor as HTMLInputElement).value).toBe("Value 3abc");
    // The edited value's ledger row is drawn again for each keystroke, no other row.
    expect(format.formatAmount.mock.calls.length).toBeLessThanOrEqual(3);
    expect(format.formatAmount.mock.calls.every(([value]) => value === 3)).toBe(true);
  });
});

describe("the remembered values", () => {
  it("are shown at once on a second visit while read again", async () => {
    const { wrapper } = queryWrapper();
    const first = render(<MasterDataPage />, { wrapper });
    await screen.findByRole("button", { name: 'Edit "Value 3"' });
    first.unmount();

    api.getFieldMemories.mockReturnValueOnce(new Promise(() => undefined));
    render(<MasterDataPage />, { wrapper });
    expect(screen.getByRole("button", { name: 'Edit "Value 3"' })).toBeInTheDocument();
    expect(api.getFieldMemories).toHaveBeenCalledTimes(2);
  });

  it("that cannot be read are reported once, and the ledgers still listed", async () => {
    api.getFieldMemories.mockRejectedValue(new Error("server down"));
    render(<MasterDataPage />, { wrapper: queryWrapper().wrapper });
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Error: server down"));
    expect(toast.error).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("button", { name: 'Edit "Value 3"' })).toBeNull();
    expect(screen.getByText("Ledger 3")).toBeInTheDocument();
  });
});

describe("the ledger sync line", () => {
  it("shows the last sync read, then the answer of a new sync, which makes the ledger lists and the sync line read again", async () => {
    // The server answers the last sync read before the sync, and the new sync after it.
    api.getTallySyncStatus
      .mockResolvedValueOnce({ ledgerCount: 12, finishedAt: null, status: "OK" })
      .mockResolvedValue({ ledgerCount: 40, finishedAt: null, status: "OK" });
    api.startTallyLedgerSync.mockResolvedValue({ ledgerCount: 40, finishedAt: null, status: "OK" });
    const synced = vi.fn();
    const stop = onWindowEvent(TALLY_SYNC_DONE, synced);
    render(<MasterDataPage />, { wrapper: queryWrapper().wrapper });
    expect(await screen.findByTestId("sync-line")).toHaveTextContent("12 ledgers synced · never synced");

    fireEvent.click(screen.getByRole("button", { name: "Sync ledgers" }));
    await waitFor(() => expect(screen.getByTestId("sync-line")).toHaveTextContent("40 ledgers synced · never synced"));
    stop();
    expect(toast.success).toHaveBeenCalledWith("Synced 40 ledgers");
    expect(synced).toHaveBeenCalledTimes(1);
    // The end of a sync (here or in another window) makes the sync line stale: it is read once more.
    await waitFor(() => expect(api.getTallySyncStatus).toHaveBeenCalledTimes(2));
    expect(screen.getByTestId("sync-line")).toHaveTextContent("40 ledgers synced · never synced");
  });
});

describe("the remembered values as the server holds them", () => {
  const stored = () =>
    Array.from({ length: LEDGER_COUNT * 5 }, (_, i) => memory(`m${i}`, `Value ${i}`, `Ledger ${i % LEDGER_COUNT}`));
  /** The server now holds `list`, and says so to every window. */
  const changedElsewhere = (list: FieldMemory[]) => {
    api.getFieldMemories.mockResolvedValue(list);
    act(() => emitWindowEvent(DATA_CHANGED, { key: "fieldMemory" }));
  };
  const renamed = (id: string, value: string) => stored().map((entry) => (entry.id === id ? { ...entry, value } : entry));
  const editor = (name: string) => screen.getByRole("textbox", { name: `Edit ${name}` }) as HTMLInputElement;

  it("are said to be unread in place, with no ledger shown as without one, until Retry reads them", async () => {
    api.getFieldMemories.mockRejectedValueOnce(new Error("server down"));
    render(<MasterDataPage />, { wrapper: queryWrapper().wrapper });
    const note = await screen.findByRole("alert");
    expect(note).toHaveTextContent("could not be read: Error: server down");
    expect(screen.getByText("Ledger 3")).toBeInTheDocument();
    expect(screen.queryByText(/No description yet/)).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    expect(await screen.findByRole("button", { name: 'Edit "Value 3"' })).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("follow another administrator's correction: on the page, in an edit opened after it and in an open edit not typed into", async () => {
    await openPage();
    changedElsewhere(renamed("m3", "Corrected elsewhere"));
    fireEvent.click(await screen.findByRole("button", { name: 'Edit "Corrected elsewhere"' }));
    expect(editor("Corrected elsewhere").value).toBe("Corrected elsewhere");

    changedElsewhere(renamed("m3", "Corrected again"));
    await waitFor(() => expect(editor("Corrected again").value).toBe("Corrected again"));
  });

  it("keep the text typed into an open edit over another administrator's correction, and the save writes it", async () => {
    api.updateFieldMemory.mockImplementation(async (id: string, value: string) => memory(id, value, "Ledger 3"));
    await openPage();
    fireEvent.click(screen.getByRole("button", { name: 'Edit "Value 3"' }));
    fireEvent.change(editor("Value 3"), { target: { value: "Typed here" } });
    changedElsewhere(renamed("m3", "Corrected elsewhere"));
    await screen.findByRole("textbox", { name: "Edit Corrected elsewhere" });
    expect(editor("Corrected elsewhere").value).toBe("Typed here");

    fireEvent.keyDown(editor("Corrected elsewhere"), { key: "Enter" });
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Updated"));
    expect(api.updateFieldMemory).toHaveBeenCalledWith("m3", "Typed here");
  });

  it("keep the edit open while a save runs, and text typed meanwhile in it, unsaved", async () => {
    let reply!: () => void;
    api.updateFieldMemory.mockReturnValue(
      new Promise(
        (resolve) =>
          (reply = () => {
            // The server stores the value before it answers.
            api.getFieldMemories.mockResolvedValue(renamed("m3", "First save"));
            resolve(memory("m3", "First save", "Ledger 3"));
          }),
      ),
    );
    await openPage();
    fireEvent.click(screen.getByRole("button", { name: 'Edit "Value 3"' }));
    fireEvent.change(editor("Value 3"), { target: { value: "First save" } });
    fireEvent.keyDown(editor("Value 3"), { key: "Enter" });
    await waitFor(() => expect(api.updateFieldMemory).toHaveBeenCalledTimes(1));
    // The edit stays until the reply: Escape does nothing meanwhile.
    fireEvent.keyDown(editor("Value 3"), { key: "Escape" });
    fireEvent.change(editor("Value 3"), { target: { value: "First save, then more" } });
    await act(async () => reply());
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Updated"));
    expect(editor("First save").value).toBe("First save, then more");
  });

  it("removed by another administrator take an open edit with them, saying so when text was typed into it", async () => {
    await openPage();
    fireEvent.click(screen.getByRole("button", { name: 'Edit "Value 3"' }));
    fireEvent.change(editor("Value 3"), { target: { value: "Typed here" } });
    changedElsewhere(stored().filter((entry) => entry.id !== "m3"));
    await waitFor(() => expect(screen.queryByRole("textbox", { name: "Edit Value 3" })).toBeNull());
    expect(toast.error).toHaveBeenCalledWith("The value you were editing was removed meanwhile; your text was not saved");

    toast.error.mockClear();
    fireEvent.click(screen.getByRole("button", { name: 'Edit "Value 4"' }));
    changedElsewhere(stored().filter((entry) => entry.id !== "m3" && entry.id !== "m4"));
    await waitFor(() => expect(screen.queryByRole("textbox", { name: "Edit Value 4" })).toBeNull());
    expect(toast.error).not.toHaveBeenCalled();
  });

  it("removed meanwhile are not written by a save, which says so", async () => {
    await openPage();
    fireEvent.click(screen.getByRole("button", { name: 'Edit "Value 3"' }));
    fireEvent.change(editor("Value 3"), { target: { value: "Typed here" } });
    // Removed elsewhere, not heard of here yet: the save reads the values anew first.
    api.getFieldMemories.mockResolvedValue(stored().filter((entry) => entry.id !== "m3"));
    fireEvent.keyDown(editor("Value 3"), { key: "Enter" });
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith(expect.stringContaining("removed meanwhile")));
    expect(api.updateFieldMemory).not.toHaveBeenCalled();
  });
});
