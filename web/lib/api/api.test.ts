import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The bridge stand-in answers native calls with `reply`; the web log's own
// `log_message` calls are recorded apart, as what reached the native log.
const invoke = vi.fn();
vi.mock("../bridge", () => ({
  BRIDGE_UNAVAILABLE: "bridge unavailable",
  invoke: (...args: unknown[]) => invoke(...args),
}));

const api = await import("./index");
const { wsClient } = await import("../wsClient");
const { CLIENT_ID } = await import("../clientId");

let sent: { command: string; params: Record<string, unknown> }[];
let reply: unknown;
let nativeCalls: [string, Record<string, unknown>][];
let logLines: { level: string; message: string }[];
let nativeFailure: unknown;

const log = {
  texts: (level?: string) => logLines.filter((l) => !level || l.level === level).map((l) => l.message),
  clear: () => {
    logLines.length = 0;
  },
};

beforeEach(() => {
  sent = [];
  reply = null;
  nativeCalls = [];
  logLines = [];
  nativeFailure = undefined;
  invoke.mockReset();
  invoke.mockImplementation(async (command: string, args: Record<string, unknown>) => {
    if (command === "log_message") {
      logLines.push(args as { level: string; message: string });
      return null;
    }
    nativeCalls.push([command, args]);
    if (nativeFailure !== undefined) throw nativeFailure;
    return reply;
  });
  wsClient.setStatus({ connected: true, state: "connected", url: null });
  vi.spyOn(wsClient, "sendCommand").mockImplementation(async (command, params) => {
    sent.push({ command, params: params ?? {} });
    return reply as never;
  });
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  wsClient.setStatus({ connected: false, state: "disconnected", url: null, error: null });
});

type Row = [string, unknown[], string, Record<string, unknown>];

