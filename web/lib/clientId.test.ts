import { describe, expect, it } from "vitest";
import { CLIENT_ID, makeClientId } from "./clientId";

describe("CLIENT_ID", () => {
  it("is a lower-case UUID v4 when the web view offers one", () => {
    expect(CLIENT_ID).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(makeClientId({ randomUUID: () => "ABCDEF00-0000-4000-8000-000000000000" })).toBe(
      "abcdef00-0000-4000-8000-000000000000",
    );
  });

  it("falls back to random letters and digits without a UUID source", () => {
    const throwing = {
      randomUUID: () => {
        throw new Error("insecure context");
      },
    };
    for (const source of [null, {}, throwing]) {
      const id = makeClientId(source);
      expect(id).toMatch(/^[a-z0-9]{32}$/);
      expect(makeClientId(source)).not.toBe(id);
    }
  });
});
