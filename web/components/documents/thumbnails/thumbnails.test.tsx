import { act, fireEvent, render as renderPlain, screen, waitFor } from "@testing-library/react";
import type { ReactElement } from "react";
import { queryWrapper } from "@/tests/queryWrapper";
import { afterGivenReplies } from "@/tests/untilShown";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const mocks = vi.hoisted(() => ({
  getFileUrl: vi.fn(),
  getDocumentsByPaths: vi.fn(),
  renderPdfThumbnail: vi.fn(),
  cached: new Map<string, string>(),
}));
vi.mock("@/lib/api/connection", () => ({ getFileUrl: (path: string) => mocks.getFileUrl(path) }));
vi.mock("@/lib/api/documents", () => ({ getDocumentsByPaths: (paths: string[]) => mocks.getDocumentsByPaths(paths) }));
vi.mock("@/lib/documents/pdfThumbnails", () => ({
  renderPdfThumbnail: (src: string, width: number) => mocks.renderPdfThumbnail(src, width),
  getCachedPdfThumbnail: (src: string) => mocks.cached.get(src),
}));

import { DocumentsDiff } from "./DocumentsDiff";
import { FileThumbnail } from "./FileThumbnail";
import { PagePreviewTile } from "./PagePreviewTile";
import { PdfThumbnail } from "./PdfThumbnail";

/** An intersection observer the test drives: `enter` reports every observed element as intersecting. */
class FakeObserver {
  static all: FakeObserver[] = [];
  readonly targets: Element[] = [];
  disconnected = false;
  constructor(
    readonly callback: IntersectionObserverCallback,
    readonly options: IntersectionObserverInit = {},
  ) {
    FakeObserver.all.push(this);
  }
  observe(target: Element) {
    this.targets.push(target);
  }
  disconnect() {
    this.disconnected = true;
  }
  enter() {
    const entries = this.targets.map((target) => ({ target, isIntersecting: true }) as IntersectionObserverEntry);
    this.callback(entries, this as unknown as IntersectionObserver);
  }
}

const serverMeta: Record<string, { originalName: string; mimeType: string }> = {};
let unique = 0;
/** Paths of their own for each test: the metadata cache lives for the page load. */
const fresh = (name: string) => `t${++unique}/${name}`;

/** Every render of a test shares one cache of server reads, as the page's components do. */
let wrapper: ReturnType<typeof queryWrapper>["wrapper"];
beforeEach(() => {
  wrapper = queryWrapper().wrapper;
});
const render = (ui: ReactElement) => renderPlain(ui, { wrapper });

/**
 * Shows one more thumbnail and waits for its request of file details: every
 * thumbnail shown before it has asked what it asks by then, in the same batch
 * or an earlier one. Answers the paths asked, leaving out the added one.
 */
async function detailRequestsSoFar(): Promise<string[][]> {
  const marker = fresh("marker");
  const view = render(<FileThumbnail file={marker} />);
  await waitFor(() => expect(mocks.getDocumentsByPaths.mock.calls.flat(2)).toContain(marker));
  view.unmount();
  return mocks.getDocumentsByPaths.mock.calls
    .map(([paths]) => (paths as string[]).filter((path) => path !== marker))
    .filter((paths) => paths.length > 0);
}

beforeEach(() => {
  mocks.getFileUrl.mockImplementation(async (path: string) => `http://srv/attachments/${path}`);
  mocks.getDocumentsByPaths.mockImplementation(async (paths: string[]) =>
    paths.filter((p) => p in serverMeta).map((p) => ({ path: p, ...serverMeta[p] })),
  );
  mocks.renderPdfThumbnail.mockImplementation(async (src: string, width: number) => `data:image/png;${width};${src}`);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.clearAllMocks();
  mocks.cached.clear();
  FakeObserver.all = [];
});

