import { afterEach, describe, expect, it, vi } from "vitest";
import { logger } from "../logger";
import { createPdfThumbnailRenderer, type PdfDocumentLike } from "./pdfThumbnails";

interface Fakes {
  fetches: string[];
  opened: number;
  destroyed: number;
  canvases: { width: number; height: number }[];
  renders: { scale: number }[];
}

/**
 * A renderer over fakes: every address answers a PDF whose first page has the
 * given size; `status` and `body` change what the fetch answers.
 */
function setup(
  page: { width: number; height: number } = { width: 100, height: 150 },
  answer: { status?: number; body?: Uint8Array; renderFails?: boolean } = {},
) {
  const fakes: Fakes = { fetches: [], opened: 0, destroyed: 0, canvases: [], renders: [] };
  let release: () => void = () => {};
  let held: Promise<void> | null = null;
  const renderer = createPdfThumbnailRenderer({
    maxEntries: 3,
    fetch: async (address) => {
      fakes.fetches.push(address);
      if (held) await held;
      const body = (answer.body ?? new Uint8Array([37, 80, 68, 70])) as Uint8Array<ArrayBuffer>;
      return new Response(body, { status: answer.status ?? 200 });
    },
    openPdf: async (): Promise<PdfDocumentLike> => {
      fakes.opened++;
      return {
        getPage: async () => ({
          getViewport: ({ scale }) => ({ width: page.width * scale, height: page.height * scale }),
          render: ({ viewport }) => {
            fakes.renders.push({ scale: viewport.width / page.width });
            return { promise: answer.renderFails ? Promise.reject(new Error("bad page")) : Promise.resolve() };
          },
        }),
        destroy: async () => {
          fakes.destroyed++;
        },
      };
    },
    createCanvas: () => {
      const canvas = {
        width: 0,
        height: 0,
        getContext: () => ({}),
        toDataURL: () => `data:image/png;base64,${canvas.width}x${canvas.height}`,
      };
      fakes.canvases.push(canvas);
      return canvas as unknown as HTMLCanvasElement;
    },
  });
  const hold = () => {
    held = new Promise((resolve) => (release = resolve));
    return () => {
      held = null;
      release();
    };
  };
  return { renderer, fakes, hold };
}

afterEach(() => vi.restoreAllMocks());

describe("renderPdfThumbnail", () => {
  it.each([
    // page width, target width, canvas size: twice the target width, at most 6 times the page.
    [{ width: 100, height: 150 }, 64, "128x192"],
    [{ width: 612, height: 792 }, 128, "256x331"],
    [{ width: 300, height: 301 }, 480, "960x963"],
    [{ width: 10, height: 20 }, 64, "60x120"],
    [{ width: 33, height: 47 }, 48, "96x136"],
  ])("draws page %j at target width %i as %s", async (page, target, size) => {
    const { renderer, fakes } = setup(page);
    expect(await renderer.render("a.pdf", target)).toBe(`data:image/png;base64,${size}`);
    expect(fakes.destroyed).toBe(1);
  });

  it("answers a cached picture without fetching, and shares a render under way", async () => {
    const { renderer, fakes, hold } = setup();
    const open = hold();
    const both = Promise.all([renderer.render("a.pdf", 64), renderer.render("a.pdf", 64)]);
    open();
    const [first, second] = await both;
    expect(first).toBe(second);
    expect(await renderer.render("a.pdf", 64)).toBe(first);
    expect(fakes.fetches).toEqual(["a.pdf"]);
    expect(fakes.opened).toBe(1);
    expect(fakes.renders).toHaveLength(1);
  });

  it("keeps the newest pictures up to the limit, by exact address", async () => {
    const { renderer, fakes } = setup();
    for (const address of ["a.pdf", "a.pdf?v=1", "b.pdf", "c.pdf"]) await renderer.render(address, 64);
    expect(renderer.size()).toBe(3);
    expect(renderer.cached("a.pdf")).toBeUndefined();
    expect(renderer.cached("a.pdf?v=1")).toBeDefined();
    await renderer.render("a.pdf", 64);
    expect(fakes.fetches).toEqual(["a.pdf", "a.pdf?v=1", "b.pdf", "c.pdf", "a.pdf"]);
    expect(renderer.cached("a.pdf?v=1")).toBeUndefined();
  });

  it("answers null for a first page of width 0, caching nothing", async () => {
    const { renderer, fakes } = setup({ width: 0, height: 10 });
    const warn = vi.spyOn(logger, "warn").mockImplementation(() => {});
    expect(await renderer.render("a.pdf", 64)).toBeNull();
    expect(renderer.size()).toBe(0);
    expect(fakes.destroyed).toBe(1);
    expect(fakes.renders).toEqual([]);
    expect(warn).not.toHaveBeenCalled();
  });

  it.each([
    ["an error status", { status: 404 }, "fetch status 404", 0],
    ["an empty body", { body: new Uint8Array() }, "empty response body", 0],
    ["a failed render", { renderFails: true }, "bad page", 1],
  ])("logs %s, answers null and tries again later", async (_case, answer, error, destroyed) => {
    const { renderer, fakes } = setup(undefined, answer);
    const warn = vi.spyOn(logger, "warn").mockImplementation(() => {});
    expect(await renderer.render("https://h/attachments/a.pdf", 64)).toBeNull();
    expect(warn).toHaveBeenCalledWith("Failed to render PDF first-page thumbnail", {
      url: "https://h/attachments/a.pdf",
      error,
    });
    expect(fakes.destroyed).toBe(destroyed);
    expect(renderer.size()).toBe(0);
    await renderer.render("https://h/attachments/a.pdf", 64);
    expect(fakes.fetches).toHaveLength(2);
  });

  it("cuts a long address in its warning", async () => {
    const { renderer } = setup(undefined, { status: 500 });
    const warn = vi.spyOn(logger, "warn").mockImplementation(() => {});
    await renderer.render(`https://h/${"x".repeat(500)}\n.pdf`, 64);
    const logged = warn.mock.calls[0][1] as { url: string };
    expect(logged.url.length).toBeLessThanOrEqual(201);
    expect(logged.url.endsWith("…")).toBe(true);
  });
});
