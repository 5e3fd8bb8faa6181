import { queryOptions } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { endSession } from "@/lib/session";
import { queryWrapper } from "@/tests/queryWrapper";
import { useQueriesReadAtOpening, useQueryRead, useServerForm } from "./useServerForm";

interface Stored {
  name: string;
  time: string;
  active: boolean;
}

/** The server: what it holds, and a read that can be told to fail. */
const server = {
  rule: { name: "Daily check", time: "09:00", active: true } as Stored | null,
  failing: null as string | null,
  reads: 0,
};

const ruleQuery = () =>
  queryOptions({
    queryKey: ["get_rule"],
    queryFn: async () => {
      server.reads++;
      if (server.failing) throw new Error(server.failing);
      return server.rule === null ? null : { ...server.rule };
    },
  });

/** The form of the stored rule, with the time shown as typed text. */
const formOf = (rule: Stored | null) => (rule === null ? null : { ...rule });

function useRuleForm() {
  return useServerForm(useQueryRead(ruleQuery(), formOf));
}

beforeEach(() => {
  server.rule = { name: "Daily check", time: "09:00", active: true };
  server.failing = null;
  server.reads = 0;
});

async function opened(cache = queryWrapper()) {
  const view = renderHook(() => useRuleForm(), cache);
  await waitFor(() => expect(view.result.current.status).toBe("ready"));
  return { form: view.result, client: cache.client };
}

/** Another user's change, as the pushed change makes the read stale. */
async function changedElsewhere(client: ReturnType<typeof queryWrapper>["client"], change: Partial<Stored>) {
  server.rule = { ...server.rule!, ...change };
  await act(() => client.invalidateQueries({ queryKey: ["get_rule"] }));
}

describe("a form over a server read", () => {
  it("offers nothing to save before its read, and sends nothing", async () => {
    server.failing = "Server busy";
    const write = vi.fn();
    const { result } = renderHook(() => useRuleForm(), queryWrapper());
    expect(result.current).toMatchObject({ status: "loading", values: null, canSave: false });
    await waitFor(() => expect(result.current.status).toBe("failed"));
    expect(result.current).toMatchObject({ values: null, failure: "Server busy", canSave: false });
    // Nothing typed reaches a form not read, and a save sends nothing.
    act(() => result.current.set("name", "Defaults"));
    await act(async () => expect(await result.current.save(write)).toBe(false));
    expect(write).not.toHaveBeenCalled();

    server.failing = null;
    act(() => result.current.retry());
    await waitFor(() => expect(result.current.status).toBe("ready"));
    expect(result.current).toMatchObject({ values: server.rule, failure: null, canSave: true });
  });

  it("keeps what was typed over a read again, and shows another user's change of the fields left alone", async () => {
    const { form, client } = await opened();
    act(() => form.current.set("name", "Mine"));
    await changedElsewhere(client, { name: "Changed by two", time: "11:30", active: false });
    await waitFor(() => expect(form.current.values?.time).toBe("11:30"));
    expect(form.current.values).toEqual({ name: "Mine", time: "11:30", active: false });
    expect(form.current.changed).toEqual(["name"]);
    expect(form.current.hasUnsavedChanges()).toBe(true);
  });

  it("writes its changes over what the server holds when the save runs, and keeps what is typed meanwhile", async () => {
    const { form, client } = await opened();
    act(() => form.current.set("name", "Renamed"));
    // Another user changes the time after this form last read it, without a push reaching it yet.
    server.rule = { ...server.rule!, time: "11:30" };
    let finish!: () => void;
    const write = vi.fn(async ({ values }: { values: Stored }) => {
      await new Promise<void>((resolve) => (finish = resolve));
      server.rule = values;
      client.setQueryData(["get_rule"], values);
    });
    let saved!: Promise<boolean>;
    act(() => {
      saved = form.current.save(write);
    });
    await waitFor(() => expect(write).toHaveBeenCalled());
    expect(write.mock.calls[0][0]).toEqual({ values: { name: "Renamed", time: "11:30", active: true }, changed: ["name"] });
    expect(form.current).toMatchObject({ saving: true, canSave: false });
    // Typed while the save runs: kept, and still unsaved when the reply comes.
    act(() => form.current.set("active", false));
    await act(async () => {
      finish();
      expect(await saved).toBe(true);
    });
    expect(form.current.values).toEqual({ name: "Renamed", time: "11:30", active: false });
    expect(form.current.changed).toEqual(["active"]);
    expect(form.current).toMatchObject({ saving: false, canSave: true });
  });

  it("counts nothing as changed here that the form followed from the server while the save ran", async () => {
    const { form, client } = await opened();
    act(() => form.current.set("name", "Renamed"));
    let finish!: () => void;
    const write = vi.fn(async ({ values }: { values: Stored }) => {
      await new Promise<void>((resolve) => (finish = resolve));
      server.rule = { ...server.rule!, name: values.name };
    });
    let saved!: Promise<boolean>;
    act(() => {
      saved = form.current.save(write);
    });
    await waitFor(() => expect(write).toHaveBeenCalled());
    // Another user's change of a field left alone, pushed while the save runs.
    await changedElsewhere(client, { time: "11:30" });
    await waitFor(() => expect(form.current.values?.time).toBe("11:30"));
    await act(async () => {
      finish();
      expect(await saved).toBe(true);
    });
    expect(form.current.values).toEqual({ name: "Renamed", time: "11:30", active: true });
    expect(form.current.changed).toEqual([]);
    expect(form.current.hasUnsavedChanges()).toBe(false);
  });

  it("reads again after its save, so another window's save that landed behind it shows", async () => {
    const { form, client } = await opened();
    act(() => form.current.set("name", "Renamed"));
    await act(async () =>
      expect(
        await form.current.save(async ({ values }) => {
          // This save's copy goes into the cache, but another window's save reached the server right after it.
          client.setQueryData(["get_rule"], values);
          server.rule = { ...values, time: "12:00" };
        }),
      ).toBe(true),
    );
    await waitFor(() => expect(form.current.values).toEqual({ name: "Renamed", time: "12:00", active: true }));
    expect(form.current.hasUnsavedChanges()).toBe(false);
  });

  it("loses nothing when the save or the read before it fails", async () => {
    const { form } = await opened();
    act(() => form.current.set("name", "Renamed"));
    server.failing = "Server busy";
    const write = vi.fn();
    await act(() => expect(form.current.save(write)).rejects.toThrow("Server busy"));
    expect(write).not.toHaveBeenCalled();
    server.failing = null;
    await act(() => expect(form.current.save(() => Promise.reject(new Error("Refused")))).rejects.toThrow("Refused"));
    expect(form.current.values?.name).toBe("Renamed");
    expect(form.current.hasUnsavedChanges()).toBe(true);
  });

  it("cannot save what was removed on the server meanwhile", async () => {
    const { form, client } = await opened();
    act(() => form.current.set("name", "Renamed"));
    server.rule = null;
    await act(() => client.invalidateQueries({ queryKey: ["get_rule"] }));
    await waitFor(() => expect(form.current.status).toBe("failed"));
    expect(form.current.failure).toMatch(/removed meanwhile/);
    expect(form.current.canSave).toBe(false);
  });

  it("gives up what was typed on discard, and when the session ends", async () => {
    const { form } = await opened();
    act(() => form.current.set("name", "Renamed"));
    act(() => form.current.discard());
    expect(form.current.values?.name).toBe("Daily check");
    expect(form.current.hasUnsavedChanges()).toBe(false);

    act(() => form.current.set("name", "Renamed"));
    act(() => endSession());
    await waitFor(() => expect(form.current.values).toBeNull());
    expect(form.current.hasUnsavedChanges()).toBe(false);
  });
});