describe("PdfThumbnail", () => {
  it("draws at once where the web view offers no intersection observation", async () => {
    const { container } = render(<PdfThumbnail src="http://h/a.pdf" targetWidth={64} className="box" />);
    await waitFor(() => expect(container.querySelector("img")).not.toBeNull());
    const img = container.querySelector("img")!;
    expect(img.getAttribute("src")).toBe("data:image/png;64;http://h/a.pdf");
    expect(img.getAttribute("alt")).toBe("");
    expect(img.getAttribute("aria-hidden")).toBe("true");
    expect(img.getAttribute("draggable")).toBe("false");
    expect(img.className).toBe("box");
  });

  it("waits until the placeholder comes within 200 pixels of the visible area", async () => {
    vi.stubGlobal("IntersectionObserver", FakeObserver);
    const { container } = render(<PdfThumbnail src="http://h/b.pdf" className="box" imgClassName="pic" />);
    await waitFor(() => expect(FakeObserver.all.at(-1)?.targets).toHaveLength(1));
    await afterGivenReplies();
    expect(mocks.renderPdfThumbnail).not.toHaveBeenCalled();
    const observer = FakeObserver.all.at(-1)!;
    expect(observer.options.rootMargin).toBe("200px");
    expect(container.querySelector("[aria-hidden='true']")?.className).toBe("box");
    act(() => observer.enter());
    expect(observer.disconnected).toBe(true);
    await waitFor(() => expect(container.querySelector("img")?.className).toBe("pic"));
    expect(mocks.renderPdfThumbnail).toHaveBeenCalledWith("http://h/b.pdf", 128);
  });

  it("shows a cached picture without observing or drawing", () => {
    vi.stubGlobal("IntersectionObserver", FakeObserver);
    mocks.cached.set("http://h/c.pdf", "data:image/png;cached");
    const { container } = render(<PdfThumbnail src="http://h/c.pdf" />);
    expect(container.querySelector("img")?.getAttribute("src")).toBe("data:image/png;cached");
    expect(FakeObserver.all).toEqual([]);
    expect(mocks.renderPdfThumbnail).not.toHaveBeenCalled();
  });

  it("calls the latest onError when no picture can be made", async () => {
    mocks.renderPdfThumbnail.mockResolvedValue(null);
    const first = vi.fn();
    const latest = vi.fn();
    let finish: (v: null) => void = () => {};
    mocks.renderPdfThumbnail.mockReturnValue(new Promise((resolve) => (finish = resolve)));
    const { rerender, container } = render(<PdfThumbnail src="http://h/d.pdf" onError={first} />);
    rerender(<PdfThumbnail src="http://h/d.pdf" onError={latest} />);
    act(() => finish(null));
    await waitFor(() => expect(latest).toHaveBeenCalledTimes(1));
    expect(first).not.toHaveBeenCalled();
    expect(container.querySelector("img")).toBeNull();
  });

  it("drops a picture that arrives for an earlier address", async () => {
    const finishes: ((v: string) => void)[] = [];
    mocks.renderPdfThumbnail.mockImplementation(() => new Promise((resolve) => finishes.push(resolve)));
    const { rerender, container } = render(<PdfThumbnail src="http://h/old.pdf" />);
    await waitFor(() => expect(finishes).toHaveLength(1));
    rerender(<PdfThumbnail src="http://h/new.pdf" />);
    await waitFor(() => expect(finishes).toHaveLength(2));
    act(() => finishes[0]("data:image/png;old"));
    await afterGivenReplies();
    expect(container.querySelector("img")).toBeNull();
    act(() => finishes[1]("data:image/png;new"));
    await waitFor(() => expect(container.querySelector("img")?.getAttribute("src")).toBe("data:image/png;new"));
  });
});

