// Display density: the whole interface is zoomed by a factor kept under
// "viewDensity". The stored density is applied before the first paint by
// `PRE_PAINT_DENSITY_SCRIPT` and changed later with `applyViewDensity`.

export type ViewDensity = "compact" | "normal" | "comfortable";

export const VIEW_DENSITY_STORAGE_KEY = "viewDensity";

export interface ViewDensityOption {
  value: ViewDensity;
  zoom: number;
  label: string;
  description: string;
}

export const VIEW_DENSITY_OPTIONS: readonly ViewDensityOption[] = [
  {
    value: "compact",
    zoom: 0.875,
    label: "Compact",
    description: "Smaller text, padding and rows — fits more on screen",
  },
  { value: "normal", zoom: 1, label: "Normal", description: "Default size" },
  {
    value: "comfortable",
    zoom: 1.125,
    label: "Comfortable",
    description: "Larger text, padding and rows — easier to read",
  },
];

function isViewDensity(value: unknown): value is ViewDensity {
  return VIEW_DENSITY_OPTIONS.some((option) => option.value === value);
}

/** The stored density; "normal" for anything else and when storage fails. */
export function readViewDensity(): ViewDensity {
  try {
    const stored = window.localStorage.getItem(VIEW_DENSITY_STORAGE_KEY);
    return isViewDensity(stored) ? stored : "normal";
  } catch {
    return "normal";
  }
}

const ZOOM_PROPERTIES = ["zoom", "--app-zoom", "--app-zoom-inverse"] as const;

/** Stores the density (a storage failure is ignored) and applies it to the root element at once. */
export function applyViewDensity(density: ViewDensity): void {
  try {
    window.localStorage.setItem(VIEW_DENSITY_STORAGE_KEY, density);
  } catch {
    // The density still applies for this page load.
  }
  const root = document.documentElement;
  const zoom = VIEW_DENSITY_OPTIONS.find((option) => option.value === density)?.zoom ?? 1;
  if (zoom === 1) {
    for (const property of ZOOM_PROPERTIES) root.style.removeProperty(property);
    return;
  }
  root.style.setProperty("zoom", String(zoom));
  root.style.setProperty("--app-zoom", String(zoom));
  root.style.setProperty("--app-zoom-inverse", String(1 / zoom));
}

/**
 * Runs in the page before anything is drawn. It is serialised into an inline
 * script, so it must not refer to anything outside its own body.
 */
export function prePaintDensity(): void {
  const root = document.documentElement;
  try {
    let stored: string | null = null;
    try {
      stored = window.localStorage.getItem("viewDensity");
    } catch {
      stored = null;
    }
    const factor = stored === "compact" ? "0.875" : stored === "comfortable" ? "1.125" : null;
    if (factor !== null) {
      root.style.setProperty("zoom", factor);
      root.style.setProperty("--app-zoom", factor);
      root.style.setProperty("--app-zoom-inverse", String(1 / Number(factor)));
    }
  } catch {
    // The page shows at normal size.
  }
  try {
    // Does this web view report the box of a zoomed element in zoomed pixels?
    const probe = document.createElement("div");
    probe.style.cssText =
      "position:fixed;left:-9999px;top:0;width:100px;height:10px;zoom:2;pointer-events:none;visibility:hidden";
    root.appendChild(probe);
    if (probe.getBoundingClientRect().width > 150) root.classList.add("popper-zoom-fix");
    // Does it zoom lengths relative to the window (vh, vw) like other lengths?
    // Where it does not, window-relative sizes are not divided by the density.
    probe.style.height = "50vh";
    if (probe.getBoundingClientRect().height < window.innerHeight * 0.75) root.classList.add("viewport-units-unzoomed");
    root.removeChild(probe);
  } catch {
    // Floating content keeps the component kit's own placement.
  }
}

export const PRE_PAINT_DENSITY_SCRIPT = `(${prePaintDensity.toString()})();`;

function positiveFinite(value: number): boolean {
  return Number.isFinite(value) && value > 0;
}

/** The zoom of the whole document: measured width over layout width, else the root's `zoom` style. */
function documentZoom(): number {
  const root = document.documentElement;
  const layoutWidth = root.offsetWidth;
  if (layoutWidth > 0) {
    const measured = root.getBoundingClientRect().width / layoutWidth;
    if (positiveFinite(measured)) return measured;
  }
  const styled = Number.parseFloat(root.style.getPropertyValue("zoom"));
  return positiveFinite(styled) ? styled : 1;
}

/**
 * The effective zoom of a positioned element: how far its box moves when its
 * `left` and `top` move by 1000 px. Used to place a floating box at pointer
 * coordinates.
 */
export function measureZoomScale(element: HTMLElement): { sx: number; sy: number } {
  const { left, top } = element.style;
  element.style.left = "0px";
  element.style.top = "0px";
  const first = element.getBoundingClientRect();
  element.style.left = "1000px";
  element.style.top = "1000px";
  const second = element.getBoundingClientRect();
  element.style.left = left;
  element.style.top = top;
  let sx = (second.left - first.left) / 1000;
  let sy = (second.top - first.top) / 1000;
  if (!positiveFinite(sx)) sx = documentZoom();
  if (!positiveFinite(sy)) sy = documentZoom();
  return { sx, sy };
}
