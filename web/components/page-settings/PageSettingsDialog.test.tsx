import "@/tests/domStubs";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DATA_CHANGED, WS_RECONNECTED, emitWindowEvent } from "@/lib/events";
import type { DocumentConfig, PageConfig } from "@/lib/types";
import { queryWrapper } from "@/tests/queryWrapper";

// A stand-in of the server's settings; each read can be made to fail.
const server = vi.hoisted(() => ({
  configs: [] as DocumentConfig[],
  pageConfig: null as PageConfig | null,
  settings: {} as Record<string, string>,
  failRead: null as string | null,
  failSave: null as string | null,
  saved: [] as { command: string; args: unknown[] }[],
  /** While set, the page configuration's read waits for it. */
  held: null as Promise<void> | null,
  /** While set, the page configuration's save waits for it. */
  heldSave: null as Promise<void> | null,
  /** How many reads of the page configuration have answered. */
  pageReads: 0,
}));
const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock("sonner", () => ({ toast: toasts }));
vi.mock("@/lib/logger", () => ({ logger: { error: vi.fn(), info: vi.fn(), warn: vi.fn(), debug: vi.fn() } }));
vi.mock("@/lib/api", () => {
  const read = async <T,>(name: string, value: () => T) => {
    if (server.failRead === name) throw new Error(`${name} failed`);
    return value();
  };
  const save =
    (command: string) =>
    async (...args: unknown[]) => {
      if (server.failSave === command) throw new Error(`${command} refused`);
      if (command === "save_page_config" && server.heldSave) await server.heldSave;
      server.saved.push({ command, args });
      if (command === "save_page_config") server.pageConfig = args[1] as PageConfig;
      return null;
    };
  return {
    formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
    getDocumentConfigs: () => read("configs", () => server.configs),
    getPageConfig: async () => {
      if (server.held) await server.held;
      const config = await read("page", () => server.pageConfig);
      server.pageReads += 1;
      return config;
    },
    getAppSetting: (key: string) =>
      read(key === "dateFormat" ? "dateFormat" : "required", () =>
        key in server.settings ? { key, value: server.settings[key] } : null,
      ),
    saveDocumentConfig: save("save_document_config"),
    savePageConfig: save("save_page_config"),
    saveRequiredFields: save("save_required_fields"),
  };
});

const { PageSettingsDialog } = await import("./PageSettingsDialog");

/**
 * Opens the dialog and waits until the settings have been read: its controls
 * are enabled, or it says why they could not be read. `read: false` waits only
 * for the dialog.
 */
async function openDialog(tableId = "bank-payments", records: Record<string, unknown>[] = [], { read = true } = {}) {
  render(<PageSettingsDialog tableId={tableId} records={records} />, { wrapper: queryWrapper().wrapper });
  fireEvent.click(screen.getByRole("button", { name: "Settings" }));
  await screen.findByText("Page Settings");
  if (!read) return;
  await waitFor(() => {
    const save = screen.queryByRole("button", { name: "Save Settings" });
    expect(screen.queryByRole("alert") !== null || (save !== null && !save.hasAttribute("disabled"))).toBe(true);
  });
}
const dialogClosed = () => waitFor(() => expect(screen.queryByText("Page Settings")).toBeNull());

const switchNamed = (name: string) => screen.getByRole("switch", { name });

beforeEach(() => {
  server.configs = [];
  server.pageConfig = null;
  server.settings = {};
  server.failRead = null;
  server.failSave = null;
  server.saved = [];
  server.held = null;
  server.heldSave = null;
  server.pageReads = 0;
  toasts.success.mockReset();
  toasts.error.mockReset();
});
afterEach(cleanup);