describe("FileThumbnail", () => {
  it("asks for the metadata of fifty thumbnails mounted together in one request, and none on a second mount", async () => {
    const paths = Array.from({ length: 50 }, (_, i) => fresh(`scan-${i}`));
    const many = () => (
      <>
        {paths.map((path) => (
          <FileThumbnail key={path} file={{ path, type: "INVOICE" }} size="sm" />
        ))}
      </>
    );
    const first = render(many());
    await waitFor(() => expect(mocks.getDocumentsByPaths).toHaveBeenCalledTimes(1));
    expect(mocks.getDocumentsByPaths.mock.calls[0][0]).toEqual(paths);
    first.unmount();
    render(many());
    expect(await detailRequestsSoFar()).toEqual([paths]);
  });

  it.each([
    ["an image by its name", "photo.JPG", undefined, undefined, "img"],
    ["an image by its MIME type", "upload-1", "image/png", undefined, "img"],
    ["an image by the server's MIME type", "upload-2", undefined, "image/webp", "img"],
    ["a PDF by its name", "bill.pdf", undefined, undefined, "pdf"],
    ["a PDF by the server's MIME type", "upload-3", undefined, "application/pdf", "pdf"],
    ["an unknown file", "notes.txt", undefined, "text/plain", "image icon"],
  ])("shows %s", async (_case, name, mimeType, serverMime, shown) => {
    const path = fresh(name);
    if (serverMime) serverMeta[path] = { originalName: name, mimeType: serverMime };
    const { container } = render(<FileThumbnail file={{ path, type: "INVOICE", mimeType }} />);
    const address = `http://srv/attachments/${path}`;
    if (shown === "img") {
      await waitFor(() => expect(container.querySelector("img")?.getAttribute("src")).toBe(address));
      expect(container.querySelector("img")?.getAttribute("alt")).toBe(name);
    } else if (shown === "pdf") {
      await waitFor(() => expect(container.querySelector("img")?.getAttribute("src")).toBe(`data:image/png;128;${address}`));
    } else {
      await waitFor(() => expect(mocks.getDocumentsByPaths).toHaveBeenCalled());
      await afterGivenReplies();
      expect(container.querySelector("img")).toBeNull();
      expect(container.querySelector("svg.text-blue-600")).not.toBeNull();
    }
  });

  it.each([
    ["the address lookup fails", "a.pdf", "lookup", "svg.text-red-600"],
    ["the PDF cannot be drawn", "b.pdf", "render", "svg.text-red-600"],
    ["the image does not load", "c.png", "load", "svg.text-blue-600"],
  ])("shows the icon when %s", async (_case, name, failure, icon) => {
    if (failure === "lookup") mocks.getFileUrl.mockRejectedValue(new Error("Not connected to server"));
    if (failure === "render") mocks.renderPdfThumbnail.mockResolvedValue(null);
    const { container } = render(<FileThumbnail file={fresh(name)} size="sm" />);
    if (failure === "load") {
      await waitFor(() => expect(container.querySelector("img")).not.toBeNull());
      fireEvent.error(container.querySelector("img")!);
    }
    // The icon also shows while the address is looked up: wait for the step that failed.
    if (failure === "lookup") await waitFor(() => expect(mocks.getFileUrl).toHaveBeenCalled());
    if (failure === "render")
      await waitFor(() => expect(mocks.renderPdfThumbnail).toHaveBeenCalledWith(expect.any(String), 64));
    await afterGivenReplies();
    expect(container.querySelector(icon)).not.toBeNull();
    expect(container.querySelector("img")).toBeNull();
    expect(container.querySelector("[data-pdf-thumbnail]")).toBeNull();
  });

  it("uses an address that is no stored path as it is, asking nothing", async () => {
    const { container } = render(
      <FileThumbnail file={{ path: "blob:velk://localhost/1", type: "X", mimeType: "image/png" }} />,
    );
    expect(container.querySelector("img")?.getAttribute("src")).toBe("blob:velk://localhost/1");
    expect(await detailRequestsSoFar()).toEqual([]);
    expect(mocks.getFileUrl).not.toHaveBeenCalledWith("blob:velk://localhost/1");
  });

  it("is a button named by the file, with a remove control that does not reach its click", async () => {
    const onClick = vi.fn();
    const onDelete = vi.fn();
    const onKeyDown = vi.fn();
    render(<FileThumbnail file={fresh("x.png")} as="button" onClick={onClick} onDelete={onDelete} onKeyDown={onKeyDown} />);
    const remove = screen.getByRole("button", { name: "Remove attachment" });
    expect(remove.getAttribute("title")).toBe("Remove attachment");
    fireEvent.click(remove);
    expect(onDelete).toHaveBeenCalledTimes(1);
    expect(onClick).not.toHaveBeenCalled();
    const square = screen.getByRole("button", { name: "x.png" });
    fireEvent.click(square);
    fireEvent.keyDown(square, { key: "Delete" });
    expect(onClick).toHaveBeenCalledTimes(1);
    expect(onKeyDown).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(square.querySelector("img")?.getAttribute("alt")).toBe("x.png"));
  });

  it("shows no remove control without onDelete", async () => {
    render(<FileThumbnail file={fresh("y.png")} as="button" />);
    await waitFor(() => expect(screen.getByRole("button", { name: "y.png" }).querySelector("img")).not.toBeNull());
    expect(screen.queryByRole("button", { name: "Remove attachment" })).toBeNull();
  });
});

