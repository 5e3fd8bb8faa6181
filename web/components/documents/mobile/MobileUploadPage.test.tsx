import "@/tests/blobBytes";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const mocks = vi.hoisted(() => ({ toast: { success: vi.fn(), error: vi.fn() } }));
vi.mock("sonner", () => ({ toast: mocks.toast }));

import { MobileUploadPage } from "./MobileUploadPage";

const HOUR = 3_600_000;
// The tests' pages come from the development server's origin, so the page calls the server's own port.
const API = "http://localhost:2577";
const session = (change: Record<string, unknown> = {}) => ({
  id: "s1",
  status: "PENDING",
  subType: "CHEQUE_COPY",
  expiresAt: new Date(Date.now() + HOUR).toISOString(),
  ...change,
});
const answer = (status: number, body: unknown) =>
  new Response(typeof body === "string" ? body : JSON.stringify(body), { status });

let fetchMock: ReturnType<typeof vi.fn>;
beforeEach(() => {
  fetchMock = vi.fn();
  vi.stubGlobal("fetch", fetchMock);
  window.history.replaceState(null, "", "/m-upload.html?sessionId=s1");
  vi.clearAllMocks();
});
afterEach(() => vi.unstubAllGlobals());

async function choose(name = "photo.jpg", content: BlobPart = "x", type = "image/jpeg", input = "files-input") {
  const element = screen.getByTestId(input) as HTMLInputElement;
  await act(async () => {
    fireEvent.change(element, { target: { files: [new File([content], name, { type })] } });
  });
}

describe("phone page", () => {
  it.each([
    [
      "no such session",
      answer(404, "Upload session not found"),
      "Session not found - please request a new QR code from your computer",
    ],
    ["an expired session", answer(410, "Upload session expired"), "Session expired - please request a new QR code"],
    ["a server failure", answer(502, ""), `Server unavailable at ${API}.`],
    ["another refusal", answer(403, ""), "Failed to load session"],
    [
      "a session whose time has passed",
      answer(200, session({ expiresAt: new Date(Date.now() - 1000).toISOString() })),
      "This upload link has expired",
    ],
  ])("shows the error screen for %s", async (_label, reply, text) => {
    fetchMock.mockResolvedValueOnce(reply);
    render(<MobileUploadPage />);
    await screen.findByRole("heading", { name: "Upload Failed" });
    expect(screen.getByRole("alert")).toHaveTextContent(text);
    expect(screen.queryByRole("button", { name: "TAKE PHOTO" })).toBeNull();
  });

  it("asks for no session without an id in its address", async () => {
    window.history.replaceState(null, "", "/m-upload.html");
    render(<MobileUploadPage />);
    expect(await screen.findByRole("alert")).toHaveTextContent("Invalid session ID");
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it("sends the chosen file, keeping the upload screen after a refusal and showing the complete screen after success", async () => {
    fetchMock.mockResolvedValueOnce(answer(200, session()));
    render(<MobileUploadPage />);
    await screen.findByText("CHEQUE COPY");
    expect(window.location.origin).toBe("http://localhost:3000");
    expect(fetchMock.mock.calls[0][0]).toBe(`${API}/api/session/s1`);

    let refuse: (response: Response) => void = () => undefined;
    fetchMock.mockReturnValueOnce(new Promise((done) => (refuse = done)));
    await choose();
    expect(screen.getByRole("button", { name: /UPLOADING\.\.\./ })).toBeDisabled();
    expect(screen.getByRole("button", { name: "CHOOSE FROM FILES" })).toBeDisabled();
    await act(async () => refuse(answer(415, "Only photos (JPEG, PNG, GIF, WebP, BMP) or PDF files can be uploaded")));
    expect(mocks.toast.error).toHaveBeenCalledWith("Only photos (JPEG, PNG, GIF, WebP, BMP) or PDF files can be uploaded");
    expect(screen.getByRole("button", { name: "TAKE PHOTO" })).toBeEnabled();

    fetchMock.mockRejectedValueOnce(new TypeError("Failed to fetch"));
    await choose();
    expect(mocks.toast.error).toHaveBeenLastCalledWith("Failed to fetch");

    fetchMock.mockResolvedValueOnce(answer(200, { id: "page-1", filePath: "f/photo.jpg" }));
    await choose();
    const [address, init] = fetchMock.mock.calls.at(-1)!;
    expect(address).toBe(`${API}/api/upload/s1`);
    expect((init.body as FormData).get("file")).toBeInstanceOf(File);
    await waitFor(() => expect(screen.getByRole("heading", { name: "Upload Complete!" })).toBeInTheDocument());
    expect(mocks.toast.success).toHaveBeenCalledWith("Document added successfully!");
  });

  it.each([["files-input"], ["camera-input"]])("refuses an empty photo or file from %s before sending it", async (input) => {
    fetchMock.mockResolvedValueOnce(answer(200, session()));
    render(<MobileUploadPage />);
    await screen.findByText("CHEQUE COPY");
    await choose("photo.jpg", "", "image/jpeg", input);
    expect(mocks.toast.error).toHaveBeenCalledWith("The file is empty");
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("button", { name: "TAKE PHOTO" })).toBeEnabled();
  });

  it.each([
    ["scan", "image/png", "scan.png"],
    ["....", "image/jpeg", "document.jpg"],
    ["scan.", "application/pdf", "scan.pdf"],
    ["IMG_1.jpeg", "image/jpeg", "IMG_1.jpeg"],
    ["scan", "image/heic", "scan"],
  ])("sends a file named %j of type %s as %j", async (name, type, sent) => {
    fetchMock.mockResolvedValueOnce(answer(200, session()));
    render(<MobileUploadPage />);
    await screen.findByText("CHEQUE COPY");
    fetchMock.mockResolvedValueOnce(answer(200, { id: "page-1", filePath: "f/x" }));
    await choose(name, "xyz", type);
    await waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(2));
    const file = (fetchMock.mock.calls.at(-1)![1].body as FormData).get("file") as File;
    expect(file.name).toBe(sent);
    expect(file.type).toBe(type);
    expect(file.size).toBe(3);
  });

  it.each<[string, string, string, Uint8Array, string, string]>([
    ["a PNG", "scan", "", new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0]), "scan.png", "image/png"],
    ["a PDF", "scan", "application/octet-stream", new TextEncoder().encode("%PDF-1.4\n"), "scan.pdf", "application/pdf"],
    ["a text", "scan", "", new TextEncoder().encode("plain words"), "scan", ""],
  ])("sends %s named %j of type %j as %j of type %j, as its first bytes show", async (_, name, type, bytes, sent, sentType) => {
    fetchMock.mockResolvedValueOnce(answer(200, session()));
    render(<MobileUploadPage />);
    await screen.findByText("CHEQUE COPY");
    fetchMock.mockResolvedValueOnce(answer(200, { id: "page-1", filePath: "f/x" }));
    await choose(name, bytes as Uint8Array<ArrayBuffer>, type);
    await waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(2));
    const file = (fetchMock.mock.calls[1][1].body as FormData).get("file") as File;
    expect([file.name, file.type, file.size]).toEqual([sent, sentType, bytes.length]);
  });
});