describe("reading the settings", () => {
  it.each(["configs", "page", "required"])("shows why the %s read failed and offers no save", async (failing) => {
    server.failRead = failing;
    await openDialog();
    expect(screen.getByRole("alert").textContent).toContain(`${failing} failed`);
    expect(screen.queryByRole("button", { name: "Save Settings" })).toBeNull();
    expect(screen.queryByText("DOCUMENT TYPE SETTINGS")).toBeNull();
  });

  it("refuses an unreadable stored required-fields map instead of showing it empty", async () => {
    server.settings["requiredFields:BANK_PAYMENT"] = "{broken";
    await openDialog();
    expect(screen.getByRole("alert").textContent).toContain("The stored required fields cannot be read");
    expect(screen.queryByRole("button", { name: "Save Settings" })).toBeNull();
  });

  it("shows the stored configuration: types, mandatory switch, page switches and required fields", async () => {
    server.configs = [
      {
        mainType: "BANK_PAYMENT",
        documentType: "INVOICE",
        namingFormat: "{pvNo}_{date}",
        isRequired: true,
        requiredFor: "CHEQUE",
      },
    ];
    server.pageConfig = { allowSavingWithoutDocs: true, slNoConfig: { restartEveryYear: false } };
    server.settings["requiredFields:BANK_PAYMENT"] = '{"pvNo":["TT"]}';
    server.settings.dateFormat = "dd-MM-yyyy";
    await openDialog("bank-payments", [{ pvNo: "77", pvDate: "2025-03-07T00:00:00.000Z" }]);
    expect(screen.getByRole("checkbox", { name: "INVOICE" }).getAttribute("data-state")).toBe("checked");
    expect(switchNamed("All selected documents are mandatory").getAttribute("data-state")).toBe("checked");
    expect(switchNamed("Allow saving without uploading all required documents").getAttribute("data-state")).toBe("checked");
    expect(switchNamed("Restart Serial Number Every Year").getAttribute("data-state")).toBe("unchecked");
    expect(switchNamed("PV No").getAttribute("data-state")).toBe("checked");
    expect(screen.getByRole("checkbox", { name: "TT" }).getAttribute("data-state")).toBe("checked");

    fireEvent.click(screen.getByRole("button", { name: /INVOICE/ }));
    expect(screen.getByText("77_07-03-2025.pdf")).toBeTruthy();
  });

  it("keeps every control disabled until the settings have been read", async () => {
    server.pageConfig = { allowSavingWithoutDocs: true, slNoConfig: { restartEveryYear: false } };
    let release = () => undefined as void;
    server.held = new Promise<void>((done) => (release = done));
    await openDialog("bank-payments", [], { read: false });
    const controls = [
      screen.getByRole("checkbox", { name: "INVOICE" }),
      switchNamed("Allow saving without uploading all required documents"),
      switchNamed("Restart Serial Number Every Year"),
      switchNamed("PV No"),
    ];
    expect(controls.map((control) => control.matches(":disabled"))).toEqual([true, true, true, true]);
    expect((screen.getByRole("button", { name: "Save Settings" }) as HTMLButtonElement).disabled).toBe(true);

    release();
    await waitFor(() => expect(controls.map((control) => control.matches(":disabled"))).toEqual([false, false, false, false]));
    expect(switchNamed("Restart Serial Number Every Year").getAttribute("data-state")).toBe("unchecked");
  });

  it("shows what another window saved, read after a reconnection, in the parts not changed here", async () => {
    server.pageConfig = { allowSavingWithoutDocs: false, slNoConfig: { restartEveryYear: true } };
    await openDialog();
    fireEvent.click(screen.getByRole("checkbox", { name: "INVOICE" }));
    fireEvent.click(switchNamed("PV No"));
    fireEvent.click(screen.getByRole("checkbox", { name: "TT" }));
    server.pageConfig = { allowSavingWithoutDocs: true, slNoConfig: { restartEveryYear: true } };
    server.configs = [
      { mainType: "BANK_PAYMENT", documentType: "CHEQUE_COPY", namingFormat: "", isRequired: false, requiredFor: null },
    ];
    server.settings["requiredFields:BANK_PAYMENT"] = '{"pvNo":["CASH"],"chequeNo":["CHEQUE"]}';

    act(() => emitWindowEvent(WS_RECONNECTED, { userResumed: true }));
    await waitFor(() =>
      expect(switchNamed("Allow saving without uploading all required documents").getAttribute("data-state")).toBe("checked"),
    );
    // Each document type and each required field is a setting of its own: those changed here stay as chosen,
    // the others show what the other window saved.
    await waitFor(() =>
      expect(screen.getByRole("checkbox", { name: "CHEQUE COPY" }).getAttribute("data-state")).toBe("checked"),
    );
    expect(screen.getByRole("checkbox", { name: "INVOICE" }).getAttribute("data-state")).toBe("checked");
    expect(switchNamed("Cheque No").getAttribute("data-state")).toBe("checked");
    const requiredTypes = (field: string) =>
      [...document.querySelectorAll(`[data-slot="required-field"][data-field="${field}"] [role="checkbox"]`)]
        .filter((box) => box.getAttribute("data-state") === "checked")
        .map((box) => box.parentElement?.textContent);
    expect(requiredTypes("chequeNo")).toEqual(["CHEQUE"]);
    expect(requiredTypes("pvNo")).toEqual(["TT"]);
  });

  it("keeps the switch changed here and shows the other as another admin saves it", async () => {
    server.pageConfig = { allowSavingWithoutDocs: false, slNoConfig: { restartEveryYear: true } };
    await openDialog();
    fireEvent.click(switchNamed("Restart Serial Number Every Year"));
    const allow = () => switchNamed("Allow saving without uploading all required documents").getAttribute("data-state");
    for (const allowed of [true, false]) {
      server.pageConfig = { allowSavingWithoutDocs: allowed, slNoConfig: { restartEveryYear: true } };
      act(() => emitWindowEvent(DATA_CHANGED, { key: "pageConfig" }));
      await waitFor(() => expect(allow()).toBe(allowed ? "checked" : "unchecked"));
      expect(switchNamed("Restart Serial Number Every Year").getAttribute("data-state")).toBe("unchecked");
    }
  });

  it("reads the settings again on Retry after a failed read", async () => {
    server.failRead = "page";
    server.pageConfig = { allowSavingWithoutDocs: true, slNoConfig: { restartEveryYear: false } };
    await openDialog();
    expect(screen.getByRole("alert").textContent).toContain("The settings could not be read: page failed");
    server.failRead = null;
    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    await waitFor(() => expect(screen.getByRole("button", { name: "Save Settings" })).toBeEnabled());
    expect(screen.queryByRole("alert")).toBeNull();
    expect(switchNamed("Restart Serial Number Every Year").getAttribute("data-state")).toBe("unchecked");
  });

  it("shows a discarded switch as stored when opened again without a stored page configuration", async () => {
    await openDialog();
    fireEvent.click(switchNamed("Restart Serial Number Every Year"));
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    fireEvent.click(await screen.findByRole("button", { name: "Discard" }));
    await dialogClosed();

    fireEvent.click(screen.getByRole("button", { name: "Settings" }));
    await waitFor(() => expect(switchNamed("Restart Serial Number Every Year")).toBeEnabled());
    expect(switchNamed("Restart Serial Number Every Year").getAttribute("data-state")).toBe("checked");
  });

  it("has no field requirements for the daily deposits", async () => {
    await openDialog("bank-daily-deposits");
    expect(screen.getByText("No configurable fields for this page type.")).toBeTruthy();
    expect(screen.getByRole("checkbox", { name: "DEPOSIT SLIP" })).toBeTruthy();
  });
});