// Every server command of the layer: export, arguments, command, parameters (without client_id).
const serverCommands: Row[] = [
  ["getUpdateInfo", ["darwin", "3.2.8"], "get_update_info", { platform: "darwin", currentVersion: "3.2.8" }],
  ["checkAdmin", [], "check_admin", {}],
  ["setupAdmin", [{ name: " Ann ", pin: "1234" }], "setup_admin", { name: " Ann ", pin: "1234" }],
  ["getCurrentUser", [], "get_current_user", {}],
  ["getUsers", [], "get_users", {}],
  ["createUser", [{ name: "B" }], "create_user", { request: { name: "B" } }],
  ["updateUser", ["u1", { name: "C" }], "update_user", { id: "u1", request: { name: "C" } }],
  ["deleteUser", ["u1"], "delete_user", { id: "u1" }],
  [
    "saveUserPermissions",
    ["u1", [{ tableId: "t" }]],
    "save_user_permissions",
    { request: { userId: "u1", permissions: [{ tableId: "t" }] } },
  ],
  ["getPendingNotifications", [], "get_pending_notifications", { limit: 50 }],
  ["getPendingNotifications", [5], "get_pending_notifications", { limit: 5 }],
  ["markNotificationsRead", [["n1"]], "mark_notifications_read", { ids: ["n1"] }],
  ["getActionItems", [], "get_action_items", { limit: 50 }],
  ["clearActionItems", [["a1"]], "clear_action_items", { ids: ["a1"] }],
  ["getUserShortcuts", [], "get_user_shortcuts", {}],
  [
    "saveUserShortcuts",
    [[{ actionId: "x", binding: "Mod+K" }]],
    "save_user_shortcuts",
    { request: { shortcuts: [{ actionId: "x", binding: "Mod+K" }] } },
  ],
  ["getBankPayments", [2025], "get_bank_payments", { year: 2025 }],
  ["createBankPayment", [{ amount: 1 }], "create_bank_payment", { request: { amount: 1 } }],
  ["updateBankPayment", ["p1", { amount: 2 }], "update_bank_payment", { id: "p1", request: { amount: 2 } }],
  ["deleteBankPayment", ["p1"], "delete_bank_payment", { id: "p1" }],
  ["deleteBankPaymentsBatch", [["p1", "p2"]], "delete_bank_payments_batch", { ids: ["p1", "p2"] }],
  ["getBankReceipts", [2025], "get_bank_receipts", { year: 2025 }],
  ["createBankReceipt", [{ amount: 1 }], "create_bank_receipt", { request: { amount: 1 } }],
  ["updateBankReceipt", ["r1", { amount: 2 }], "update_bank_receipt", { id: "r1", request: { amount: 2 } }],
  ["deleteBankReceipt", ["r1"], "delete_bank_receipt", { id: "r1" }],
  ["deleteBankReceiptsBatch", [["r1"]], "delete_bank_receipts_batch", { ids: ["r1"] }],
  ["getBankDailyDeposits", [2025], "get_bank_daily_deposits", { year: 2025 }],
  ["createBankDailyDeposit", [{ id: "d1" }], "create_bank_daily_deposit", { request: { id: "d1" } }],
  ["updateBankDailyDeposit", ["d1", { amount: 2 }], "update_bank_daily_deposit", { id: "d1", request: { amount: 2 } }],
  ["deleteBankDailyDeposit", ["d1"], "delete_bank_daily_deposit", { id: "d1" }],
  ["deleteBankDailyDepositsBatch", [["d1"]], "delete_bank_daily_deposits_batch", { ids: ["d1"] }],
  ["getNextSlNo", ["BANK_PAYMENT", 2025], "get_next_slno", { entityType: "BANK_PAYMENT", year: 2025 }],
  [
    "checkFieldUniqueness",
    ["BANK_PAYMENT", "pvNo", "PV1", 2025, "p1"],
    "check_unique_value",
    { entityType: "BANK_PAYMENT", field: "pvNo", value: "PV1", year: 2025, excludeId: "p1" },
  ],
  [
    "checkFieldUniqueness",
    ["BANK_PAYMENT", "pvNo", "PV1", 2025, ""],
    "check_unique_value",
    { entityType: "BANK_PAYMENT", field: "pvNo", value: "PV1", year: 2025, excludeId: null },
  ],
  [
    "checkFieldUniqueness",
    ["BANK_PAYMENT", "pvNo", "PV1", 2025],
    "check_unique_value",
    { entityType: "BANK_PAYMENT", field: "pvNo", value: "PV1", year: 2025, excludeId: null },
  ],
  ["canUserDeleteRecord", ["bank-payments"], "can_user_delete_record", { tableId: "bank-payments" }],
  ["getBankStatements", [2025], "get_bank_statements", { year: 2025 }],
  ["getBankStatements", [], "get_bank_statements", { year: null }],
  ["getStatementImports", [], "get_statement_imports", {}],
  ["previewBankStatementImport", [[{ a: 1 }]], "preview_bank_statement_import", { rows: [{ a: 1 }] }],
  [
    "importBankStatement",
    [[{ a: 1 }], "s.xlsx", [1, 2], { m: 1 }],
    "import_bank_statement",
    { rows: [{ a: 1 }], sourceFile: "s.xlsx", fileData: [1, 2], meta: { m: 1 } },
  ],
  ["previewDeleteStatementImport", ["b1"], "preview_delete_statement_import", { importBatchId: "b1" }],
  ["deleteStatementImport", ["b1"], "delete_statement_import", { importBatchId: "b1", force: false }],
  ["deleteStatementImport", ["b1", true], "delete_statement_import", { importBatchId: "b1", force: true }],
  ["previewReconciliation", [], "preview_reconciliation", { year: null }],
  ["confirmReconciliation", [[{ statementId: "s" }]], "confirm_reconciliation", { matches: [{ statementId: "s" }] }],
  ["getRecoEntry", ["BANK_RECEIPT", "r1"], "get_reco_entry", { entityType: "BANK_RECEIPT", entityId: "r1" }],
  ["previewAutoAdd", ["BANK_PAYMENT"], "preview_auto_add", { entityType: "BANK_PAYMENT", year: null }],
  ["previewAutoAdd", ["BANK_PAYMENT", 2024], "preview_auto_add", { entityType: "BANK_PAYMENT", year: 2024 }],
  [
    "confirmAutoAdd",
    [{ adds: [1], ignoredStatementIds: ["i"], unignoredStatementIds: ["u"], extra: true }],
    "confirm_auto_add",
    { adds: [1], ignoredStatementIds: ["i"], unignoredStatementIds: ["u"] },
  ],
  ["previewTallyMatch", [2025], "preview_tally_match", { request: { year: 2025 } }],
  ["confirmTallyMatch", [{ year: 2025, rows: [] }], "confirm_tally_match", { request: { year: 2025, rows: [] } }],
  ["getTallySettings", [], "get_tally_settings", {}],
  ["saveTallySettings", [{ enabled: true }], "save_tally_settings", { request: { enabled: true } }],
  ["testTallyConnection", [], "test_tally_connection", {}],
  ["startTallyLedgerSync", [], "start_tally_ledger_sync", {}],
  ["getTallySyncStatus", [], "get_tally_sync_status", {}],
  ["listTallyLedgers", ["payment"], "list_tally_ledgers", { filter: "payment" }],
  ["tallyPreviewPost", [{ entityId: "e" }], "tally_preview_post", { request: { entityId: "e" } }],
  ["tallyPost", [{ entityId: "e" }], "tally_post", { request: { entityId: "e" } }],
  [
    "tallyRevertReconciliation",
    [{ entityId: "e" }],
    "tally_revert_reconciliation",
    { request: { entityId: "e", confirm: true } },
  ],
  ["getTallyPost", ["BANK_PAYMENT", "e"], "get_tally_post", { request: { entityType: "BANK_PAYMENT", entityId: "e" } }],
  [
    "attachDocumentToRecord",
    ["BANK_PAYMENT", "p1", "a/b.pdf", "INVOICE", "batch"],
    "attach_document_to_record",
    { entityType: "BANK_PAYMENT", id: "p1", filePath: "a/b.pdf", documentType: "INVOICE", batchId: "batch" },
  ],
  [
    "deleteAttachment",
    ["BANK_PAYMENT", "p1", "a/b.pdf", "batch"],
    "delete_attachment",
    { entityType: "BANK_PAYMENT", id: "p1", filePath: "a/b.pdf", batchId: "batch" },
  ],
  [
    "replaceDocument",
    ["BANK_PAYMENT", "p1", "old", "new", "INVOICE", "batch"],
    "replace_document",
    { entityType: "BANK_PAYMENT", id: "p1", oldFilePath: "old", newFilePath: "new", documentType: "INVOICE", batchId: "batch" },
  ],
  ["getRecordDocuments", ["BANK_PAYMENT", "p1"], "get_record_documents", { entityType: "BANK_PAYMENT", entityId: "p1" }],
  ["getRecentDocuments", ["BANK_PAYMENT"], "get_recent_documents", { entityType: "BANK_PAYMENT", limit: 50 }],
  ["getDocumentsByPaths", [["a", "b"]], "get_documents_by_paths", { paths: ["a", "b"] }],
  [
    "getSuggestedDocuments",
    ["party", "INVOICE"],
    "get_suggested_documents",
    { partyKey: "party", docType: "INVOICE", limit: 5 },
  ],
  ["getDocumentConfigs", ["BANK_PAYMENT"], "get_document_configs", { mainType: "BANK_PAYMENT" }],
  [
    "saveDocumentConfig",
    ["BANK_PAYMENT", "INVOICE", { isRequired: true }],
    "save_document_config",
    { mainType: "BANK_PAYMENT", documentType: "INVOICE", request: { isRequired: true } },
  ],
  [
    "createMobileUploadSession",
    ["BANK_PAYMENT", "INVOICE", "p1"],
    "create_mobile_upload_session",
    { mainType: "BANK_PAYMENT", subType: "INVOICE", recordId: "p1" },
  ],
  ["getMobileUploadSession", ["s1"], "get_mobile_upload_session", { sessionId: "s1" }],
  ["getMobileUploadFiles", ["s1"], "get_mobile_upload_files", { sessionId: "s1" }],
  ["deleteMobileUploadFile", ["f1"], "delete_mobile_upload_file", { fileId: "f1" }],
  ["cancelMobileUploadSession", ["s1"], "cancel_mobile_upload_session", { sessionId: "s1" }],
  ["completeMobileUpload", ["s1", ["a.jpg"]], "complete_mobile_upload", { sessionId: "s1", fileNames: ["a.jpg"] }],
  ["completeMobileUpload", ["s1", []], "complete_mobile_upload", { sessionId: "s1" }],
  ["completeMobileUpload", ["s1"], "complete_mobile_upload", { sessionId: "s1" }],
  [
    "getRecentActivities",
    [{ year: 2025, limit: 30, offset: 0 }],
    "get_recent_activities",
    { year: 2025, limit: 30, offset: 0 },
  ],
  ["getUndoableActions", [{ limit: 5 }], "get_undoable_actions", { limit: 5 }],
  ["getAuditLogs", ["BANK_PAYMENT", "p1"], "get_audit_logs", { entityType: "BANK_PAYMENT", entityId: "p1" }],
  ["undoLastAction", [], "undo_last_action", { userId: null }],
  ["undoLastAction", ["u1"], "undo_last_action", { userId: "u1" }],
  ["redoLastAction", [], "redo_last_action", { userId: null }],
  ["undoAction", ["BANK_PAYMENT", "p1"], "undo_action", { entityType: "BANK_PAYMENT", entityId: "p1" }],
  ["redoAction", ["BANK_PAYMENT", "p1"], "redo_action", { entityType: "BANK_PAYMENT", entityId: "p1" }],
  ["undoBatch", ["b1"], "undo_batch", { batchId: "b1" }],
  ["redoBatch", ["b1"], "redo_batch", { batchId: "b1" }],
  ["getPageConfig", ["bank-payments"], "get_page_config", { tableId: "bank-payments" }],
  ["savePageConfig", ["bank-payments", { a: 1 }], "save_page_config", { tableId: "bank-payments", request: { a: 1 } }],
  ["getTablePreferences", ["bank-reconciliation"], "get_table_preferences", { tableId: "bank-reconciliation" }],
  [
    "saveTablePreferences",
    ["t", { columnOrder: [] }, { a: "date" }],
    "save_table_preferences",
    { tableId: "t", request: { settings: { columnOrder: [] }, columnTypes: { a: "date" } } },
  ],
  ["getRequiredFields", ["BANK_PAYMENT"], "get_app_setting", { key: "requiredFields:BANK_PAYMENT" }],
  [
    "saveRequiredFields",
    ["BANK_PAYMENT", { CHEQUE: ["pvNo"] }],
    "save_app_setting",
    { key: "requiredFields:BANK_PAYMENT", request: { value: '{"CHEQUE":["pvNo"]}' } },
  ],
  ["getAppSetting", ["dateFormat"], "get_app_setting", { key: "dateFormat" }],
  ["saveAppSetting", ["dateFormat", "dd/MM/yyyy"], "save_app_setting", { key: "dateFormat", request: { value: "dd/MM/yyyy" } }],
  [
    "recordFieldMemory",
    [{ tableId: "t", columnId: "c", value: "v" }],
    "record_field_memory",
    { request: { tableId: "t", columnId: "c", value: "v" } },
  ],
  [
    "getFieldMemory",
    ["t", "c", "l", "v"],
    "get_field_memory",
    { tableId: "t", columnId: "c", linkedColumnId: "l", linkedValue: "v" },
  ],
  ["getFieldMemory", ["t", "c", ""], "get_field_memory", { tableId: "t", columnId: "c" }],
  ["getFieldMemory", ["t", "c", "l", ""], "get_field_memory", { tableId: "t", columnId: "c", linkedColumnId: "l" }],
  ["getFieldMemories", [], "get_all_field_memories", {}],
  ["updateFieldMemory", ["m1", "x"], "update_field_memory", { id: "m1", request: { value: "x" } }],
  ["deleteFieldMemory", ["m1"], "delete_field_memory", { id: "m1" }],
  ["getReminderConfigs", [], "get_reminder_configs", {}],
  ["getReminderConfig", ["c1"], "get_reminder_config", { id: "c1" }],
  ["createReminderConfig", [{ name: "n" }], "create_reminder_config", { request: { name: "n" } }],
  ["updateReminderConfig", ["c1", { isActive: false }], "update_reminder_config", { id: "c1", request: { isActive: false } }],
  ["deleteReminderConfig", ["c1"], "delete_reminder_config", { id: "c1" }],
  ["getReminderLogs", [7], "get_reminder_logs", { config_id: 7, limit: 50 }],
  ["getReminderLogs", [7, 0], "get_reminder_logs", { config_id: 7, limit: 0 }],
  ["testReminderConfig", ["c1"], "test_reminder_config", { id: "c1" }],
  ["getBackupSettings", [], "get_backup_settings", {}],
  ["saveBackupSettings", [{ sftpHost: "h" }], "save_backup_settings", { request: { sftpHost: "h" } }],
  ["getBackupStatus", [], "get_backup_status", {}],
  ["getBackupLogs", [], "get_backup_logs", { limit: 200 }],
  ["getBackupLogs", [300], "get_backup_logs", { limit: 300 }],
  ["clearBackupLogs", [], "clear_backup_logs", {}],
  ["runBackupNow", [], "run_backup_now", {}],
  ["runBackupNow", [{ enabled: true }], "run_backup_now", { request: { enabled: true } }],
  ["testBackupConnection", [], "test_backup_connection", {}],
  ["testBackupConnection", [{ password: "p" }], "test_backup_connection", { request: { password: "p" } }],
  ["getMasterData", [], "get_master_data", {}],
  ["createMasterData", [{ a: 1 }], "create_master_data", { request: { a: 1 } }],
  ["updateMasterData", ["m", { a: 1 }], "update_master_data", { id: "m", request: { a: 1 } }],
  ["deleteMasterData", ["m"], "delete_master_data", { id: "m" }],
  ["login", ["1234"], "login", { pin: "1234" }],
  ["logout", [], "logout", { session_token: null }],
];

