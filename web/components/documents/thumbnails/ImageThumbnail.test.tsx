// Pictures in thumbnails and tiles are shown from a copy made at their drawn
// width (in a worker, by the picture maker), never from the original file.

import { act, fireEvent, render as renderPlain, screen, waitFor } from "@testing-library/react";
import type { ReactElement } from "react";
import { queryWrapper } from "@/tests/queryWrapper";
import { afterGivenReplies } from "@/tests/untilShown";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const mocks = vi.hoisted(() => ({
  renderImageThumbnail: vi.fn(),
  getDocumentsByPaths: vi.fn(async () => []),
}));
vi.mock("@/lib/api/connection", () => ({ getFileUrl: async (path: string) => `http://srv/attachments/${path}` }));
vi.mock("@/lib/api/documents", () => ({ getDocumentsByPaths: () => mocks.getDocumentsByPaths() }));
vi.mock("@/lib/documents/imageThumbnails", () => ({
  renderImageThumbnail: (src: string, width: number) => mocks.renderImageThumbnail(src, width),
  getCachedImageThumbnail: () => undefined,
}));

import { DocumentsDiff } from "./DocumentsDiff";
import { FileThumbnail } from "./FileThumbnail";
import { PagePreviewTile } from "./PagePreviewTile";

/** An intersection observer the test drives: `enter` reports every observed element as intersecting. */
class FakeObserver {
  static all: FakeObserver[] = [];
  readonly targets: Element[] = [];
  constructor(readonly callback: IntersectionObserverCallback) {
    FakeObserver.all.push(this);
  }
  observe(target: Element) {
    this.targets.push(target);
  }
  disconnect() {}
  enter() {
    const entries = this.targets.map((target) => ({ target, isIntersecting: true }) as IntersectionObserverEntry);
    this.callback(entries, this as unknown as IntersectionObserver);
  }
}

let unique = 0;
const fresh = (name: string) => `i${++unique}/${name}`;
const shrunk = (width: number, src: string) => `data:image/png;${width};${src}`;

/** Every render of a test shares one cache of server reads, as the page's components do. */
let wrapper: ReturnType<typeof queryWrapper>["wrapper"];
beforeEach(() => {
  wrapper = queryWrapper().wrapper;
});
const render = (ui: ReactElement) => renderPlain(ui, { wrapper });

beforeEach(() => {
  mocks.renderImageThumbnail.mockImplementation(async (src: string, width: number) => shrunk(width, src));
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.clearAllMocks();
  FakeObserver.all = [];
});

describe("pictures in thumbnails and tiles", () => {
  it.each([
    ["a small documents-column thumbnail", 64, "sm" as const],
    ["a medium thumbnail", 128, "md" as const],
  ])("%s shows the picture made at %i pixels, never the original", async (_case, width, size) => {
    const path = fresh("scan.png");
    const address = `http://srv/attachments/${path}`;
    const { container } = render(<FileThumbnail file={{ path, type: "INVOICE" }} size={size} />);
    await waitFor(() => expect(container.querySelector("img")?.getAttribute("src")).toBe(shrunk(width, address)));
    const img = container.querySelector("img")!;
    expect(img.getAttribute("alt")).toBe("scan.png");
    expect(img.getAttribute("decoding")).toBe("async");
    expect(mocks.renderImageThumbnail).toHaveBeenCalledWith(address, width);
  });

  it("a page tile shows the picture made at 480 pixels, only once it comes near the visible area", async () => {
    vi.stubGlobal("IntersectionObserver", FakeObserver);
    render(<PagePreviewTile src="blob:velk://localhost/7" path="huge.png" label="INVOICE page 1" />);
    const button = screen.getByRole("button", { name: "Preview INVOICE page 1" });
    await waitFor(() => expect(FakeObserver.all.at(-1)?.targets).toHaveLength(1));
    await afterGivenReplies();
    expect(mocks.renderImageThumbnail).not.toHaveBeenCalled();
    expect(button.querySelector("img")).toBeNull();
    act(() => FakeObserver.all.at(-1)!.enter());
    await waitFor(() => expect(button.querySelector("img")?.getAttribute("src")).toBe(shrunk(480, "blob:velk://localhost/7")));
  });

  it("a change's thumbnail shows the picture made at 96 pixels", async () => {
    const path = fresh("old.jpg");
    const { container } = render(<DocumentsDiff oldDocuments={[{ path, type: "X" }]} newDocuments={[]} />);
    const address = `http://srv/attachments/${path}`;
    await waitFor(() => expect(container.querySelector("img")?.getAttribute("src")).toBe(shrunk(96, address)));
  });

  it("shows the icon when the picture cannot be shown", async () => {
    const { container } = render(<FileThumbnail file={fresh("broken.png")} size="sm" />);
    await waitFor(() => expect(container.querySelector("img")).not.toBeNull());
    fireEvent.error(container.querySelector("img")!);
    expect(container.querySelector("img")).toBeNull();
    expect(container.querySelector("svg.text-blue-600")).not.toBeNull();
  });
});
