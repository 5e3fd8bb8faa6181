import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const mocks = vi.hoisted(() => ({
  toast: { success: vi.fn(), error: vi.fn() },
  logger: { info: vi.fn(), error: vi.fn(), debug: vi.fn(), warn: vi.fn() },
}));
vi.mock("sonner", () => ({ toast: mocks.toast }));
vi.mock("@/lib/api", () => ({ logger: mocks.logger }));

import { withNewSession, withPages, type MobileSessions } from "./sessionRules";
import { useMobilePageEdit } from "./useMobilePageEdit";

const STORED = "http://server/attachments/f/IMG_1.jpg?v=1";
let fetchMock: ReturnType<typeof vi.fn>;

function setUp() {
  const current = {
    current: withPages(withNewSession(new Map(), "CHEQUE_COPY", "s1"), "CHEQUE_COPY", "s1", [
      { id: "p1", path: "f/IMG_1.jpg", resolvedUrl: STORED },
      { id: "p2", path: "f/scan.pdf", resolvedUrl: "http://server/attachments/f/scan.pdf?v=1" },
    ]) as MobileSessions,
  };
  const setSessions = (change: (s: MobileSessions) => MobileSessions) => (current.current = change(current.current));
  const hook = renderHook(() => useMobilePageEdit({ baseUrl: "http://server", current, setSessions }));
  const address = () => current.current.get("CHEQUE_COPY")!.pages[0].resolvedUrl;
  return { hook, current, address };
}

beforeEach(() => {
  fetchMock = vi.fn();
  vi.stubGlobal("fetch", fetchMock);
  URL.createObjectURL = vi.fn(() => "blob:edited");
  URL.revokeObjectURL = vi.fn();
  vi.clearAllMocks();
});
afterEach(() => vi.unstubAllGlobals());

describe("editing a page received from the phone", () => {
  it("refuses a PDF page and reports a picture that cannot be fetched", async () => {
    const { hook, current } = setUp();
    const [picture, pdf] = current.current.get("CHEQUE_COPY")!.pages;
    await act(() => hook.result.current.startEdit("CHEQUE_COPY", pdf));
    expect(mocks.toast.error).toHaveBeenCalledWith("Only images can be edited — remove the page instead.");
    expect(fetchMock).not.toHaveBeenCalled();

    fetchMock.mockResolvedValueOnce(new Response("", { status: 404 }));
    await act(() => hook.result.current.startEdit("CHEQUE_COPY", picture));
    expect(mocks.toast.error).toHaveBeenLastCalledWith("Failed to fetch image: 404");
    expect(hook.result.current.editing).toBeNull();
  });

  it("sends the picture under the editor's name, and the page follows a new stored path the server answers", async () => {
    const { hook, current } = setUp();
    fetchMock.mockResolvedValueOnce(new Response("picture", { headers: { "Content-Type": "image/gif" } }));
    await act(() => hook.result.current.startEdit("CHEQUE_COPY", current.current.get("CHEQUE_COPY")!.pages[0]));
    fetchMock.mockResolvedValueOnce(Response.json({ id: "p1", filePath: "f/IMG_1.png" }));
    await act(() => hook.result.current.saveEdit(new File(["edited"], "IMG_1.png", { type: "image/png" })));
    const sent = (fetchMock.mock.calls.at(-1)![1].body as FormData).get("file") as File;
    expect([sent.name, sent.type]).toEqual(["IMG_1.png", "image/png"]);
    // The page keeps showing the edited picture, now held at its new path.
    expect(current.current.get("CHEQUE_COPY")!.pages[0]).toEqual({ id: "p1", path: "f/IMG_1.png", resolvedUrl: "blob:edited" });
    expect(mocks.toast.success).toHaveBeenCalledWith("Image updated");
  });

  it.each([
    ["the server takes it", () => Promise.resolve(new Response("{}", { status: 200 })), "blob:edited", "Image updated", null],
    [
      "the server refuses it",
      () => Promise.resolve(new Response("no", { status: 415 })),
      STORED,
      null,
      "Failed to save edited image",
    ],
    ["the network fails", () => Promise.reject(new Error("offline")), STORED, null, "offline"],
  ])("sends the edited picture back in place of the page when %s", async (_label, reply, shown, success, error) => {
    const { hook, current, address } = setUp();
    fetchMock.mockResolvedValueOnce(new Response("picture", { headers: { "Content-Type": "image/png" } }));
    await act(() => hook.result.current.startEdit("CHEQUE_COPY", current.current.get("CHEQUE_COPY")!.pages[0]));
    const picked = hook.result.current.editing!.file;
    expect([picked.name, picked.type]).toEqual(["IMG_1.jpg", "image/png"]);
    expect(fetchMock).toHaveBeenLastCalledWith(STORED);

    fetchMock.mockImplementationOnce(reply);
    await act(() => hook.result.current.saveEdit(new File(["edited"], "IMG_1.jpg", { type: "image/jpeg" })));
    const [url, init] = fetchMock.mock.calls.at(-1)!;
    expect(url).toBe("http://server/api/upload/s1?fileId=p1");
    expect((init.body as FormData).get("file")).toBeInstanceOf(File);
    expect(address()).toBe(shown);
    if (success) expect(mocks.toast.success).toHaveBeenCalledWith(success);
    if (error) expect(mocks.toast.error).toHaveBeenCalledWith(error);
    expect(URL.revokeObjectURL).toHaveBeenCalledTimes(success ? 0 : 1);
    expect(hook.result.current.editing).toBeNull();
    expect(hook.result.current.saving).toBe(false);
  });
});
