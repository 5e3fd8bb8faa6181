import { describe, expect, it } from "vitest";
import { ErrorCode } from "../src/protocol.ts";
import { ADMIN, CLERK, useServer, errorOf } from "./helpers.ts";

describe("keyboard shortcuts per user", () => {
  const ctx = useServer();
  const save = (shortcuts: unknown) => ({ request: { shortcuts }, client_id: "page-1" });

  it("keeps each user's list apart and replaces it whole on every save", async () => {
    const admin = await ctx.signIn(ADMIN);
    const clerk = await ctx.signIn(CLERK);
    expect(await admin.call("get_user_shortcuts", { client_id: "page-1" })).toEqual([]);

    await admin.call("save_user_shortcuts", save([
      { actionId: "nav.home", binding: "Alt+KeyJ" },
      { actionId: "help.open", binding: "Alt+KeyK" },
    ]));
    await clerk.call("save_user_shortcuts", save([{ actionId: "nav.home", binding: "Ctrl+KeyG" }]));
    expect(await admin.call("get_user_shortcuts")).toEqual([
      { actionId: "nav.home", binding: "Alt+KeyJ" },
      { actionId: "help.open", binding: "Alt+KeyK" },
    ]);
    expect(await clerk.call("get_user_shortcuts")).toEqual([{ actionId: "nav.home", binding: "Ctrl+KeyG" }]);

    await admin.call("save_user_shortcuts", save([{ actionId: "year.open", binding: "Alt+KeyQ" }]));
    expect(await admin.call("get_user_shortcuts")).toEqual([{ actionId: "year.open", binding: "Alt+KeyQ" }]);
    await admin.call("save_user_shortcuts", save([]));
    expect(await admin.call("get_user_shortcuts")).toEqual([]);

    // Another connection of the same user sees the same list.
    const again = await ctx.signIn(CLERK);
    expect(await again.call("get_user_shortcuts")).toEqual([{ actionId: "nav.home", binding: "Ctrl+KeyG" }]);
  });

  it("answers only signed-in users and refuses a malformed list, keeping the stored one", async () => {
    const stranger = await ctx.connect();
    expect((await errorOf(stranger.call("get_user_shortcuts"))).code).toBe(ErrorCode.NOT_SIGNED_IN);
    expect((await errorOf(stranger.call("save_user_shortcuts", save([])))).code).toBe(ErrorCode.NOT_SIGNED_IN);

    const clerk = await ctx.signIn(CLERK);
    await clerk.call("save_user_shortcuts", save([{ actionId: "nav.home", binding: "Alt+KeyJ" }]));
    for (const bad of [{ request: {} }, { request: { shortcuts: "Alt+KeyJ" } }, save([{ actionId: "nav.home" }]), save([null])]) {
      expect((await errorOf(clerk.call("save_user_shortcuts", bad))).code).toBe(ErrorCode.INVALID_PARAMS);
    }
    expect(await clerk.call("get_user_shortcuts")).toEqual([{ actionId: "nav.home", binding: "Alt+KeyJ" }]);
  });

  it("forgets a deleted user's list", async () => {
    const admin = await ctx.signIn(ADMIN);
    const clerk = await ctx.signIn(CLERK);
    await clerk.call("save_user_shortcuts", save([{ actionId: "nav.home", binding: "Alt+KeyJ" }]));
    const clerkId = ctx.server().store.data.users.find((user) => user.name === CLERK.name)!.id;
    await admin.call("delete_user", { id: clerkId });
    expect(ctx.server().store.data.shortcuts[clerkId]).toBeUndefined();
  });
});
