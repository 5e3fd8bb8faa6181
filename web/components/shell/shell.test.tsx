import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Dialog, DialogContent, DialogTitle } from "@/components/ui/dialog";
import { copyToClipboard } from "@/lib/clipboard";
import type { ConnectionStatus } from "@/lib/wsClient";
import { ErrorBoundary } from "./ErrorBoundary";
import { errorDetailsText } from "./ErrorDisplay";
import { pinInput } from "./LoginPage";
import { indicatorText } from "./ServerConnectionIndicator";

const logged = vi.hoisted(() => [] as unknown[][]);
vi.mock("@/lib/logger", () => ({
  logger: { error: (...args: unknown[]) => logged.push(args), warn: vi.fn(), info: vi.fn(), debug: vi.fn() },
}));

afterEach(() => {
  vi.restoreAllMocks();
  logged.length = 0;
});

describe("indicatorText", () => {
  const status = (s: Partial<ConnectionStatus>): ConnectionStatus => ({
    connected: false,
    url: null,
    error: null,
    state: "disconnected",
    ...s,
  });
  const long = "x".repeat(100);

  it.each([
    [{ state: "connected" as const, url: "ws://h/ws" }, "Connected (ws://h/ws)"],
    [{ state: "connected" as const }, "Connected"],
    [{ state: "connecting" as const, url: "ws://h/ws", error: "Probing server..." }, "Connecting…"],
    [{ state: "reconnecting" as const, url: "ws://h/ws", error: "Reconnecting in 2s..." }, "Reconnecting…"],
    [{ state: "disconnected" as const, url: "ws://h/ws", error: "boom" }, "Disconnected (ws://h/ws) — boom"],
    [{ state: "disconnected" as const, error: long }, `Disconnected — ${"x".repeat(80)}…`],
    [{ state: "disconnected" as const, error: "x".repeat(80) }, `Disconnected — ${"x".repeat(80)}`],
  ])("%j", (s, text) => {
    expect(indicatorText(status(s))).toBe(text);
  });
});

describe("error details", () => {
  const now = new Date(Date.UTC(2025, 2, 7, 10, 0, 0));

  it("has five lines without a context and six with one", () => {
    const plain = errorDetailsText({ title: "T", message: "M" }, "/dashboard", now, "UA/1");
    expect(plain.split("\n")).toEqual([
      "Error: T",
      "Message: M",
      "Page: /dashboard",
      "Timestamp: 2025-03-07T10:00:00.000Z",
      "User Agent: UA/1",
    ]);
    const withContext = errorDetailsText({ title: "T", message: "M", context: "C" }, "/", now, undefined);
    expect(withContext.split("\n")).toHaveLength(6);
    expect(withContext).toContain("Context: C\nPage: /");
    expect(withContext.endsWith("User Agent: unknown")).toBe(true);
  });
});

/** A focus rule of some other page part: a text area never keeps the focus. */
const takeFocusAway = (event: Event) => {
  if (event.target instanceof HTMLTextAreaElement) event.target.blur();
};

describe("copyToClipboard", () => {
  it("uses the clipboard interface when it works", async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    await expect(copyToClipboard("abc")).resolves.toBe(true);
    expect(writeText).toHaveBeenCalledWith("abc");
  });

  it.each([
    [true, true],
    [false, false],
  ])("falls back to the copy command (answering %s) and removes its text area", async (answer, copied) => {
    Object.defineProperty(navigator, "clipboard", {
      value: { writeText: vi.fn().mockRejectedValue(new Error("denied")) },
      configurable: true,
    });
    let copiedText = "";
    document.execCommand = vi.fn(() => {
      copiedText =
        (document.activeElement as HTMLTextAreaElement | null)?.value ?? document.querySelector("textarea")?.value ?? "";
      // As a browser does when the command runs: a copy event at the focused element.
      if (answer) document.activeElement?.dispatchEvent(new Event("copy", { bubbles: true }));
      return answer;
    });
    await expect(copyToClipboard("details")).resolves.toBe(copied);
    expect(copiedText).toBe("details");
    expect(document.querySelector("textarea")).toBeNull();
  });

  /** A copy command as the browser runs it: it copies the selected text of the focused field, if any. */
  function copyCommand(outcome: { text: string | null }) {
    return vi.fn(() => {
      const focused = document.activeElement;
      const selected =
        focused instanceof HTMLTextAreaElement ? focused.value.slice(focused.selectionStart, focused.selectionEnd) : "";
      focused?.dispatchEvent(new Event("copy", { bubbles: true }));
      outcome.text = selected;
      return true;
    });
  }

  it("inside a modal dialog, selects the text in a text area the dialog lets take the focus, and gives the focus back", async () => {
    Object.defineProperty(navigator, "clipboard", { value: undefined, configurable: true });
    const outcome = { text: null as string | null };
    document.execCommand = copyCommand(outcome);
    render(
      <Dialog open>
        <DialogContent>
          <DialogTitle>Reply</DialogTitle>
          <button type="button">Copy</button>
        </DialogContent>
      </Dialog>,
    );
    const button = screen.getByRole("button", { name: "Copy" });
    act(() => button.focus());
    await expect(copyToClipboard("<REPLY/>")).resolves.toBe(true);
    expect(outcome.text).toBe("<REPLY/>");
    expect(document.activeElement).toBe(button);
    expect(document.querySelector("textarea")).toBeNull();
  });

  it.each([
    ["the text area cannot hold the focus", () => document.body.addEventListener("focusin", takeFocusAway), true],
    ["the command runs without a copy", () => undefined, false],
    ["the text is empty", () => undefined, true],
  ])("answers false when %s", async (name, arrange, copyEvent) => {
    Object.defineProperty(navigator, "clipboard", { value: undefined, configurable: true });
    document.execCommand = vi.fn(() => {
      if (copyEvent) document.activeElement?.dispatchEvent(new Event("copy", { bubbles: true }));
      return true;
    });
    arrange();
    try {
      await expect(copyToClipboard(name === "the text is empty" ? "" : "details")).resolves.toBe(false);
    } finally {
      document.body.removeEventListener("focusin", takeFocusAway);
    }
  });

  it("answers false when the copy command throws", async () => {
    Object.defineProperty(navigator, "clipboard", { value: undefined, configurable: true });
    document.execCommand = vi.fn(() => {
      throw new Error("no");
    });
    await expect(copyToClipboard("x")).resolves.toBe(false);
    expect(document.querySelector("textarea")).toBeNull();
  });
});

describe("ErrorBoundary", () => {
  it("shows the failure with its title and context, logs it, and renders again on retry", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    let fail = true;
    function Child() {
      if (fail) throw new Error("kaput");
      return <p>fine</p>;
    }
    render(
      <ErrorBoundary title="Navigation Error" context="Main layout (navbar, sidebar, pages)">
        <Child />
      </ErrorBoundary>,
    );
    expect(screen.getByText("Navigation Error")).toBeInTheDocument();
    expect(screen.getByText("kaput")).toBeInTheDocument();
    expect(logged[0]?.[0]).toBe("[ErrorBoundary]");
    fail = false;
    act(() => fireEvent.click(screen.getByRole("button", { name: /Retry/ })));
    expect(screen.getByText("fine")).toBeInTheDocument();
  });
});

describe("pinInput", () => {
  it.each([
    ["1a2b3c4d5", "1234"],
    ["12", "12"],
    ["abc", ""],
    [" 9 8 7 6 5", "9876"],
  ])("%j keeps %j", (typed, kept) => {
    expect(pinInput(typed)).toBe(kept);
  });
});