describe("a form read fresh at each opening of its dialog", () => {
  function useDialogForm(open: boolean) {
    return useServerForm(useQueriesReadAtOpening([ruleQuery()], open, ([rule]) => formOf(rule)));
  }

  it("shows nothing while closed, and at an opening only what was read since, never what was typed before", async () => {
    const cache = queryWrapper();
    const { result, rerender } = renderHook(({ open }) => useDialogForm(open), { ...cache, initialProps: { open: false } });
    expect(result.current.status).toBe("loading");
    expect(server.reads).toBe(0);

    rerender({ open: true });
    await waitFor(() => expect(result.current.status).toBe("ready"));
    act(() => result.current.set("name", "Typed at the first opening"));
    rerender({ open: false });
    expect(result.current.values).toBeNull();

    // Changed on the server while closed: the cached copy is not shown at the next opening, nor is the typing.
    server.rule = { ...server.rule!, time: "11:30" };
    let answer!: () => void;
    const held = new Promise<void>((resolve) => (answer = resolve));
    const read = ruleQuery().queryFn;
    cache.client.setQueryDefaults(["get_rule"], { queryFn: async (context) => (await held, read!(context as never)) });
    rerender({ open: true });
    expect(result.current).toMatchObject({ status: "loading", values: null, canSave: false });
    answer();
    await waitFor(() => expect(result.current.status).toBe("ready"));
    expect(result.current.values).toEqual({ name: "Daily check", time: "11:30", active: true });
    expect(result.current.hasUnsavedChanges()).toBe(false);
  });

  it("says why a stored value cannot be read, offers no save, and shows it once read again", async () => {
    server.rule = { ...server.rule!, time: "never" };
    const { result } = renderHook(
      () =>
        useServerForm(
          useQueriesReadAtOpening([ruleQuery()], true, ([rule]) => {
            if (rule !== null && rule.time === "never") throw new Error("The stored time cannot be read");
            return formOf(rule);
          }),
        ),
      queryWrapper(),
    );
    await waitFor(() => expect(result.current.status).toBe("failed"));
    expect(result.current).toMatchObject({ failure: "The stored time cannot be read", canSave: false, values: null });

    server.rule = { ...server.rule!, time: "10:00" };
    act(() => result.current.retry());
    await waitFor(() => expect(result.current.status).toBe("ready"));
    expect(result.current.values?.time).toBe("10:00");
  });
});
