import { act, render, renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { DOCUMENT_META_INVALIDATED } from "../events";
import type { DocumentMeta } from "../types/document";
import {
  createDocumentMetaCache,
  documentMetaKey,
  sameDocumentMeta,
  useDocumentMeta,
  type DocumentMetaMap,
} from "./documentMeta";

/** A server that knows the files named in `known`; records every request. */
function fakeServer(known: Record<string, [string, string]> = {}) {
  const requests: string[][] = [];
  let failing = false;
  let gate: Promise<void> = Promise.resolve();
  const fetchMeta = vi.fn(async (paths: string[]): Promise<DocumentMeta[]> => {
    requests.push(paths);
    await gate;
    if (failing) throw new Error("offline");
    return paths
      .filter((path) => path in known)
      .map((path) => ({ path, originalName: known[path][0], mimeType: known[path][1] }));
  });
  return {
    requests,
    fetchMeta,
    fail: (on: boolean) => (failing = on),
    hold: () => {
      let open = () => {};
      gate = new Promise<void>((resolve) => (open = resolve));
      return open;
    },
  };
}

function setup(known?: Record<string, [string, string]>) {
  const server = fakeServer(known);
  const events = new EventTarget();
  const raised: string[][] = [];
  events.addEventListener(DOCUMENT_META_INVALIDATED, (e) => raised.push((e as CustomEvent).detail.paths));
  const cache = createDocumentMetaCache({ fetchMeta: server.fetchMeta, events });
  return { server, cache, events, raised };
}

const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("documentMetaKey", () => {
  it.each([
    [[], ""],
    [[""], ""],
    [["b", "a", "b", ""], "a|b"],
    [["2026/x.pdf"], "2026/x.pdf"],
  ])("%j gives %j", (paths, key) => {
    expect(documentMetaKey(paths)).toBe(key);
  });
});

describe("sameDocumentMeta", () => {
  const a = { originalName: "a.pdf", mimeType: "application/pdf" };
  it.each<[DocumentMetaMap, DocumentMetaMap, boolean]>([
    [new Map(), new Map(), true],
    [new Map([["p", a]]), new Map([["p", { ...a }]]), true],
    [new Map([["p", null]]), new Map([["p", null]]), true],
    [new Map([["p", a]]), new Map([["p", null]]), false],
    [new Map([["p", null]]), new Map([["p", a]]), false],
    [new Map([["p", a]]), new Map([["p", { ...a, mimeType: "image/png" }]]), false],
    [new Map([["p", a]]), new Map([["p", { ...a, originalName: "b.pdf" }]]), false],
    [new Map([["p", a]]), new Map([["q", a]]), false],
    [new Map([["p", a]]), new Map(), false],
  ])("%#", (x, y, same) => {
    expect(sameDocumentMeta(x, y)).toBe(same);
  });
});

describe("document metadata cache", () => {
  it("asks for every path of one turn in one request, in order, and nothing once cached", async () => {
    const paths = Array.from({ length: 50 }, (_, i) => `2026/doc-${i}.pdf`);
    const { server, cache } = setup(Object.fromEntries(paths.map((p) => [p, [`orig-${p}`, "application/pdf"]])));
    const answers = await Promise.all(paths.map((path) => cache.fetch([path, ""])));
    expect(server.requests).toEqual([paths]);
    expect(answers[7]).toEqual(new Map([[paths[7], { originalName: `orig-${paths[7]}`, mimeType: "application/pdf" }]]));
    await cache.fetch(paths);
    expect(server.requests).toHaveLength(1);
    expect(cache.get(paths[0])).toEqual({ originalName: `orig-${paths[0]}`, mimeType: "application/pdf" });
  });

  it("opens a new batch in a later turn and shares a path already under way", async () => {
    const { server, cache } = setup({ a: ["A", "image/png"], b: ["B", "image/png"] });
    const open = server.hold();
    const first = cache.fetch(["a"]);
    await nextTurn(); // the first batch is sent and waits for its reply
    const second = cache.fetch(["a", "b"]);
    await nextTurn();
    expect(server.requests).toEqual([["a"], ["b"]]);
    open();
    expect((await first).get("a")).toEqual({ originalName: "A", mimeType: "image/png" });
    expect([...(await second).keys()]).toEqual(["a", "b"]);
  });

  it("caches null for a path the reply leaves out, and does not ask for it again", async () => {
    const { server, cache } = setup({ a: ["A", "image/png"] });
    expect(await cache.fetch(["a", "gone"])).toEqual(
      new Map([
        ["a", { originalName: "A", mimeType: "image/png" }],
        ["gone", null],
      ]),
    );
    expect(cache.get("gone")).toBeNull();
    expect(cache.get("never")).toBeUndefined();
    await cache.fetch(["gone"]);
    expect(server.requests).toEqual([["a", "gone"]]);
  });

  it("caches nothing from a failed batch and asks again later", async () => {
    const { server, cache } = setup({ a: ["A", "image/png"] });
    server.fail(true);
    expect(await cache.fetch(["a"])).toEqual(new Map());
    expect(cache.get("a")).toBeUndefined();
    server.fail(false);
    expect((await cache.fetch(["a"])).get("a")).toEqual({ originalName: "A", mimeType: "image/png" });
    expect(server.requests).toEqual([["a"], ["a"]]);
  });

  it.each([
    ["never cached", [], ["x"], []],
    ["one cached of two", ["a"], ["a", "x"], [["a"]]],
    ["the same path twice", ["a"], ["a", "a"], [["a"]]],
  ])("raises the invalidation event only for present paths: %s", async (_case, cached, dropped, events) => {
    const { cache, raised } = setup({ a: ["A", "image/png"] });
    await cache.fetch(cached);
    cache.invalidate(dropped);
    expect(raised).toEqual(events);
  });

  it("asks again for an invalidated path, and does not cache a reply that was under way", async () => {
    const { server, cache, raised } = setup({ a: ["A", "image/png"] });
    const open = server.hold();
    const pending = cache.fetch(["a"]);
    await nextTurn();
    cache.invalidate(["a"]);
    expect(raised).toEqual([["a"]]);
    open();
    await pending;
    expect(cache.get("a")).toBeUndefined();
    await cache.fetch(["a"]);
    expect(server.requests).toEqual([["a"], ["a"]]);
    expect(cache.get("a")).toEqual({ originalName: "A", mimeType: "image/png" });
  });
});

describe("useDocumentMeta", () => {
  it("makes one request for fifty users mounted together", async () => {
    const paths = Array.from({ length: 50 }, (_, i) => `p${i}.pdf`);
    const { server, cache } = setup(Object.fromEntries(paths.map((p) => [p, [p, "application/pdf"]])));
    function User({ path }: { path: string }) {
      const meta = useDocumentMeta([path], cache);
      return <span>{meta.get(path)?.originalName ?? "…"}</span>;
    }
    const view = render(
      <>
        {paths.map((path) => (
          <User key={path} path={path} />
        ))}
      </>,
    );
    await waitFor(() => expect(view.getByText("p49.pdf")).toBeInTheDocument());
    expect(server.requests).toEqual([paths]);
  });

  it("starts from the cache, keeps its result when nothing changed and fetches again after invalidation", async () => {
    const known: Record<string, [string, string]> = { a: ["A", "image/png"], b: ["B", "application/pdf"] };
    const { server, cache } = setup(known);
    await cache.fetch(["a"]);
    const { result, rerender } = renderHook(({ paths }) => useDocumentMeta(paths, cache), {
      initialProps: { paths: ["b", "a", ""] },
    });
    expect([...result.current.keys()]).toEqual(["a"]);
    await waitFor(() => expect(result.current.size).toBe(2));
    const settled = result.current;
    rerender({ paths: ["a", "b"] }); // same key: no new fetch, same object
    await act(nextTurn);
    expect(result.current).toBe(settled);
    expect(server.requests).toEqual([["a"], ["b"]]);

    known.b = ["B2", "application/pdf"];
    act(() => cache.invalidate(["b"]));
    await waitFor(() => expect(result.current.get("b")?.originalName).toBe("B2"));
    expect(server.requests).toEqual([["a"], ["b"], ["b"]]);

    // An invalidation bringing the same values keeps the object.
    const again = result.current;
    act(() => cache.invalidate(["a"]));
    await waitFor(() => expect(server.requests).toHaveLength(4));
    await act(nextTurn);
    expect(result.current).toBe(again);

    rerender({ paths: [] });
    await waitFor(() => expect(result.current.size).toBe(0));
  });

  it("ignores invalidation of paths it does not hold", async () => {
    const { server, cache } = setup({ a: ["A", "image/png"], z: ["Z", "image/png"] });
    await cache.fetch(["z"]);
    const { result } = renderHook(() => useDocumentMeta(["a"], cache));
    await waitFor(() => expect(result.current.size).toBe(1));
    act(() => cache.invalidate(["z"]));
    await act(nextTurn);
    expect(server.requests).toEqual([["z"], ["a"]]);
  });
});
