import { renderHook, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

const api = vi.hoisted(() => ({
  getDocumentConfigs: vi.fn(),
  getPageConfig: vi.fn(),
  getAppSetting: vi.fn(),
  logger: { error: vi.fn(), warn: vi.fn(), info: vi.fn(), debug: vi.fn() },
}));
vi.mock("@/lib/api", () => api);

import { logger } from "@/lib/logger";
import { queryWrapper } from "@/tests/queryWrapper";
import { useDepositFormSettings } from "./BankDailyDepositRowForm";

const CONFIGS = [{ documentType: "DEPOSIT_SLIP", mainType: "BANK_DEPOSIT" }];
const PAGE = { tableId: "bank-daily-deposits", hiddenColumns: ["narration"] };

beforeEach(() => {
  vi.clearAllMocks();
  vi.spyOn(logger, "error").mockImplementation(() => undefined);
  api.getDocumentConfigs.mockResolvedValue(CONFIGS);
  api.getPageConfig.mockResolvedValue(PAGE);
  api.getAppSetting.mockResolvedValue({ key: "maxSalesCashDateDays", value: "9" });
});

describe("what the deposit form reads when it opens", () => {
  it("reads the deposits' document and page configurations and the sales-cash limit", async () => {
    const settings = renderHook(() => useDepositFormSettings(), queryWrapper()).result;
    expect(settings.current).toEqual({ maxSalesCashDays: 5, documentConfigs: null, pageConfig: null });
    await waitFor(() => expect(settings.current).toEqual({ maxSalesCashDays: 9, documentConfigs: CONFIGS, pageConfig: PAGE }));
    expect(api.getDocumentConfigs).toHaveBeenCalledWith("BANK_DEPOSIT");
    expect(api.getPageConfig).toHaveBeenCalledWith("bank-daily-deposits");
    expect(api.getAppSetting).toHaveBeenCalledWith("maxSalesCashDateDays");
  });

  it("keeps the limit of 5 and the table's copies for the reads that failed, and uses the others", async () => {
    api.getAppSetting.mockRejectedValue(new Error("Server unreachable"));
    api.getPageConfig.mockRejectedValue(new Error("Server unreachable"));
    const settings = renderHook(() => useDepositFormSettings(), queryWrapper()).result;
    await waitFor(() => expect(settings.current.documentConfigs).toEqual(CONFIGS));
    await waitFor(() => expect(logger.error).toHaveBeenCalledTimes(2));
    expect(settings.current).toEqual({ maxSalesCashDays: 5, documentConfigs: CONFIGS, pageConfig: null });
  });

  it("reads them again at the next opening, showing what was read before meanwhile", async () => {
    const cache = queryWrapper();
    const first = renderHook(() => useDepositFormSettings(), cache);
    await waitFor(() => expect(first.result.current.maxSalesCashDays).toBe(9));
    first.unmount();
    api.getAppSetting.mockResolvedValue({ key: "maxSalesCashDateDays", value: "3" });
    const next = renderHook(() => useDepositFormSettings(), cache).result;
    expect(next.current.maxSalesCashDays).toBe(9);
    await waitFor(() => expect(next.current.maxSalesCashDays).toBe(3));
    expect(api.getAppSetting).toHaveBeenCalledTimes(2);
  });
});