describe("saving", () => {
  it("saves without a stored page configuration as not allowing rows without documents", async () => {
    await openDialog();
    expect(switchNamed("Allow saving without uploading all required documents").getAttribute("data-state")).toBe("unchecked");
    fireEvent.click(screen.getByRole("button", { name: "Save Settings" }));
    await dialogClosed();
    expect(server.saved.find((call) => call.command === "save_page_config")?.args).toEqual([
      "bank-payments",
      { allowSavingWithoutDocs: false, slNoConfig: { restartEveryYear: true } },
    ]);
    expect(toasts.success).toHaveBeenCalledWith("Settings saved successfully");
  });

  it("keeps each type's payment types, sends the edited ones and the required fields", async () => {
    server.configs = [
      { mainType: "BANK_PAYMENT", documentType: "INVOICE", namingFormat: "", isRequired: false, requiredFor: "CHEQUE" },
      { mainType: "BANK_PAYMENT", documentType: "CHEQUE_COPY", namingFormat: "", isRequired: false, requiredFor: "TT" },
    ];
    await openDialog();
    fireEvent.click(screen.getByRole("checkbox", { name: "PAYMENT VOUCHER" }));
    fireEvent.click(switchNamed("All selected documents are mandatory"));
    fireEvent.click(screen.getByRole("button", { name: /CHEQUE COPY/ }));
    fireEvent.click(screen.getByRole("button", { name: "PV No" }));
    fireEvent.click(switchNamed("Cheque No"));
    fireEvent.click(screen.getByRole("checkbox", { name: "CASH" }));
    fireEvent.click(screen.getByRole("button", { name: "Save Settings" }));
    await dialogClosed();
    const documents = server.saved.filter((call) => call.command === "save_document_config").map((call) => call.args);
    expect(documents).toEqual([
      ["BANK_PAYMENT", "INVOICE", { namingFormat: "", isRequired: true, requiredFor: "CHEQUE" }],
      ["BANK_PAYMENT", "CHEQUE_COPY", { namingFormat: "{pvNo}", isRequired: true, requiredFor: "TT" }],
      ["BANK_PAYMENT", "PAYMENT_VOUCHER", { namingFormat: "", isRequired: true, requiredFor: null }],
    ]);
    expect(server.saved.find((call) => call.command === "save_required_fields")?.args).toEqual([
      "BANK_PAYMENT",
      { chequeNo: ["CASH"] },
    ]);
  });

  it("writes only what it changed over what another window saved since it opened", async () => {
    server.configs = [
      { mainType: "BANK_PAYMENT", documentType: "INVOICE", namingFormat: "INV", isRequired: false, requiredFor: null },
    ];
    server.pageConfig = { allowSavingWithoutDocs: true, slNoConfig: { restartEveryYear: true } };
    await openDialog();
    // Window B saves meanwhile: mandatory documents, no saving without them, a required field.
    server.configs = [{ ...server.configs[0], isRequired: true }];
    server.pageConfig = { allowSavingWithoutDocs: false, slNoConfig: { restartEveryYear: true } };
    server.settings["requiredFields:BANK_PAYMENT"] = '{"pvNo":["TT"]}';

    fireEvent.click(switchNamed("Restart Serial Number Every Year"));
    fireEvent.click(screen.getByRole("button", { name: "Save Settings" }));
    await dialogClosed();
    expect(server.saved).toEqual([
      {
        command: "save_page_config",
        args: ["bank-payments", { allowSavingWithoutDocs: false, slNoConfig: { restartEveryYear: false } }],
      },
    ]);
    expect(toasts.success).toHaveBeenCalledWith("Settings saved successfully");
  });

  it("tells its changes by the settings they were made over, when another window's save is read while it is open", async () => {
    server.pageConfig = { allowSavingWithoutDocs: false, slNoConfig: { restartEveryYear: true } };
    await openDialog();
    fireEvent.click(switchNamed("Restart Serial Number Every Year"));
    // Window B allows saving without documents; the dialog reads it after a reconnection.
    server.pageConfig = { allowSavingWithoutDocs: true, slNoConfig: { restartEveryYear: true } };
    act(() => emitWindowEvent(WS_RECONNECTED, { userResumed: true }));
    await waitFor(() => expect(server.pageReads).toBe(2));
    await act(async () => undefined);

    fireEvent.click(screen.getByRole("button", { name: "Save Settings" }));
    await dialogClosed();
    expect(server.saved).toEqual([
      {
        command: "save_page_config",
        args: ["bank-payments", { allowSavingWithoutDocs: true, slNoConfig: { restartEveryYear: false } }],
      },
    ]);
  });

  it("keeps a switch flipped while the save runs, unsaved, in the open dialog, and asks before it is dropped", async () => {
    server.pageConfig = { allowSavingWithoutDocs: false, slNoConfig: { restartEveryYear: true } };
    let answer = () => undefined as void;
    server.heldSave = new Promise<void>((done) => (answer = done));
    await openDialog();
    fireEvent.click(switchNamed("Restart Serial Number Every Year"));
    fireEvent.click(screen.getByRole("button", { name: "Save Settings" }));
    await screen.findByText("Saving...");
    fireEvent.click(switchNamed("Allow saving without uploading all required documents"));
    await act(async () => answer());

    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith("Settings saved successfully"));
    expect(server.saved.map((call) => call.args)).toEqual([
      ["bank-payments", { allowSavingWithoutDocs: false, slNoConfig: { restartEveryYear: false } }],
    ]);
    // The dialog stays with the switch flipped meanwhile; the saved one shows as stored.
    await waitFor(() => expect(screen.getByRole("button", { name: "Save Settings" })).toBeEnabled());
    expect(switchNamed("Allow saving without uploading all required documents").getAttribute("data-state")).toBe("checked");
    expect(switchNamed("Restart Serial Number Every Year").getAttribute("data-state")).toBe("unchecked");
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    fireEvent.click(await screen.findByRole("button", { name: "Keep editing" }));

    server.heldSave = null;
    fireEvent.click(screen.getByRole("button", { name: "Save Settings" }));
    await dialogClosed();
    expect(server.saved.map((call) => call.args)[1]).toEqual([
      "bank-payments",
      { allowSavingWithoutDocs: true, slNoConfig: { restartEveryYear: false } },
    ]);
  });

  it("closes once saved when nothing was changed meanwhile, though another window's save was read while it ran", async () => {
    server.pageConfig = { allowSavingWithoutDocs: false, slNoConfig: { restartEveryYear: true } };
    let answer = () => undefined as void;
    server.heldSave = new Promise<void>((done) => (answer = done));
    await openDialog();
    fireEvent.click(switchNamed("Restart Serial Number Every Year"));
    fireEvent.click(screen.getByRole("button", { name: "Save Settings" }));
    await screen.findByText("Saving...");
    server.configs = [
      { mainType: "BANK_PAYMENT", documentType: "CHEQUE_COPY", namingFormat: "", isRequired: false, requiredFor: null },
    ];
    act(() => emitWindowEvent(DATA_CHANGED, { key: "documentConfigs" }));
    await waitFor(() =>
      expect(screen.getByRole("checkbox", { name: "CHEQUE COPY" }).getAttribute("data-state")).toBe("checked"),
    );
    await act(async () => answer());
    await dialogClosed();
    expect(toasts.success).toHaveBeenCalledWith("Settings saved successfully");
  });

  it("stays open with the error when a save fails", async () => {
    server.failSave = "save_page_config";
    await openDialog();
    fireEvent.click(screen.getByRole("button", { name: "Save Settings" }));
    await waitFor(() => expect(toasts.error).toHaveBeenCalledWith("save_page_config refused"));
    expect(screen.getByText("Page Settings")).toBeTruthy();
    expect(toasts.success).not.toHaveBeenCalled();
  });
});

describe("closing", () => {
  const pressEscape = () => fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });

  it("closes at once without edits, and asks before Escape drops edited settings", async () => {
    await openDialog();
    pressEscape();
    await dialogClosed();

    fireEvent.click(screen.getByRole("button", { name: "Settings" }));
    await waitFor(() => expect(screen.getByRole("checkbox", { name: "INVOICE" })).toBeEnabled());
    fireEvent.click(screen.getByRole("checkbox", { name: "INVOICE" }));
    pressEscape();
    expect(await screen.findByText("Discard changes?")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Keep editing" }));
    await waitFor(() => expect(screen.queryByText("Discard changes?")).toBeNull());
    expect(screen.getByRole("checkbox", { name: "INVOICE" }).getAttribute("data-state")).toBe("checked");

    pressEscape();
    fireEvent.click(await screen.findByRole("button", { name: "Discard" }));
    await dialogClosed();
    expect(server.saved).toEqual([]);
  });
});