// Every native command of the layer.
const nativeCommands: Row[] = [
  ["getAppConfig", [], "get_app_config", {}],
  ["getServerPort", [], "get_server_port", {}],
  ["getLocalIp", [], "get_local_ip", {}],
  ["setServerUrl", ["ws://h/ws"], "set_server_url", { url: "ws://h/ws" }],
  ["getServerConnectionStatus", [], "get_server_connection_status", {}],
  ["setWindowTheme", ["dark"], "set_window_theme", { theme: "dark" }],
  ["readFileBytes", ["/tmp/a.pdf"], "read_file_bytes", { path: "/tmp/a.pdf" }],
  ["readFileBytes", ["/tmp/a.xlsx", 20971520], "read_file_bytes", { path: "/tmp/a.xlsx", maxBytes: 20971520 }],
  ["getFileUrl", ["2026/PV-1.pdf"], "get_file_url", { fileName: "2026/PV-1.pdf" }],
  [
    "saveAppConfig",
    ["ws://h/ws"],
    "save_app_config",
    { serverUrl: "ws://h/ws", dbPath: null, attachmentsPath: null, logsDir: null },
  ],
  [
    "saveAppConfig",
    [null, "/db", "/att", "/logs", false],
    "save_app_config",
    { serverUrl: null, dbPath: "/db", attachmentsPath: "/att", logsDir: "/logs", silentUpdate: false },
  ],
  [
    "saveAppConfig",
    [undefined, undefined, undefined, undefined, null],
    "save_app_config",
    { serverUrl: null, dbPath: null, attachmentsPath: null, logsDir: null, silentUpdate: null },
  ],
];

