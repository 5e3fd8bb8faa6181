import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useTheme } from "next-themes";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ThemeProvider } from "./ThemeProvider";

type Message = { id: number; cmd: string; args: Record<string, unknown> };

/** The theme menu's three choices as plain buttons. */
function Choices() {
  const { setTheme } = useTheme();
  return (
    <>
      {["light", "dark", "system"].map((t) => (
        <button key={t} onClick={() => setTheme(t)}>
          {t}
        </button>
      ))}
    </>
  );
}

describe("the window's theme", () => {
  let posted: Message[];
  const themeCalls = () => posted.filter((m) => m.cmd === "set_window_theme").map((m) => m.args.theme);

  beforeEach(() => {
    posted = [];
    localStorage.clear();
    vi.stubGlobal(
      "matchMedia",
      vi.fn((query: string) => ({
        matches: false,
        media: query,
        addEventListener: vi.fn(),
        removeEventListener: vi.fn(),
        addListener: vi.fn(),
        removeListener: vi.fn(),
      })),
    );
    window.webkit = {
      messageHandlers: {
        velk: {
          postMessage: (m: Message) => {
            posted.push(m);
            queueMicrotask(() => window.__velk_ipc?.reply(m.id, true, null));
          },
        },
      },
    };
  });

  afterEach(() => {
    delete window.webkit;
    vi.unstubAllGlobals();
    document.documentElement.className = "";
  });

  it("is told the chosen theme at start and on every change", async () => {
    localStorage.setItem("theme", "dark");
    render(
      <ThemeProvider>
        <Choices />
      </ThemeProvider>,
    );
    await waitFor(() => expect(themeCalls()).toEqual(["dark"]));
    for (const choice of ["light", "system", "dark"]) {
      fireEvent.click(screen.getByRole("button", { name: choice }));
      await waitFor(() => expect(themeCalls().at(-1)).toBe(choice));
    }
    expect(themeCalls()).toEqual(["dark", "light", "system", "dark"]);
    expect(posted.find((m) => m.cmd === "set_window_theme")?.args).toMatchObject({ theme: "dark" });
  });

  it("is not called for a stored theme it does not know", async () => {
    localStorage.setItem("theme", "sepia");
    render(
      <ThemeProvider>
        <Choices />
      </ThemeProvider>,
    );
    fireEvent.click(screen.getByRole("button", { name: "light" }));
    await waitFor(() => expect(themeCalls()).toEqual(["light"]));
  });

  it("leaves a plain browser without the bridge alone", async () => {
    delete window.webkit;
    render(
      <ThemeProvider>
        <Choices />
      </ThemeProvider>,
    );
    fireEvent.click(screen.getByRole("button", { name: "dark" }));
    await waitFor(() => expect(document.documentElement).toHaveClass("dark"));
    expect(posted).toEqual([]);
  });
});
