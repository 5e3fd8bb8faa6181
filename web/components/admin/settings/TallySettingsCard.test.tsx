import "@/tests/domStubs";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

const api = vi.hoisted(() => ({
  getTallySettings: vi.fn(),
  getTallySyncStatus: vi.fn(),
  saveTallySettings: vi.fn(),
  testTallyConnection: vi.fn(),
  startTallyLedgerSync: vi.fn(),
  logger: { error: vi.fn(), warn: vi.fn(), info: vi.fn(), debug: vi.fn() },
}));
const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock("@/lib/api", () => ({
  ...api,
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
}));
vi.mock("sonner", () => ({ toast }));
const log = vi.hoisted(() => ({ error: vi.fn(), warn: vi.fn(), info: vi.fn(), debug: vi.fn() }));
vi.mock("@/lib/logger", () => ({ logger: log }));

import { TALLY_SYNC_DONE, WS_RECONNECTED, emitWindowEvent } from "@/lib/events";
import { requestLeave } from "@/lib/leaveGuard";
import { tallySettingsQuery } from "@/lib/queries";
import { endSession, noteUserKnown } from "@/lib/session";
import { queryWrapper } from "@/tests/queryWrapper";
import { TallySettingsCard } from "./TallySettingsCard";

const STORED = {
  enabled: false,
  baseUrl: "http://127.0.0.1:9000",
  companyName: "Velk Trading LLC",
  bankLedger: "Emirates Bank",
  pdcLedger: "PDC Payable",
  cashLedger: "",
  ttChargeLedger: "Bank Charges",
  ttChargeAmount: 52.5,
  salaryChargeLedger: "Salary Charges",
  salaryChargeAmount: 2,
  paymentGroups: ["Sundry Creditors"],
  receiptGroups: ["Sundry Debtors"],
  extraLedgers: [],
  bankNames: [{ code: "CBD", name: "Commercial Bank of Dubai (UAE)" }],
  reconWriteMode: "off",
  requestTimeoutMs: 15000,
  emitBankAllocations: true,
};
const SYNCED = {
  ledgerCount: 12,
  paymentCount: 5,
  receiptCount: 4,
  otherCount: 3,
  finishedAt: "2024-03-05T10:00:00Z",
  status: "OK",
  error: null,
};

/** Opens the card and waits until its settings are shown, and the last sync's line unless none is stored. */
async function setup({ synced = true } = {}) {
  const cache = queryWrapper();
  render(<TallySettingsCard />, { wrapper: cache.wrapper });
  await screen.findByRole("button", { name: "Save Tally settings" });
  if (synced) await screen.findByTestId("tally-sync-line");
  return cache.client;
}

const input = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const type = (label: string, value: string) => fireEvent.change(input(label), { target: { value } });
const click = async (name: string) => {
  await act(async () => {
    fireEvent.click(screen.getByRole("button", { name }));
  });
};
const syncLine = () => screen.getByTestId("tally-sync-line").textContent;

/** The settings as the server holds them: what the last save sent. */
let held: Record<string, unknown> = STORED;
const store = (request: Record<string, unknown>) => {
  held = { ...request };
  return null;
};

beforeEach(() => {
  vi.clearAllMocks();
  held = STORED;
  api.getTallySettings.mockImplementation(async () => held);
  api.getTallySyncStatus.mockResolvedValue(SYNCED);
  api.saveTallySettings.mockImplementation(async (request: Record<string, unknown>) => store(request));
});

