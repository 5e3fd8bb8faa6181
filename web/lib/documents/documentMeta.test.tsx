import { act, render, renderHook, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { DocumentMeta } from "../types/document";

/** A server that knows the files named in `known`; records every request. */
const server = vi.hoisted(() => ({
  known: {} as Record<string, [string, string]>,
  requests: [] as string[][],
  failing: false,
  gate: Promise.resolve() as Promise<void>,
}));
vi.mock("../api/documents", () => ({
  getDocumentsByPaths: async (paths: string[]): Promise<DocumentMeta[]> => {
    server.requests.push(paths);
    // The answer as the server holds the files when asked.
    const reply = paths
      .filter((path) => path in server.known)
      .map((path) => ({ path, originalName: server.known[path][0], mimeType: server.known[path][1] }));
    await server.gate;
    if (server.failing) throw new Error("offline");
    return reply;
  },
}));

import { queryWrapper } from "@/tests/queryWrapper";
import { documentMetaQuery, invalidateDocumentMeta } from "../queries";
import { announceSignIn, endSession } from "../session";
import { documentMetaKey, useDocumentMeta } from "./documentMeta";

/** Holds the server's replies until the returned function is called. */
function hold() {
  let open = () => {};
  server.gate = new Promise<void>((resolve) => (open = resolve));
  return open;
}

let markers = 0;
/**
 * Reads a path nobody shows and waits for its answer, then takes it out of
 * the recorded requests: whatever was asked before it has gone out by then,
 * in the marker's batch or an earlier one, so the requests hold every read
 * the test set off.
 */
async function afterNextBatch(client: ReturnType<typeof queryWrapper>["client"]) {
  const marker = `marker-${++markers}`;
  await act(() => client.fetchQuery(documentMetaQuery(marker)));
  server.requests = server.requests.map((paths) => paths.filter((path) => path !== marker)).filter((paths) => paths.length > 0);
}
const png = (name: string) => ({ originalName: name, mimeType: "image/png" });

beforeEach(() => {
  server.known = {};
  server.requests = [];
  server.failing = false;
  server.gate = Promise.resolve();
});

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

describe("reading document details", () => {
  const read = (client: ReturnType<typeof queryWrapper>["client"], path: string) => client.fetchQuery(documentMetaQuery(path));

  it("asks for every path of one turn in one request, in order, and nothing once read", async () => {
    const paths = Array.from({ length: 50 }, (_, i) => `2026/doc-${i}.pdf`);
    server.known = Object.fromEntries(paths.map((p) => [p, [`orig-${p}`, "application/pdf"]]));
    const { client } = queryWrapper();
    const answers = await Promise.all(paths.map((path) => read(client, path)));
    expect(server.requests).toEqual([paths]);
    expect(answers[7]).toEqual({ originalName: `orig-${paths[7]}`, mimeType: "application/pdf" });
    await Promise.all(paths.map((path) => read(client, path)));
    expect(server.requests).toHaveLength(1);
  });

  it("opens a new batch in a later turn and shares a path already under way", async () => {
    server.known = { a: ["A", "image/png"], b: ["B", "image/png"] };
    const { client } = queryWrapper();
    const open = hold();
    const first = read(client, "a");
    await waitFor(() => expect(server.requests).toEqual([["a"]])); // the first batch is sent and waits for its reply
    const second = Promise.all([read(client, "a"), read(client, "b")]);
    await waitFor(() => expect(server.requests).toHaveLength(2));
    expect(server.requests).toEqual([["a"], ["b"]]);
    open();
    expect(await first).toEqual(png("A"));
    expect(await second).toEqual([png("A"), png("B")]);
  });

  it("keeps null for a path the reply leaves out, and does not ask for it again", async () => {
    server.known = { a: ["A", "image/png"] };
    const { client } = queryWrapper();
    expect(await Promise.all([read(client, "a"), read(client, "gone")])).toEqual([png("A"), null]);
    expect(await read(client, "gone")).toBeNull();
    expect(server.requests).toEqual([["a", "gone"]]);
  });

  it("keeps nothing from a failed batch and asks again later", async () => {
    server.known = { a: ["A", "image/png"] };
    const { client } = queryWrapper();
    server.failing = true;
    await expect(read(client, "a")).rejects.toThrow("offline");
    server.failing = false;
    expect(await read(client, "a")).toEqual(png("A"));
    expect(server.requests).toEqual([["a"], ["a"]]);
  });
});

describe("useDocumentMeta", () => {
  it("makes one request for fifty users mounted together", async () => {
    const paths = Array.from({ length: 50 }, (_, i) => `p${i}.pdf`);
    server.known = Object.fromEntries(paths.map((p) => [p, [p, "application/pdf"]]));
    function User({ path }: { path: string }) {
      const meta = useDocumentMeta([path]);
      return <span>{meta.get(path)?.originalName ?? "…"}</span>;
    }
    const view = render(
      <>
        {paths.map((path) => (
          <User key={path} path={path} />
        ))}
      </>,
      { wrapper: queryWrapper().wrapper },
    );
    await waitFor(() => expect(view.getByText("p49.pdf")).toBeInTheDocument());
    expect(server.requests).toEqual([paths]);
  });

  it("starts from what was read, keeps its result when nothing changed and reads again after invalidation", async () => {
    server.known = { a: ["A", "image/png"], b: ["B", "application/pdf"] };
    const { client, wrapper } = queryWrapper();
    await client.fetchQuery(documentMetaQuery("a"));
    const { result, rerender } = renderHook(({ paths }) => useDocumentMeta(paths), {
      initialProps: { paths: ["b", "a", ""] },
      wrapper,
    });
    expect([...result.current.keys()]).toEqual(["a"]);
    await waitFor(() => expect(result.current.size).toBe(2));
    const settled = result.current;
    rerender({ paths: ["a", "b"] }); // same paths: no new read, same object
    await afterNextBatch(client);
    expect(result.current).toBe(settled);
    expect(server.requests).toEqual([["a"], ["b"]]);

    server.known.b = ["B2", "application/pdf"];
    act(() => invalidateDocumentMeta(client, ["b"]));
    await waitFor(() => expect(result.current.get("b")?.originalName).toBe("B2"));
    expect(server.requests).toEqual([["a"], ["b"], ["b"]]);

    // A read again bringing the same values keeps the object.
    const again = result.current;
    act(() => invalidateDocumentMeta(client, ["a", "a"]));
    await waitFor(() => expect(server.requests).toHaveLength(4));
    await waitFor(() => expect(client.isFetching()).toBe(0));
    expect(result.current).toBe(again);

    rerender({ paths: [] });
    await waitFor(() => expect(result.current.size).toBe(0));
  });

  it("reads nothing again for the invalidation of paths it does not show", async () => {
    server.known = { a: ["A", "image/png"], z: ["Z", "image/png"] };
    const { client, wrapper } = queryWrapper();
    await client.fetchQuery(documentMetaQuery("z"));
    const { result } = renderHook(() => useDocumentMeta(["a"]), { wrapper });
    await waitFor(() => expect(result.current.size).toBe(1));
    const invalidated = vi.spyOn(client, "invalidateQueries");
    act(() => invalidateDocumentMeta(client, ["z", "never-read"]));
    await waitFor(() => expect(invalidated).toHaveBeenCalledTimes(2));
    await afterNextBatch(client);
    expect(server.requests).toEqual([["z"], ["a"]]);
  });

  it("shows the read after an invalidation, not the reply that was under way", async () => {
    server.known = { a: ["A", "image/png"] };
    const { client, wrapper } = queryWrapper();
    const open = hold();
    const { result } = renderHook(() => useDocumentMeta(["a"]), { wrapper });
    await waitFor(() => expect(server.requests).toEqual([["a"]]));
    server.known.a = ["A2", "image/png"];
    act(() => invalidateDocumentMeta(client, ["a"]));
    await waitFor(() => expect(server.requests).toEqual([["a"], ["a"]]));
    await act(async () => open());
    await waitFor(() => expect(result.current.get("a")).toEqual(png("A2")));
  });

  it.each([
    ["sign-out", endSession],
    ["the next sign-in", announceSignIn],
  ])("shows nothing of one user's documents to the next after %s", async (_name, end) => {
    server.known = { a: ["A", "image/png"] };
    const { wrapper } = queryWrapper();
    const first = renderHook(() => useDocumentMeta(["a"]), { wrapper });
    await waitFor(() => expect(first.result.current.get("a")).toEqual(png("A")));
    first.unmount();
    act(() => end());

    server.known = {};
    const next = renderHook(() => useDocumentMeta(["a"]), { wrapper });
    expect(next.result.current.size).toBe(0);
    await waitFor(() => expect(next.result.current.get("a")).toBeNull());
    expect(server.requests).toEqual([["a"], ["a"]]);
  });
});
