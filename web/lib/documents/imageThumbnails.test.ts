import { afterEach, describe, expect, it, vi } from "vitest";
import { logger } from "../logger";
import { createImageThumbnailRenderer } from "./imageThumbnails";

/** A renderer whose shrinking the test answers by hand, one call at a time. */
function setup(maxEntries = 3) {
  const calls: { address: string; width: number; answer: (picture: string) => void; fail: (error: Error) => void }[] = [];
  const renderer = createImageThumbnailRenderer({
    maxEntries,
    shrink: (address, width) => new Promise<string>((answer, fail) => calls.push({ address, width, answer, fail })),
  });
  return { renderer, calls };
}

afterEach(() => vi.restoreAllMocks());

describe("image thumbnails", () => {
  it("shrinks a picture once per address and width, shares a shrink under way, and keeps the result", async () => {
    const { renderer, calls } = setup();
    const first = renderer.render("http://srv/a.png", 128);
    const second = renderer.render("http://srv/a.png", 128);
    const other = renderer.render("http://srv/a.png", 64);
    expect(calls.map(({ address, width }) => [address, width])).toEqual([
      ["http://srv/a.png", 128],
      ["http://srv/a.png", 64],
    ]);
    expect(renderer.cached("http://srv/a.png", 128)).toBeUndefined();
    calls[0].answer("data:image/png;small");
    calls[1].answer("data:image/png;smaller");
    expect(await first).toBe("data:image/png;small");
    expect(await second).toBe("data:image/png;small");
    expect(await other).toBe("data:image/png;smaller");
    expect(renderer.cached("http://srv/a.png", 128)).toBe("data:image/png;small");
    expect(await renderer.render("http://srv/a.png", 128)).toBe("data:image/png;small");
    expect(calls).toHaveLength(2);
  });

  it("gives the original address back when the picture cannot be shrunk, logs it once and does not ask again", async () => {
    const warn = vi.spyOn(logger, "warn").mockImplementation(() => undefined);
    const { renderer, calls } = setup();
    const shown = renderer.render("http://other/b.jpg", 480);
    calls[0].fail(new Error("fetch status 403"));
    expect(await shown).toBe("http://other/b.jpg");
    expect(await renderer.render("http://other/b.jpg", 480)).toBe("http://other/b.jpg");
    expect(calls).toHaveLength(1);
    expect(warn).toHaveBeenCalledWith("Failed to shrink a picture for its thumbnail", {
      url: "http://other/b.jpg",
      error: "fetch status 403",
    });
  });

  it("keeps at most its limit of pictures, dropping the oldest first", async () => {
    const { renderer, calls } = setup(2);
    for (const name of ["1", "2", "3"]) {
      const shown = renderer.render(`blob:x/${name}`, 64);
      calls.at(-1)!.answer(`data:${name}`);
      await shown;
    }
    expect(renderer.size()).toBe(2);
    expect(renderer.cached("blob:x/1", 64)).toBeUndefined();
    expect(renderer.cached("blob:x/3", 64)).toBe("data:3");
  });

  it("shows the original at once where the engine cannot shrink pictures", async () => {
    // As in this test environment: no workers and no bitmap decoding.
    expect(typeof Worker === "undefined" || typeof createImageBitmap === "undefined").toBe(true);
    const renderer = createImageThumbnailRenderer();
    expect(renderer.cached("blob:x/9", 128)).toBe("blob:x/9");
    expect(await renderer.render("blob:x/9", 128)).toBe("blob:x/9");
    expect(renderer.size()).toBe(0);
  });
});