type Api = Record<string, (...args: unknown[]) => Promise<unknown>>;

// Commands whose replies are checked get a reply of the right shape; the rest any object.
const PAYMENT = { id: "p1", year: 2025 };
const FIT_REPLIES: Record<string, unknown> = {
  getCurrentUser: null,
  getUsers: [],
  getBankPayments: [],
  createBankPayment: PAYMENT,
  updateBankPayment: PAYMENT,
  getBankReceipts: [],
  createBankReceipt: PAYMENT,
  updateBankReceipt: PAYMENT,
  getBankDailyDeposits: [],
  createBankDailyDeposit: PAYMENT,
  updateBankDailyDeposit: PAYMENT,
  getDocumentConfigs: [],
  getDocumentsByPaths: [],
  getRecentDocuments: [],
  login: { name: "Ann" },
  getAppConfig: {},
  readFileBytes: [],
  testTallyConnection: { reachable: true, companyMatches: true },
  listTallyLedgers: [],
  tallyPreviewPost: { flagKind: "BANK_ENTRY" },
  tallyPost: { status: "SUCCESS" },
  tallyRevertReconciliation: { status: "REVERTED" },
  getTallyPost: [],
  getBankStatements: [],
  getStatementImports: [],
  previewBankStatementImport: { duplicates: [], newCount: 1, duplicateCount: 0 },
  importBankStatement: { added: [], skipped: 0 },
  previewDeleteStatementImport: { lines: 1, unlinks: [] },
  deleteStatementImport: { deleted: 1, unlinked: [] },
  getReminderConfigs: [],
  getReminderConfig: { id: "c1" },
  getReminderLogs: [],
  testReminderConfig: { conditionMet: false },
  getPendingNotifications: [],
  getActionItems: [],
  createUser: { id: "u2", name: "B", role: "USER" },
  updateUser: { id: "u1", name: "C", role: "USER" },
  getFieldMemories: [],
  updateFieldMemory: { id: "m1", tableId: "bank-payments", columnId: "description", value: "x", useCount: 1, isActive: true },
};
const fitReply = (name: string, otherwise: unknown) => (name in FIT_REPLIES ? FIT_REPLIES[name] : otherwise);

describe("command layer: every wrapper", () => {
  it.each(serverCommands)("%s %j sends %s", async (name, args, command, params) => {
    reply = fitReply(name, {});
    await (api as unknown as Api)[name](...args);
    expect(sent).toEqual([{ command, params: { ...params, client_id: CLIENT_ID } }]);
    expect(nativeCalls).toEqual([]);
  });

  it.each(nativeCommands)("%s %j invokes %s", async (name, args, command, params) => {
    reply = fitReply(name, null);
    await (api as unknown as Api)[name](...args);
    expect(nativeCalls).toEqual([[command, { ...params, client_id: CLIENT_ID }]]);
    expect(sent).toEqual([]);
  });

  it("offers every command of the protocol", () => {
    const names = new Set([...serverCommands, ...nativeCommands].map(([name]) => name));
    // uploadFile and formatError have tests of their own.
    expect(names.size + 2).toBe(124);
    // upload_file is sent by uploadFile.
    expect(new Set([...serverCommands.map(([, , command]) => command), "upload_file"]).size).toBe(112);
  });
});

describe("command layer: call paths", () => {
  it("overwrites a caller's client_id", async () => {
    await api.setupAdmin({ name: "A", pin: "1234", client_id: "forged" });
    expect(sent[0].params.client_id).toBe(CLIENT_ID);
  });

  it("logs server command names and durations but never their parameters", async () => {
    reply = { name: "Ann" };
    await api.login("9876");
    await api.saveBackupSettings({ password: "s3cret" });
    const all = log.texts().join("\n");
    expect(all).not.toMatch(/9876|s3cret/);
    expect(log.texts("debug")).toEqual(
      expect.arrayContaining(["[WS] Sending command: login", expect.stringMatching(/^\[WS\] login finished in \d+\.\d\dms$/)]),
    );
  });

  it("logs and passes on a failed server command unchanged", async () => {
    const failure = new Error("Invalid PIN");
    vi.mocked(wsClient.sendCommand).mockRejectedValueOnce(failure);
    await expect(api.checkAdmin()).rejects.toBe(failure);
    expect(log.texts("error")[0]).toMatch(/^\[WS\] check_admin failed after \d+\.\d\dms Error: Invalid PIN/);
  });

  it("waits up to 10 s for a reconnection before sending, and sends nothing when the wait fails", async () => {
    wsClient.setStatus({ connected: false });
    const wait = vi.spyOn(wsClient, "waitForConnection").mockResolvedValueOnce(undefined);
    reply = [];
    await api.getUsers();
    expect(wait).toHaveBeenCalledWith(10000);
    expect(sent.map((s) => s.command)).toEqual(["get_users"]);
    expect(log.texts("debug")).toContain("[WS] Not connected, waiting before sending: get_users");

    log.clear();
    wait.mockRejectedValueOnce(new Error("Server unreachable — still not connected after 10s"));
    await expect(api.getUsers()).rejects.toThrow("Server unreachable — still not connected after 10s");
    expect(sent.length).toBe(1);
    expect(log.texts("error")).toEqual([]);
  });

  it("fails with the connection's own error when no connection was ever made", async () => {
    vi.mocked(wsClient.sendCommand).mockRestore();
    wsClient.setStatus({ connected: false, error: null });
    await expect(api.getUsers()).rejects.toThrow("Not connected to server — check the server URL and that it is running");
  });

  it("logs native calls with their arguments, hiding file bytes", async () => {
    reply = "ok";
    await api.invokeNative("download_update", { fileName: "a.dmg", fileData: [1, 2, 3] });
    await api.invokeNative("x", { fileData: new Uint8Array(5) });
    await api.invokeNative("y", { fileData: "AAAA" });
    const debug = log.texts("debug");
    expect(debug).toContain(
      `[Native] Invoking download_update {"fileName":"a.dmg","fileData":"[3 bytes]","client_id":"${CLIENT_ID}"}`,
    );
    expect(debug).toContain(`[Native] Invoking x {"fileData":"[5 bytes]","client_id":"${CLIENT_ID}"}`);
    expect(debug).toContain(`[Native] Invoking y {"fileData":"[binary data]","client_id":"${CLIENT_ID}"}`);
    expect(debug.some((t) => /^\[Native\] download_update finished in \d+\.\d\dms$/.test(t))).toBe(true);
    expect(nativeCalls[0][1].fileData).toEqual([1, 2, 3]);
  });

  it("passes a native failure on unchanged after an error line", async () => {
    nativeFailure = "Failed to read config: denied";
    await expect(api.getAppConfig()).rejects.toBe("Failed to read config: denied");
    expect(log.texts("error")[0]).toMatch(/^\[Native\] get_app_config failed after \d+\.\d\dms Failed to read config: denied$/);
  });

  it("fails softly with a warning outside the app window", async () => {
    nativeFailure = "bridge unavailable";
    await expect(api.getServerConnectionStatus()).rejects.toBe("bridge unavailable");
    expect(log.texts("error")).toEqual([]);
    expect(log.texts("warn")).toEqual(["[Native] get_server_connection_status is not available outside the app window"]);
  });

  it.each([[[0, 255, 7]], [new Uint8Array([0, 255, 7])]])(
    "returns the bytes of read_file_bytes %j as a byte array",
    async (given) => {
      reply = given;
      const bytes = await api.readFileBytes("/a");
      expect(bytes).toBeInstanceOf(Uint8Array);
      expect([...bytes]).toEqual([0, 255, 7]);
    },
  );

  it.each([[null], ["AAEC"], [{ length: 2, 0: 1, 1: 2 }]])(
    "refuses a read_file_bytes reply %j that is no list",
    async (given) => {
      reply = given;
      await expect(api.readFileBytes("/a")).rejects.toThrow("read_file_bytes answered no list of bytes");
    },
  );
});