describe("TallySettingsCard loading", () => {
  it("shows every stored field once read", async () => {
    await setup();
    expect(screen.getByText("Tally ERP 9 posting")).toBeInTheDocument();
    expect(screen.getByRole("checkbox", { name: "Enable posting flags on bank payments and receipts" })).not.toBeChecked();
    expect(screen.getByRole("checkbox", { name: "Send bank/cheque allocation details with each voucher" })).toBeChecked();
    expect(input("Tally URL")).toHaveValue("http://127.0.0.1:9000");
    expect(input("Cash ledger")).toHaveAttribute("placeholder", "Cash In Hand");
    expect(input("TT charge (AED)")).toHaveValue("52.5");
    expect(input("Payment ledger groups (comma separated)")).toHaveValue("Sundry Creditors");
    expect(input("Bank short code")).toHaveValue("CBD");
    expect(input("Reconciliation write mode")).toHaveValue("off");
    expect(input("Request timeout (ms)")).toHaveValue("15000");
    expect(syncLine()).toBe("12 ledgers synced · 5 payment · 4 receipt · 3 other" + "Last sync: 2024-03-05T10:00:00Z (OK)");
  });

  it("a failed read is logged and said in the card, with nothing to save, until Retry reads the settings", async () => {
    api.getTallySettings.mockRejectedValue(new Error("offline"));
    render(<TallySettingsCard />, { wrapper: queryWrapper().wrapper });
    const failure = await screen.findByRole("alert");
    expect(failure).toHaveTextContent("The Tally settings could not be read: offline");
    expect(log.error).toHaveBeenCalledWith("[Query] get_tally_settings failed:", expect.any(Error));
    expect(screen.queryByText(/Loading Tally settings…/)).toBeNull();
    expect(screen.queryByRole("button", { name: "Save Tally settings" })).toBeNull();

    api.getTallySettings.mockResolvedValue(STORED);
    fireEvent.click(within(failure).getByRole("button", { name: "Retry" }));
    await screen.findByRole("button", { name: "Save Tally settings" });
    expect(input("Company name")).toHaveValue("Velk Trading LLC");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("shows what a read after a reconnection brings in the fields not typed here, keeping those typed", async () => {
    await setup();
    type("Company name", "Velk Group");
    api.getTallySettings.mockResolvedValue({ ...STORED, companyName: "Elsewhere LLC", bankLedger: "Mashreq Bank" });
    act(() => emitWindowEvent(WS_RECONNECTED, { userResumed: true }));
    await waitFor(() => expect(input("Bank ledger")).toHaveValue("Mashreq Bank"));
    expect(input("Company name")).toHaveValue("Velk Group");
  });

  it("drops what was typed when the session ends, showing the next user only the stored settings", async () => {
    const client = await setup();
    type("Company name", "Velk Group");
    act(() => endSession());
    await screen.findByText(/Loading Tally settings…/);
    api.getTallySettings.mockResolvedValue({ ...STORED, bankLedger: "Mashreq Bank" });
    // The session gate finds the next user signed in.
    act(() => noteUserKnown());
    await act(() => client.refetchQueries());
    await waitFor(() => expect(input("Bank ledger")).toHaveValue("Mashreq Bank"));
    expect(input("Company name")).toHaveValue("Velk Trading LLC");
  });
});

describe("TallySettingsCard save", () => {
  it("sends the cleaned lists and rows and shows them cleaned", async () => {
    await setup();
    fireEvent.click(screen.getByRole("checkbox", { name: "Enable posting flags on bank payments and receipts" }));
    type("Payment ledger groups (comma separated)", " Sundry Creditors , ,Expenses,");
    type("Company name", "Velk Group");
    fireEvent.click(screen.getByRole("button", { name: /Add bank/ }));
    const codes = screen.getAllByLabelText("Bank short code");
    fireEvent.change(codes[1], { target: { value: " enbd " } });
    expect(codes[1]).toHaveValue(" ENBD ");
    fireEvent.change(screen.getAllByLabelText("Tally bank name")[1], { target: { value: " Emirates NBD " } });
    fireEvent.click(screen.getByRole("button", { name: /Add bank/ }));
    fireEvent.change(screen.getAllByLabelText("Bank short code")[2], { target: { value: "adcb" } });
    fireEvent.change(input("Reconciliation write mode"), { target: { value: "bankersdate_status" } });
    await click("Save Tally settings");
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Tally settings saved"));
    expect(api.saveTallySettings).toHaveBeenCalledWith({
      ...STORED,
      enabled: true,
      companyName: "Velk Group",
      paymentGroups: ["Sundry Creditors", "Expenses"],
      reconWriteMode: "bankersdate_status",
      bankNames: [
        { code: "CBD", name: "Commercial Bank of Dubai (UAE)" },
        { code: "ENBD", name: "Emirates NBD" },
      ],
    });
    expect(toast.success).toHaveBeenCalledWith("Tally settings saved");
    expect(input("Payment ledger groups (comma separated)")).toHaveValue("Sundry Creditors, Expenses");
    expect(screen.getAllByLabelText("Bank short code").map((code) => (code as HTMLInputElement).value)).toEqual([
      "CBD",
      "ENBD",
    ]);
  });

  it("keeps what is typed while the save runs, unsaved, and asks before leaving with it", async () => {
    await setup();
    let reply = () => {};
    api.saveTallySettings.mockImplementationOnce(
      (request: Record<string, unknown>) => new Promise((resolve) => (reply = () => resolve(store(request)))),
    );
    type("Company name", "Velk Group");
    await click("Save Tally settings");
    await waitFor(() => expect(api.saveTallySettings).toHaveBeenCalled());
    type("TT charge (AED)", "31");
    await act(async () => reply());
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Tally settings saved"));
    expect(api.saveTallySettings).toHaveBeenCalledWith({ ...STORED, companyName: "Velk Group" });
    expect(input("TT charge (AED)")).toHaveValue("31");
    expect(input("Company name")).toHaveValue("Velk Group");
    const proceed = vi.fn();
    await act(async () => requestLeave(proceed));
    expect(screen.getByRole("alertdialog", { name: "Unsaved Changes" })).toBeInTheDocument();
    expect(proceed).not.toHaveBeenCalled();
  });

  it("puts what it wrote into the cached read, so the other readers of the settings follow at once", async () => {
    const client = await setup();
    fireEvent.click(screen.getByRole("checkbox", { name: "Enable posting flags on bank payments and receipts" }));
    await click("Save Tally settings");
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Tally settings saved"));
    expect(client.getQueryData(tallySettingsQuery().queryKey)).toEqual({ ...STORED, enabled: true });
    // The read on opening, the one the save writes over and the one after it.
    await waitFor(() => expect(api.getTallySettings).toHaveBeenCalledTimes(3));
    expect(client.getQueryData(tallySettingsQuery().queryKey)).toEqual({ ...STORED, enabled: true });
  });

  it("shows another window's save that reached the server while its reply was on its way", async () => {
    await setup();
    let reply = () => {};
    api.saveTallySettings.mockImplementationOnce(
      (request: Record<string, unknown>) => new Promise((resolve) => (reply = () => resolve(store(request)))),
    );
    type("Company name", "Velk Group");
    await click("Save Tally settings");
    await waitFor(() => expect(api.saveTallySettings).toHaveBeenCalled());
    await act(async () => {
      reply();
      // Stored after this save, before its reply came.
      held = { ...held, companyName: "Other Window LLC", bankLedger: "Mashreq Bank" };
    });
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Tally settings saved"));
    await waitFor(() => expect(input("Bank ledger")).toHaveValue("Mashreq Bank"));
    expect(input("Company name")).toHaveValue("Other Window LLC");
    const proceed = vi.fn();
    await act(async () => requestLeave(proceed));
    expect(proceed).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["an emptied TT charge is sent as 0", "TT charge (AED)", "", { ttChargeAmount: 0 }],
    ["a charge typed as 1. is sent as 1", "Salary charge (AED)", "1.", { salaryChargeAmount: 1 }],
    ["a new time-out", "Request timeout (ms)", " 30000 ", { requestTimeoutMs: 30000 }],
  ])("%s", async (_name, label, typed, change) => {
    await setup();
    type(label, typed);
    expect(input(label)).toHaveValue(typed);
    await click("Save Tally settings");
    await waitFor(() => expect(api.saveTallySettings).toHaveBeenCalledWith({ ...STORED, ...change }));
  });

  it.each([
    ["TT charge (AED)", "5a"],
    ["TT charge (AED)", "-"],
    ["Salary charge (AED)", "-3"],
    ["Request timeout (ms)", "0"],
    ["Request timeout (ms)", ""],
  ])("%s holding %j is marked and keeps the save from running", async (label, typed) => {
    await setup();
    type(label, typed);
    expect(input(label)).toHaveAttribute("aria-invalid", "true");
    expect(input(label)).toHaveValue(typed);
    expect(screen.getByRole("button", { name: "Save Tally settings" })).toBeDisabled();
    await click("Save Tally settings");
    expect(api.saveTallySettings).not.toHaveBeenCalled();
  });

  it("a failed save shows the error and keeps what was typed", async () => {
    api.saveTallySettings.mockRejectedValue(new Error("Permission denied"));
    await setup();
    type("Payment ledger groups (comma separated)", "A, ,B,");
    await click("Save Tally settings");
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Permission denied"));
    expect(input("Payment ledger groups (comma separated)")).toHaveValue("A, ,B,");
  });

  it("removes a bank row by its labelled button; without rows it says so", async () => {
    await setup();
    fireEvent.click(screen.getByRole("button", { name: /Add bank/ }));
    expect(screen.getByRole("button", { name: "Remove the new bank mapping" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Remove the new bank mapping" }));
    fireEvent.click(screen.getByRole("button", { name: "Remove the CBD bank mapping" }));
    expect(screen.getByText("No banks mapped.")).toBeInTheDocument();
    await click("Save Tally settings");
    await waitFor(() => expect(api.saveTallySettings).toHaveBeenCalledWith({ ...STORED, bankNames: [] }));
  });
});

describe("TallySettingsCard connection test", () => {
  it.each([
    [
      "reachable with the company",
      { reachable: true, companyMatches: true, message: "Connected to Velk Trading LLC" },
      "success",
    ],
    ["unreachable", { reachable: false, companyMatches: false, message: "Tally is not reachable" }, "error"],
    [
      "another company",
      { reachable: true, companyMatches: false, message: "Company Velk Trading LLC not open in Tally" },
      "error",
    ],
  ] as const)("%s", async (_name, reply, kind) => {
    api.testTallyConnection.mockResolvedValue(reply);
    await setup();
    await click("Test connection");
    await waitFor(() => expect(toast[kind]).toHaveBeenCalledWith(reply.message));
    expect(toast[kind === "success" ? "error" : "success"]).not.toHaveBeenCalled();
  });

  it("a failed command shows its error", async () => {
    api.testTallyConnection.mockRejectedValue(new Error("Request timed out"));
    await setup();
    await click("Test connection");
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Request timed out"));
  });

  it("is disabled while it runs", async () => {
    let answer: (value: unknown) => void = () => undefined;
    api.testTallyConnection.mockReturnValue(new Promise((resolve) => (answer = resolve)));
    await setup();
    await click("Test connection");
    expect(screen.getByRole("button", { name: "Test connection" })).toBeDisabled();
    await act(async () => answer({ reachable: true, companyMatches: true, message: "ok" }));
    await waitFor(() => expect(screen.getByRole("button", { name: "Test connection" })).toBeEnabled());
  });
});

describe("TallySettingsCard ledger sync", () => {
  it.each([
    ["a good sync", { ...SYNCED, ledgerCount: 20 }, ["success", "Synced 20 ledgers"], "20 ledgers synced"],
    [
      "a failed sync with an error",
      { ...SYNCED, status: "FAILED", error: "Tally not reachable" },
      ["error", "Tally not reachable"],
      "(FAILED) — Tally not reachable",
    ],
    [
      "a sync that is not OK and says nothing",
      { ...SYNCED, ledgerCount: 7, status: "PARTIAL", error: null },
      null,
      "7 ledgers synced",
    ],
  ] as const)("%s", async (_name, reply, shown, lineHas) => {
    api.startTallyLedgerSync.mockResolvedValue(reply);
    await setup();
    await click("Sync ledgers");
    await waitFor(() => expect(syncLine()).toContain(lineHas));
    if (shown) expect(toast[shown[0]]).toHaveBeenCalledWith(shown[1]);
    else expect([...toast.success.mock.calls, ...toast.error.mock.calls]).toEqual([]);
  });

  it("a failed sync command shows its error and keeps the line", async () => {
    api.startTallyLedgerSync.mockRejectedValue(new Error("Sync already running"));
    await setup();
    await click("Sync ledgers");
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Sync already running"));
    expect(syncLine()).toContain("12 ledgers synced");
  });

  it("reads the status again when a sync finishes elsewhere; a failed read is ignored", async () => {
    await setup();
    api.getTallySyncStatus.mockResolvedValue({ ...SYNCED, ledgerCount: 40 });
    await act(async () => emitWindowEvent(TALLY_SYNC_DONE));
    await waitFor(() => expect(syncLine()).toContain("40 ledgers synced"));
    const failedRead = Promise.reject(new Error("offline"));
    api.getTallySyncStatus.mockReturnValue(failedRead);
    await act(async () => emitWindowEvent(TALLY_SYNC_DONE));
    // The failed read's answer has come and gone; the line stays.
    await act(() => failedRead.catch(() => undefined));
    expect(api.getTallySyncStatus).toHaveBeenCalledTimes(3);
    expect(syncLine()).toContain("40 ledgers synced");
  });

  it("no sync line before a status is held", async () => {
    const noStatus = Promise.resolve(null);
    api.getTallySyncStatus.mockReturnValue(noStatus);
    await setup({ synced: false });
    await act(() => noStatus);
    expect(screen.queryByTestId("tally-sync-line")).toBeNull();
  });
});

describe("TallySettingsCard leaving with unsaved settings", () => {
  const leave = async () => {
    const proceed = vi.fn();
    await act(async () => requestLeave(proceed));
    return proceed;
  };
  const question = () => screen.queryByRole("alertdialog", { name: "Unsaved Changes" });

  it("leaves at once when nothing was typed, or when the typing was undone", async () => {
    await setup();
    expect(await leave()).toHaveBeenCalledTimes(1);
    type("Company name", "Other");
    type("Company name", "Velk Trading LLC");
    expect(await leave()).toHaveBeenCalledTimes(1);
    expect(question()).toBeNull();
  });

  it.each([
    ["Company name", "Velk Group"],
    ["TT charge (AED)", "60"],
    ["Receipt ledger groups (comma separated)", "Sundry Debtors, Income"],
  ])("typed %s: asks; Stay keeps the text, Discard restores the stored value and leaves", async (label, typed) => {
    await setup();
    const before = input(label).value;
    input(label).focus();
    type(label, typed);
    const stayed = await leave();
    expect(question()).toBeInTheDocument();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Stay" })));
    expect(stayed).not.toHaveBeenCalled();
    // The question gives the focus back once it has closed.
    await waitFor(() => expect(input(label)).toHaveFocus());
    expect(input(label)).toHaveValue(typed);
    const discarded = await leave();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Discard" })));
    expect(discarded).toHaveBeenCalledTimes(1);
    expect(input(label)).toHaveValue(before);
    expect(api.saveTallySettings).not.toHaveBeenCalled();
  });

  it("Save & Close saves and then leaves; a refused save stays", async () => {
    await setup();
    type("Company name", "Velk Group");
    api.saveTallySettings.mockRejectedValueOnce(new Error("Permission denied"));
    const refused = await leave();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Save & Close" })));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Permission denied"));
    expect(refused).not.toHaveBeenCalled();
    const saved = await leave();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Save & Close" })));
    await waitFor(() => expect(saved).toHaveBeenCalledTimes(1));
    expect(api.saveTallySettings).toHaveBeenLastCalledWith({ ...STORED, companyName: "Velk Group" });
    expect(await leave()).toHaveBeenCalledTimes(1);
  });
});
