// What the component kit needs of a browser that jsdom lacks: element size
// observation, pointer capture and scrolling into view and to a position.
// Imported by the component tests of the records table and of long lists.

class StillResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}

if (typeof globalThis.ResizeObserver === "undefined") {
  globalThis.ResizeObserver = StillResizeObserver as unknown as typeof ResizeObserver;
}
const proto = Element.prototype as unknown as Record<string, unknown>;
proto.hasPointerCapture ??= () => false;
proto.setPointerCapture ??= () => undefined;
proto.releasePointerCapture ??= () => undefined;
proto.scrollIntoView ??= () => undefined;
// Scrolling to a position moves there at once and, where that moved it, tells the element's scroll listeners.
proto.scrollTo ??= function scrollTo(this: Element, to?: ScrollToOptions | number, y?: number) {
  const { left = this.scrollLeft, top = this.scrollTop } = typeof to === "number" ? { left: to, top: y } : (to ?? {});
  if (left === this.scrollLeft && top === this.scrollTop) return;
  this.scrollLeft = left;
  this.scrollTop = top;
  this.dispatchEvent(new Event("scroll"));
};

/**
 * Lays out a scrolling box, which jsdom leaves at no size: the height of its
 * view and of what it holds, so a position scrolled to can be told apart from
 * one past the end.
 */
export function layOutScrollBox(box: HTMLElement, viewHeight: number, contentHeight: () => number): void {
  Object.defineProperty(box, "clientHeight", { configurable: true, get: () => viewHeight });
  Object.defineProperty(box, "scrollHeight", { configurable: true, get: () => Math.max(viewHeight, contentHeight()) });
}

/** Gives elements a laid-out height, as `height` tells, until the returned undoing is called. */
export function stubOffsetHeight(height: (element: HTMLElement) => number): () => void {
  const saved = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "offsetHeight");
  Object.defineProperty(HTMLElement.prototype, "offsetHeight", {
    configurable: true,
    get(this: HTMLElement) {
      return height(this);
    },
  });
  return () => {
    if (saved) Object.defineProperty(HTMLElement.prototype, "offsetHeight", saved);
  };
}
