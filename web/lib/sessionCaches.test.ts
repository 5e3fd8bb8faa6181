// The caches of server answers that live for the whole page load: what one
// user read must not be served to the next user of the same window.

import { beforeEach, describe, expect, it, vi } from "vitest";

const asked = vi.hoisted(() => ({ documents: 0 }));

vi.mock("@/lib/api/documents", () => ({
  getDocumentsByPaths: async (paths: string[]) => {
    asked.documents++;
    return paths.map((path) => ({ path, originalName: "scan.png", mimeType: "image/png" }));
  },
}));

const { documentMetaCache } = await import("./documents/documentMeta");
const { announceSignIn, endSession } = await import("./session");

async function readEverything() {
  await documentMetaCache.fetch(["uploads/a.png"]);
}

describe("the end of a session", () => {
  beforeEach(() => {
    asked.documents = 0;
    endSession();
  });

  it("keeps the answers while the same session lasts", async () => {
    await readEverything();
    await readEverything();
    expect(asked).toEqual({ documents: 1 });
  });

  it.each([
    ["sign-out or a session the gate found gone", endSession],
    ["the next sign-in", announceSignIn],
  ])("empties the document details at %s", async (_name, end) => {
    await readEverything();
    end();
    expect(documentMetaCache.get("uploads/a.png")).toBeUndefined();
    await readEverything();
    expect(asked).toEqual({ documents: 2 });
  });
});