describe("DocumentsDiff", () => {
  it("shows removed documents struck through and added ones, named from the server else the path", async () => {
    const [a, b, c] = [fresh("a.png"), fresh("b.pdf"), fresh("c.png")];
    serverMeta[c] = { originalName: "receipt scan.png", mimeType: "image/png" };
    const onOpenPreview = vi.fn();
    render(
      <DocumentsDiff
        oldDocuments={[
          { path: a, type: "INVOICE" },
          { path: b, type: "TT_COPY" },
        ]}
        newDocuments={[{ path: b, type: "TT_COPY" }, { path: c, type: "INVOICE" }, "legacy.pdf"]}
        onOpenPreview={onOpenPreview}
      />,
    );
    await waitFor(() => expect(screen.getByText("receipt scan.png")).toBeInTheDocument());
    const removed = screen.getByText("a.png");
    expect(removed.className).toContain("line-through");
    expect(removed.getAttribute("title")).toBe("a.png");
    expect(screen.getByText("receipt scan.png").className).toContain("text-green-600");
    expect(screen.queryByText("b.pdf")).toBeNull();
    expect(screen.queryByText("legacy.pdf")).toBeNull();

    const added = screen.getByRole("button", { name: "Preview receipt scan.png" });
    await waitFor(() => expect(added.querySelector("img")?.getAttribute("src")).toBe(`http://srv/attachments/${c}`));
    fireEvent.click(added);
    expect(onOpenPreview).toHaveBeenCalledWith(
      [
        { path: a, type: "INVOICE" },
        { path: c, type: "INVOICE" },
      ],
      1,
    );
  });

  it("draws nothing for two equal lists", () => {
    const a = fresh("a.png");
    const { container } = render(
      <DocumentsDiff oldDocuments={[{ path: a, type: "X" }]} newDocuments={[{ path: a, type: "Y" }]} />,
    );
    expect(container).toBeEmptyDOMElement();
  });

  it("keeps the icon of a failed address lookup for the page load", async () => {
    const a = fresh("gone.pdf");
    mocks.getFileUrl.mockRejectedValue(new Error("Not connected to server"));
    const view = render(<DocumentsDiff oldDocuments={[]} newDocuments={[{ path: a, type: "X" }]} />);
    await waitFor(() => expect(mocks.getFileUrl).toHaveBeenCalledTimes(1));
    view.unmount();
    mocks.getFileUrl.mockImplementation(async (path: string) => `http://srv/attachments/${path}`);
    const { container } = render(<DocumentsDiff oldDocuments={[]} newDocuments={[{ path: a, type: "X" }]} />);
    await afterGivenReplies();
    expect(mocks.getFileUrl).toHaveBeenCalledTimes(1);
    expect(container.querySelector("img")).toBeNull();
    expect(mocks.renderPdfThumbnail).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Preview gone.pdf" }).querySelector("svg")).not.toBeNull();
  });

  it("draws a PDF at 48 pixels", async () => {
    const a = fresh("voucher.pdf");
    render(<DocumentsDiff oldDocuments={[{ path: a, type: "X" }]} newDocuments={[]} />);
    await waitFor(() => expect(mocks.renderPdfThumbnail).toHaveBeenCalledWith(`http://srv/attachments/${a}`, 48));
  });
});

describe("PagePreviewTile", () => {
  it.each([
    ["an image", "blob:x/1", "scan.jpg", undefined, "Preview INVOICE page 1", "img"],
    ["a PDF", "http://h/a.pdf?v=9", "2026/a.pdf", undefined, "Preview INVOICE page 1 PDF", "pdf"],
    ["a PDF by MIME type", "blob:x/2", null, "application/pdf", "Preview INVOICE page 1 PDF", "pdf"],
    ["a page without address", null, "b.pdf", undefined, "Preview INVOICE page 1", "icon"],
    ["an unknown file", "blob:x/3", "notes.txt", undefined, "Preview INVOICE page 1", "icon"],
  ])("shows %s as a preview button", async (_case, src, path, mimeType, name, shown) => {
    const onPreview = vi.fn();
    render(<PagePreviewTile src={src} path={path} mimeType={mimeType} label="INVOICE page 1" onPreview={onPreview} />);
    const button = screen.getByRole("button", { name });
    if (shown === "img") expect(button.querySelector("img")?.getAttribute("src")).toBe(src);
    if (shown === "pdf") {
      await waitFor(() => expect(button.querySelector("img")?.getAttribute("src")).toBe(`data:image/png;480;${src}`));
      expect(button).toHaveTextContent("PDF");
    }
    if (shown === "icon") expect(button.querySelector("svg")).not.toBeNull();
    fireEvent.click(button);
    expect(onPreview).toHaveBeenCalledTimes(1);
  });

  it("shows an icon after a load error and tries a new address again", () => {
    const { rerender } = render(<PagePreviewTile src="blob:x/4" path="a.png" label="P" />);
    fireEvent.error(screen.getByRole("button", { name: "Preview P" }).querySelector("img")!);
    expect(screen.getByRole("button", { name: "Preview P" }).querySelector("img")).toBeNull();
    rerender(<PagePreviewTile src="blob:x/5" path="a.png" label="P" />);
    expect(screen.getByRole("button", { name: "Preview P" }).querySelector("img")?.getAttribute("src")).toBe("blob:x/5");
  });

  it("shows the PDF icon when the first page cannot be drawn", async () => {
    mocks.renderPdfThumbnail.mockResolvedValue(null);
    render(<PagePreviewTile src="blob:x/6" path="a.pdf" label="P" />);
    await waitFor(() =>
      expect(screen.getByRole("button", { name: "Preview P" }).querySelector("svg.text-red-600")).not.toBeNull(),
    );
  });
});