describe("formatError", () => {
  it.each<[unknown, string]>([
    [new Error("Invalid PIN"), "Invalid PIN"],
    ["Failed to connect to server: refused", "Failed to connect to server: refused"],
    [{ message: "plain object" }, "plain object"],
    [42, "42"],
    [null, "null"],
  ])("%j reads %j", (failure, text) => {
    expect(api.formatError(failure)).toBe(text);
  });
});

describe("uploadFile and getFileUrl", () => {
  const bytes = new Uint8Array([1, 2, 250]);

  it("goes straight to upload_file before any connection attempt", async () => {
    const fetchSpy = vi.fn();
    vi.stubGlobal("fetch", fetchSpy);
    reply = "srv/a.pdf";
    await expect(api.uploadFile("a.pdf", bytes)).resolves.toBe("srv/a.pdf");
    expect(fetchSpy).not.toHaveBeenCalled();
    expect(sent).toEqual([
      { command: "upload_file", params: { fileName: "a.pdf", fileData: [1, 2, 250], client_id: CLIENT_ID } },
    ]);
  });

  it("posts the bytes as the multipart part 'file' to the HTTP base", async () => {
    wsClient.setStatus({ url: "wss://box.test/gate/ws" });
    const fetchSpy = vi.fn(async (_url: string, _init: RequestInit) => new Response(JSON.stringify({ filePath: "x/a.pdf" })));
    vi.stubGlobal("fetch", fetchSpy);
    await expect(api.uploadFile("a b.pdf", bytes.buffer)).resolves.toBe("x/a.pdf");
    const [url, init] = fetchSpy.mock.calls[0];
    expect(url).toBe("https://box.test/gate/api/upload");
    expect(init.method).toBe("POST");
    const part = (init.body as FormData).get("file") as File;
    expect(part.name).toBe("a b.pdf");
    const content = await new Promise<ArrayBuffer>((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result as ArrayBuffer);
      reader.readAsArrayBuffer(part);
    });
    expect([...new Uint8Array(content)]).toEqual([1, 2, 250]);
    expect(sent).toEqual([]);
  });

  it.each([
    ["../../etc/passwd", "_._etc_passwd"],
    [".env", "document.env"],
    ["a\u0000b/c.pdf", "ab_c.pdf"],
    [`${"n".repeat(250)}.pdf`, `${"n".repeat(176)}.pdf`],
  ])("uploads %j under the safe name %j on both paths", async (name, safe) => {
    reply = "srv/x";
    await api.uploadFile(name, bytes);
    expect(sent[0].params.fileName).toBe(safe);
    wsClient.setStatus({ url: "ws://h/ws" });
    const fetchSpy = vi.fn(async (_url: string, _init: RequestInit) => new Response(JSON.stringify({ filePath: "x" })));
    vi.stubGlobal("fetch", fetchSpy);
    await api.uploadFile(name, bytes);
    expect(((fetchSpy.mock.calls[0][1].body as FormData).get("file") as File).name).toBe(safe);
  });

  it("gives an empty path for a reply without filePath", async () => {
    wsClient.setStatus({ url: "ws://h/ws" });
    vi.stubGlobal("fetch", async () => new Response("{}"));
    await expect(api.uploadFile("a", bytes)).resolves.toBe("");
    expect(sent).toEqual([]);
  });

  it.each<[string, () => Promise<Response>]>([
    ["network failure", async () => Promise.reject(new TypeError("fetch failed"))],
    ["error status", async () => new Response("too big", { status: 413 })],
    ["reply that is not JSON", async () => new Response("<html>")],
  ])("falls back to upload_file after a %s", async (_name, answer) => {
    wsClient.setStatus({ url: "ws://h/ws" });
    vi.stubGlobal("fetch", answer);
    reply = "srv/a";
    await expect(api.uploadFile("a", bytes)).resolves.toBe("srv/a");
    expect(sent.map((s) => s.command)).toEqual(["upload_file"]);
    expect(logLines.filter((l) => l.level !== "debug")).toEqual([]);
  });

  it("gives up an HTTP upload that has not answered in two minutes and sends upload_file", async () => {
    vi.useFakeTimers();
    try {
      wsClient.setStatus({ url: "ws://h/ws" });
      vi.stubGlobal(
        "fetch",
        (_url: string, init: RequestInit) =>
          new Promise((_resolve, reject) => init.signal?.addEventListener("abort", () => reject(init.signal?.reason))),
      );
      reply = "srv/late";
      const upload = api.uploadFile("a.png", bytes);
      await vi.advanceTimersByTimeAsync(119_000);
      expect(sent).toEqual([]);
      await vi.advanceTimersByTimeAsync(1_000);
      await expect(upload).resolves.toBe("srv/late");
      expect(sent.map((s) => s.command)).toEqual(["upload_file"]);
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([
    ["ws://10.0.0.5:2577/ws", "2026/PV 12.pdf", "http://10.0.0.5:2577/attachments/2026/PV%2012.pdf"],
    ["wss://10.0.0.5/wsgate/ws", "2026/PV-12.pdf", "https://10.0.0.5/wsgate/attachments/2026/PV-12.pdf"],
    ["ws://h/ws", "a/#b?/c%.pdf", "http://h/attachments/a/%23b%3F/c%25.pdf"],
  ])("builds attachment addresses on the HTTP base of %s, the path encoded segment by segment", async (url, path, address) => {
    wsClient.setStatus({ url });
    await expect(api.getFileUrl(path)).resolves.toBe(address);
    expect(nativeCalls).toEqual([]);
  });
});

describe("sign-in session", () => {
  it("keeps the token of a login and forgets it when the reply has none", async () => {
    const setToken = vi.spyOn(wsClient, "setSessionToken");
    reply = { name: "Ann", sessionToken: "tok" };
    await expect(api.login("1234")).resolves.toEqual({ name: "Ann", sessionToken: "tok" });
    expect(setToken).toHaveBeenLastCalledWith("tok");
    reply = { name: "Ann" };
    await api.login("1234");
    expect(setToken).toHaveBeenLastCalledWith(null);
  });

  it("leaves the token as it was after a failed login", async () => {
    const setToken = vi.spyOn(wsClient, "setSessionToken");
    vi.mocked(wsClient.sendCommand).mockRejectedValueOnce(new Error("Invalid PIN"));
    await expect(api.login("0000")).rejects.toThrow("Invalid PIN");
    expect(setToken).not.toHaveBeenCalled();
  });

  it("sends the remembered token on logout and clears the session even when logout fails", async () => {
    wsClient.setSessionToken("tok");
    vi.mocked(wsClient.sendCommand).mockRejectedValueOnce(new Error("Server unreachable"));
    await expect(api.logout()).rejects.toThrow("Server unreachable");
    expect(sent).toEqual([]);
    expect(wsClient.currentSessionToken).toBeNull();
    expect(localStorage.getItem("velk:session")).toBeNull();
  });

  it("sends the token the client remembers", async () => {
    wsClient.setSessionToken("tok2");
    await api.logout();
    expect(sent[0].params.session_token).toBe("tok2");
    expect(wsClient.currentSessionToken).toBeNull();
  });
});

describe("history and undo", () => {
  it("parses the diff texts of audit entries", async () => {
    reply = [
      { id: "1", diff: '{"amount":{"old":1,"new":2}}' },
      { id: "2", diff: "{" },
      { id: "3", diff: { already: true } },
      { id: "4" },
    ];
    await expect(api.getAuditLogs("BANK_PAYMENT", "p")).resolves.toEqual([
      { id: "1", diff: { amount: { old: 1, new: 2 } } },
      { id: "2", diff: null },
      { id: "3", diff: { already: true } },
      { id: "4" },
    ]);

    reply = { logs: [{ id: "1", diff: "[1]" }], total: 9 };
    await expect(api.getRecentActivities({ year: 2025 })).resolves.toEqual({ logs: [{ id: "1", diff: [1] }], total: 9 });

    reply = { undoable: [{ id: "u", diff: "1" }], redoable: [{ id: "r", diff: "x" }] };
    await expect(api.getUndoableActions({})).resolves.toEqual({
      undoable: [{ id: "u", diff: 1 }],
      redoable: [{ id: "r", diff: null }],
    });
  });

  it("turns undo and redo outcomes into results", async () => {
    reply = { undone: 3 };
    await expect(api.undoAction("BANK_PAYMENT", "p1")).resolves.toEqual({ success: true });
    await expect(api.undoBatch("b1")).resolves.toEqual({ success: true, undone: 3 });
    reply = { success: false, undone: 2 };
    await expect(api.redoBatch("b1")).resolves.toEqual({ success: true, undone: 2 });
    expect(log.texts("debug")).toEqual(
      expect.arrayContaining([
        "[Audit] Undoing last action for BANK_PAYMENT:p1",
        "[Audit] Undoing batch: b1",
        "[Audit] Redoing batch: b1",
      ]),
    );

    vi.mocked(wsClient.sendCommand).mockRejectedValueOnce(new Error("nothing to redo"));
    await expect(api.redoAction("BANK_PAYMENT", "p1")).resolves.toEqual({ success: false, message: "nothing to redo" });
    vi.mocked(wsClient.sendCommand).mockRejectedValueOnce("gone");
    await expect(api.undoBatch("b2")).resolves.toEqual({ success: false, message: "gone" });
    expect(log.texts("error")).toEqual(
      expect.arrayContaining([
        '[Audit] Redo failed for BANK_PAYMENT:p1 {"error":"nothing to redo"}',
        '[Audit] Batch undo failed for b2 {"error":"gone"}',
      ]),
    );
  });
});

describe("required fields", () => {
  it.each<[string, unknown, unknown, boolean]>([
    ["a stored map", { value: '{"CHEQUE":["pvNo"]}' }, { CHEQUE: ["pvNo"] }, false],
    ["no setting", null, {}, false],
    ["an empty value", { value: "" }, {}, false],
    ["an unreadable value", { value: "{bad" }, {}, true],
  ])("reads %s", async (_name, stored, expected, logged) => {
    reply = stored;
    await expect(api.getRequiredFields("BANK_PAYMENT")).resolves.toEqual(expected);
    expect(log.texts("error").some((t) => t.startsWith("Failed to load required fields config:"))).toBe(logged);
  });

  it("gives an empty map when the command fails", async () => {
    vi.mocked(wsClient.sendCommand).mockRejectedValueOnce(new Error("Not signed in"));
    await expect(api.getRequiredFields("BANK_PAYMENT")).resolves.toEqual({});
    expect(log.texts("error").some((t) => t.startsWith("Failed to load required fields config: Error: Not signed in"))).toBe(
      true,
    );
  });
});

describe("checked replies", () => {
  const payment = {
    id: "p1",
    year: 2025,
    slNo: "12",
    paymentType: "CHEQUE",
    pvNo: "101",
    pvDate: "2025-03-07T00:00:00.000Z",
    chequeNo: "000123",
    chequeDate: null,
    amount: 1250.5,
    pdcEntry: "Yes",
    bankEntry: "",
    bankReconciled: true,
    documents: [{ path: "2025/PV-101.pdf", type: "PAYMENT_VOUCHER" }, "legacy/scan.pdf"],
    createdBy: "Ann",
    createdAt: "2025-03-07T10:11:12.345Z",
    branch: "added by a newer server",
  };
  const user = {
    id: "u1",
    name: "Ann",
    role: "USER",
    isActive: true,
    permissions: [
      { tableId: "bank-payments", allowedColumns: ["pvNo", "amount"], canDelete: false },
      { tableId: "bank-receipts", allowedColumns: '["party"]', canDelete: true },
    ],
  };

  // Replies the server may send, each given back as it came (unknown keys included).
  it.each<[string, unknown[], unknown]>([
    ["getBankPayments", [2025], [payment, { id: "p2", year: 2025, slNo: 7, amount: null, pvDate: "", documents: null }]],
    ["getBankPayments", [2025], []],
    ["createBankPayment", [{}], payment],
    ["updateBankPayment", ["p1", {}], { id: "p1", year: 2025 }],
    [
      "getBankReceipts",
      [2025],
      [{ id: "r1", year: 2025, chequeNo: 123, favouredTo: "X", depDate: "2025-01-02T00:00:00.000Z" }],
    ],
    ["updateBankReceipt", ["r1", {}], { id: "r1", year: 2025, bankReconciled: "OK", remarks: null }],
    [
      "getBankDailyDeposits",
      [2025],
      [{ id: "9b1d", year: 2025, date: "2025-01-02T00:00:00.000Z", salesCashDate: "2025-01-01, 2025-01-02" }],
    ],
    ["createBankDailyDeposit", [{}], { id: "9b1d", year: 2025, salesCashDate: null }],
    ["getPageConfig", ["bank-payments"], null],
    ["getPageConfig", ["bank-payments"], { allowSavingWithoutDocs: true, slNoConfig: { restartEveryYear: false } }],
    ["getPageConfig", ["bank-payments"], {}],
    [
      "getDocumentConfigs",
      ["BANK_PAYMENT"],
      [{ mainType: "BANK_PAYMENT", documentType: "INVOICE", namingFormat: "", isRequired: true, requiredFor: null }],
    ],
    [
      "getDocumentsByPaths",
      [["a.pdf", "b.png"]],
      [
        { path: "a.pdf", originalName: "bill.pdf", mimeType: "application/pdf" },
        { path: "b.png", originalName: null },
      ],
    ],
    ["getDocumentsByPaths", [["gone.pdf"]], []],
    [
      "getRecentDocuments",
      ["BANK_PAYMENT"],
      [
        { id: "d1", filePath: "a.pdf", docType: "INVOICE", entityId: "p1", originalName: "bill.pdf", fileSize: 12 },
        { id: "d2", filePath: "b", docType: "GENERIC", entityId: "p2", originalName: null, mimeType: null, fileSize: 0 },
      ],
    ],
    ["getCurrentUser", [], null],
    ["getCurrentUser", [], user],
    ["getUsers", [], [user, { id: "u2", name: "Root", role: "ADMIN", isActive: false, permissions: [] }]],
    ["login", ["1234"], { id: "u1", name: "Ann", role: "USER", sessionToken: "tok" }],
    ["login", ["1234"], { name: "Ann", sessionToken: null }],
    ["getAppConfig", [], { server_url: "ws://10.0.0.5:2577/ws", db_path: null, logs_dir: "/l", silent_update: null }],
    ["getAppConfig", [], {}],
    [
      "getBankStatements",
      [2025],
      [
        {
          statement: {
            id: "s1",
            date: "2025-01-02T00:00:00.000Z",
            valueDate: "2025-01-02T00:00:00.000Z",
            txnType: "Credit",
            description: "TRANSFER",
            chequeNo: null,
            debit: null,
            credit: 250,
            balance: 1250,
            txnCode: null,
            importBatchId: "b1",
            sourceFile: "jan.xlsx",
          },
          link: null,
        },
      ],
    ],
    [
      "getStatementImports",
      [],
      [
        {
          id: "b1",
          sourceFile: "jan.xlsx",
          accountNumber: null,
          periodFrom: "2025-01-01T00:00:00.000Z",
          periodTo: "2025-01-31T00:00:00.000Z",
          rowCount: 3,
          createdBy: "Ann",
          createdAt: "2025-02-01T09:00:00.000Z",
        },
      ],
    ],
    [
      "previewReconciliation",
      [],
      { auto: [], conflicts: [], pending: [], ignorable: [{ statementId: "s1", ignoreCategory: "CASH_DEPOSIT" }] },
    ],
  ])("%s accepts %j", async (name, args, given) => {
    reply = given;
    await expect((api as unknown as Api)[name](...args)).resolves.toEqual(given);
    expect(log.texts("error")).toEqual([]);
  });

  // Replies that do not match: the command fails naming the command, the record and the field.
  it.each<[string, unknown[], unknown, string]>([
    [
      "getBankPayments",
      [2025],
      [{ id: "12", year: 2025, amount: "12.50" }],
      "get_bank_payments: record 12, amount: expected number, got text",
    ],
    [
      "getBankPayments",
      [2025],
      [{ id: "1", year: 2025 }, { year: 2025 }],
      "get_bank_payments: item 1, id: expected text, got nothing",
    ],
    ["getBankPayments", [2025], {}, "get_bank_payments: reply: expected list, got object"],
    ["getBankPayments", [2025], null, "get_bank_payments: reply: expected list, got null"],
    [
      "getBankPayments",
      [2025],
      [{ id: "p 1\n", year: 2025, pvDate: "31/12/2025" }],
      'get_bank_payments: record "p 1\\n", pvDate: expected an ISO date',
    ],
    [
      "getBankPayments",
      [2025],
      [{ id: "p1", year: 2025, documents: [{ type: "INVOICE" }] }],
      "get_bank_payments: record p1, documents.0.path: expected text, got nothing",
    ],
    [
      "getBankPayments",
      [2025],
      [{ id: 7, year: 2025, amount: 1, pvNo: 5 }],
      "get_bank_payments: record 7, id: expected text, got number (and 1 more)",
    ],
    [
      "createBankPayment",
      [{}],
      { id: "p1", year: 2025, slNo: true },
      "create_bank_payment: record p1, slNo: expected text or number, got boolean",
    ],
    [
      "updateBankReceipt",
      ["r1", {}],
      { id: "r1", year: 2025, bankEntry: 1 },
      "update_bank_receipt: record r1, bankEntry: expected text or boolean, got number",
    ],
    [
      "getBankReceipts",
      [2025],
      [{ id: "r1", year: 2025, favouredTo: ["X"] }],
      "get_bank_receipts: record r1, favouredTo: expected text, got list",
    ],
    [
      "createBankDailyDeposit",
      [{}],
      { id: "d1", year: "2025" },
      "create_bank_daily_deposit: record d1, year: expected number, got text",
    ],
    [
      "getFieldMemories",
      [],
      [{ id: "m1", tableId: "bank-payments", columnId: "description", value: "Rent", useCount: "3", isActive: true }],
      "get_all_field_memories: record m1, useCount: expected number, got text",
    ],
    ["createUser", [{}], { name: "B", role: "USER" }, "create_user: id: expected text, got nothing"],
    [
      "getPageConfig",
      ["bank-payments"],
      { allowSavingWithoutDocs: "yes" },
      "get_page_config: allowSavingWithoutDocs: expected boolean, got text",
    ],
    [
      "getPageConfig",
      ["bank-payments"],
      { slNoConfig: { restartEveryYear: 0 } },
      "get_page_config: slNoConfig.restartEveryYear: expected boolean, got number",
    ],
    [
      "getDocumentConfigs",
      ["BANK_PAYMENT"],
      [{ mainType: "BANK_PAYMENT", documentType: "INVOICE", isRequired: "true" }],
      "get_document_configs: item 0, isRequired: expected boolean, got text",
    ],
    [
      "getDocumentsByPaths",
      [["a.pdf"]],
      [{ path: 7, originalName: "x", mimeType: "image/png" }],
      "get_documents_by_paths: item 0, path: expected text, got number",
    ],
    [
      "getDocumentsByPaths",
      [["a.pdf"]],
      [{ path: "a.pdf", originalName: "x", mimeType: ["image/png"] }],
      "get_documents_by_paths: item 0, mimeType: expected text, got list",
    ],
    ["getDocumentsByPaths", [["a.pdf"]], { "a.pdf": {} }, "get_documents_by_paths: reply: expected list, got object"],
    [
      "getRecentDocuments",
      ["BANK_PAYMENT"],
      [{ id: "d1", filePath: "a.pdf", docType: "INVOICE", fileSize: 1 }],
      "get_recent_documents: record d1, entityId: expected text, got nothing",
    ],
    [
      "getRecentDocuments",
      ["BANK_RECEIPT"],
      [{ id: "d1", filePath: "a.pdf", docType: "INVOICE", entityId: "r1", fileSize: "1 KB" }],
      "get_recent_documents: record d1, fileSize: expected number, got text",
    ],
    [
      "getCurrentUser",
      [],
      { id: "u1", name: "Ann", role: "admin" },
      'get_current_user: record u1, role: expected one of "ADMIN"|"USER"',
    ],
    ["getCurrentUser", [], "Ann", "get_current_user: reply: expected object, got text"],
    [
      "getPendingNotifications",
      [],
      [{ id: "n1", title: "Due", dedupKey: 4 }],
      "get_pending_notifications: record n1, dedupKey: expected text, got number",
    ],
    [
      "getActionItems",
      [],
      [{ id: "a1", title: "Due", payload: { table: "BankPayment" } }],
      "get_action_items: record a1, payload: expected text, got object",
    ],
    [
      "getActionItems",
      [],
      [{ id: "a1", createdAt: "yesterday" }],
      "get_action_items: record a1, createdAt: expected an ISO date",
    ],
    [
      "getUsers",
      [],
      [{ ...user, permissions: [{ tableId: "bank-payments", allowedColumns: ["pvNo", 3] }] }],
      "get_users: record u1, permissions.0.allowedColumns.1: expected text, got number",
    ],
    ["login", ["1234"], { sessionToken: "tok" }, "login: name: expected text, got nothing"],
    ["login", ["1234"], null, "login: reply: expected object, got null"],
    ["getAppConfig", [], { server_url: 5 }, "get_app_config: server_url: expected text, got number"],
    ["getAppConfig", [], null, "get_app_config: reply: expected object, got null"],
    [
      "getBankStatements",
      [2025],
      [{ statement: { id: "s1", txnType: "Credit", debit: "ten" }, link: null }],
      "get_bank_statements: item 0, statement.debit: expected number, got text",
    ],
    ["getBankStatements", [2025], { lines: [] }, "get_bank_statements: reply: expected list, got object"],
    [
      "getStatementImports",
      [],
      [{ id: "b1", rowCount: "3" }],
      "get_statement_imports: record b1, rowCount: expected number, got text",
    ],
    [
      "previewReconciliation",
      [],
      { auto: [{ statementId: "s1", entityType: "BANK_PAYMENT", matchType: 5 }] },
      "preview_reconciliation: auto.0.matchType: expected text, got number",
    ],
  ])("%s refuses %j", async (name, args, given, message) => {
    reply = given;
    const failure = await (api as unknown as Api)[name](...args).then(
      () => null,
      (error: unknown) => error,
    );
    expect(failure).toBeInstanceOf(api.ReplyShapeError);
    expect((failure as Error).message).toBe(message);
    expect(api.formatError(failure)).toBe(message);
    expect(log.texts("error")).toEqual([`[API] Unexpected reply: ${message}`]);
  });

  it("reads a rule's check log entry by entry: an entry that cannot be read is kept as its problem and logged", async () => {
    const entries = [
      { id: "l1", triggered: true, checkedAt: "2025-06-17T09:00:00.000Z", details: "{}" },
      { id: "l2", triggered: false, checkedAt: "yesterday" },
      "not an entry",
      { id: "l4", triggered: "yes", checkedAt: "2025-06-16T09:00:00.000Z" },
      { id: "l5", triggered: false, checkedAt: null },
    ];
    reply = entries;
    expect(await api.getReminderLogs("r1")).toEqual([
      { ok: true, value: entries[0] },
      { ok: false, problem: "checkedAt: expected an ISO date" },
      { ok: false, problem: "entry: expected object" },
      { ok: false, problem: "triggered: expected boolean" },
      { ok: true, value: entries[4] },
    ]);
    expect(log.texts("warn")).toEqual([
      "[API] Unreadable entry: get_reminder_logs: record l2, checkedAt: expected an ISO date",
      "[API] Unreadable entry: get_reminder_logs: item 2, reply: expected object, got text",
      "[API] Unreadable entry: get_reminder_logs: record l4, triggered: expected boolean, got text",
    ]);

    reply = { logs: [] };
    await expect(api.getReminderLogs("r1")).rejects.toThrow("get_reminder_logs: reply: expected list, got object");
  });

  it("keeps no session from a sign-in reply it cannot read", async () => {
    const setToken = vi.spyOn(wsClient, "setSessionToken");
    reply = { sessionToken: "tok" };
    await expect(api.login("1234")).rejects.toThrow("login: name: expected text, got nothing");
    expect(setToken).not.toHaveBeenCalled();
  });

  it("cuts a long record id in the message", async () => {
    reply = [{ id: "x".repeat(100), year: 2025, amount: "1" }];
    await expect(api.getBankPayments(2025)).rejects.toThrow(
      `get_bank_payments: record "${"x".repeat(40)}…", amount: expected number, got text`,
    );
  });
});
