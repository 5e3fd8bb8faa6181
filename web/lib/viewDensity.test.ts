import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PRE_PAINT_DENSITY_SCRIPT, applyViewDensity, measureZoomScale, prePaintDensity, readViewDensity } from "./viewDensity";

const root = () => document.documentElement;
// jsdom drops the `zoom` property itself; the browser tests check it.
const zoomStyles = () => ["--app-zoom", "--app-zoom-inverse"].map((p) => root().style.getPropertyValue(p));

beforeEach(() => {
  localStorage.clear();
  root().removeAttribute("style");
  root().className = "";
});
afterEach(() => vi.restoreAllMocks());

describe("stored density", () => {
  it.each([
    ["compact", "compact"],
    ["comfortable", "comfortable"],
    ["normal", "normal"],
    ["wide", "normal"],
    [null, "normal"],
  ])("%j reads as %s", (stored, density) => {
    if (stored !== null) localStorage.setItem("viewDensity", stored);
    expect(readViewDensity()).toBe(density);
  });

  it("reads normal when storage fails", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(readViewDensity()).toBe("normal");
  });

  it("stores and applies a density at once, and normal removes it", () => {
    applyViewDensity("comfortable");
    expect(localStorage.getItem("viewDensity")).toBe("comfortable");
    expect(zoomStyles()).toEqual(["1.125", "0.8888888888888888"]);
    applyViewDensity("compact");
    expect(zoomStyles()).toEqual(["0.875", String(1 / 0.875)]);
    applyViewDensity("normal");
    expect(zoomStyles()).toEqual(["", ""]);
  });

  it("applies the density even when it cannot be stored", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("full");
    });
    applyViewDensity("compact");
    expect(zoomStyles()[0]).toBe("0.875");
  });
});

describe("pre-paint script", () => {
  it.each([
    ["comfortable", ["1.125", "0.8888888888888888"]],
    ["compact", ["0.875", String(1 / 0.875)]],
    ["wide", ["", ""]],
    ["normal", ["", ""]],
  ])("with %s", (stored, styles) => {
    localStorage.setItem("viewDensity", stored);
    prePaintDensity();
    expect(zoomStyles()).toEqual(styles);
  });

  it.each([
    [200, true],
    [100, false],
  ])("a zoomed probe measured %i px wide sets the zoom fix: %s", (width, fix) => {
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({ width } as DOMRect);
    prePaintDensity();
    expect(root().classList.contains("popper-zoom-fix")).toBe(fix);
    expect(root().children).toHaveLength(2); // head and body: the probe is gone
  });

  it.each([
    ["zooms them like other lengths", 1, false],
    ["leaves them as they are, measured in zoomed pixels", 0.5, true],
    ["leaves them as they are, measured in page pixels", 0.25, true],
  ])("a web view that %s marks window-relative sizes as unzoomed: %s", (_case, share, unzoomed) => {
    // The probe is half the window high under a zoom of 2.
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({
      width: 200,
      height: window.innerHeight * share,
    } as DOMRect);
    prePaintDensity();
    expect(root().classList.contains("viewport-units-unzoomed")).toBe(unzoomed);
  });

  it("runs as an inline script and survives failing storage", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(() => new Function(PRE_PAINT_DENSITY_SCRIPT)()).not.toThrow();
    expect(zoomStyles()).toEqual(["", ""]);
  });
});

describe("measureZoomScale", () => {
  function element(move: (left: number, top: number) => DOMRect): HTMLElement {
    const el = document.createElement("div");
    el.style.left = "5px";
    el.style.top = "7px";
    vi.spyOn(el, "getBoundingClientRect").mockImplementation(() =>
      move(Number.parseFloat(el.style.left), Number.parseFloat(el.style.top)),
    );
    return el;
  }

  it("measures how far the box moves per pixel and restores the position", () => {
    const el = element((left, top) => ({ left: left * 1.125, top: top * 0.875 }) as DOMRect);
    expect(measureZoomScale(el)).toEqual({ sx: 1.125, sy: 0.875 });
    expect([el.style.left, el.style.top]).toEqual(["5px", "7px"]);
  });

  it("falls back to the root's zoom when the box does not move", () => {
    const el = element(() => ({ left: 0, top: 0 }) as DOMRect);
    const zoom = vi.spyOn(root().style, "getPropertyValue");
    zoom.mockImplementation((name) => (name === "zoom" ? "1.125" : ""));
    expect(measureZoomScale(el)).toEqual({ sx: 1.125, sy: 1.125 });
    zoom.mockImplementation(() => "");
    expect(measureZoomScale(el)).toEqual({ sx: 1, sy: 1 });
  });
});
