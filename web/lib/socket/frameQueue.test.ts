import { describe, expect, it, vi } from "vitest";
import { recordingLogger } from "@/tests/fakeSocket";
import { established, onFakeClockWithEmptyStorage, outcome } from "@/tests/socketClient";
import { FrameQueue, LARGE_FRAME_CHARS, isLargeFrame } from "./frameQueue";

/** A queue whose later tasks run only when the test says so. */
function steppedQueue() {
  const tasks: (() => void)[] = [];
  const log = recordingLogger();
  const queue = new FrameQueue(log, (run) => tasks.push(run));
  const handled: string[] = [];
  return {
    queue,
    log,
    handled,
    /** Delivers "name" (a large one when it starts with "L"); "!" fails in its handler. */
    deliver(name: string) {
      queue.add(() => {
        if (name.startsWith("!")) throw new Error(`unreadable ${name}`);
        handled.push(name);
      }, name.startsWith("L"));
    },
    /** Runs the next task; gives what it handled. */
    step(): string[] {
      const before = handled.length;
      tasks.shift()?.();
      return handled.slice(before);
    },
    get tasksWaiting() {
      return tasks.length;
    },
  };
}

describe("FrameQueue", () => {
  // Deliveries in one task (the socket's), then what each later task handles.
  it.each<[string, string[], string[], string[][]]>([
    ["small frames alone are handled at once", ["a", "b"], ["a", "b"], []],
    ["a large frame is handled in the next task", ["L1"], [], [["L1"]]],
    ["small frames after a large one wait for it, in a task after it", ["a", "L1", "b", "c"], ["a"], [["L1"], ["b", "c"]]],
    ["two large frames each get a task", ["L1", "L2", "b"], [], [["L1"], ["L2"], ["b"]]],
    ["an unreadable frame among them is passed and the rest kept in order", ["L1", "!x", "b"], [], [["L1"], ["b"]]],
    ["an unreadable small frame alone does not hold the next", ["!x", "a"], ["a"], []],
  ])("%s", (_, deliveries, atOnce, perTask) => {
    const env = steppedQueue();
    for (const name of deliveries) env.deliver(name);
    expect(env.handled).toEqual(atOnce);
    const later: string[][] = [];
    while (env.tasksWaiting > 0) later.push(env.step());
    expect(later).toEqual(perTask);
    expect(env.queue.size).toBe(0);
    const failures = deliveries.filter((name) => name.startsWith("!")).length;
    expect(env.log.texts("error").filter((t) => t.startsWith("[WSClient] Handling a received frame failed:"))).toHaveLength(
      failures,
    );
  });

  it("handles a small frame that comes while a large one waits after it, not before", () => {
    const env = steppedQueue();
    env.deliver("L1");
    expect(env.step()).toEqual(["L1"]);
    // The socket delivers the next one in a task of its own.
    env.deliver("L2");
    env.deliver("a");
    expect(env.handled).toEqual(["L1"]);
    expect(env.step()).toEqual(["L2"]);
    expect(env.step()).toEqual(["a"]);
    env.deliver("b");
    expect(env.handled).toEqual(["L1", "L2", "a", "b"]);
  });

  it.each<[string, unknown, boolean]>([
    ["a text of the large size", "x".repeat(LARGE_FRAME_CHARS), true],
    ["a text one character shorter", "x".repeat(LARGE_FRAME_CHARS - 1), false],
    ["binary data", new ArrayBuffer(LARGE_FRAME_CHARS * 2), false],
    ["nothing", null, false],
  ])("isLargeFrame: %s", (_, data, large) => {
    expect(isLargeFrame(data)).toBe(large);
  });
});

describe("WSClient with large frames", () => {
  onFakeClockWithEmptyStorage();

  /** A reply whose text passes the large-frame size. */
  const largeResult = () => Array.from({ length: 2000 }, (_, i) => ({ id: `p${i}`, ref: "x".repeat(40) }));

  it("answers requests and raises pushes in the order the server sent them, also after a large reply", async () => {
    const { client, factory, raised } = await established();
    const socket = factory.last;
    const order: string[] = [];
    const year = client.sendCommand<unknown[]>("get_bank_payments", { year: 2026 });
    const user = client.sendCommand("get_current_user");
    void year.then(() => order.push("year"));
    void user.then(() => order.push("user"));
    socket.replySuccess("get_bank_payments", largeResult());
    expect(JSON.stringify({ result: largeResult() }).length).toBeGreaterThan(LARGE_FRAME_CHARS);
    socket.replySuccess("get_current_user", { id: "u1" });
    socket.receive({ event: "DATA_CHANGED", data: { type: "BankPayment", action: "delete", id: "p1" } });
    socket.receive("{not json");
    // Nothing of it is read in the task that received the large frame.
    await Promise.resolve();
    expect(order).toEqual([]);
    expect(raised.map((r) => r.name)).toEqual(["WS_RECONNECTED"]);
    await vi.advanceTimersByTimeAsync(5);
    expect(order).toEqual(["year", "user"]);
    expect(await year).toHaveLength(2000);
    expect(raised.map((r) => r.name)).toEqual(["WS_RECONNECTED", "DATA_CHANGED"]);
  });

  it("closes the connection only after a large reply received before the close was handled", async () => {
    const { client, factory } = await established();
    const socket = factory.last;
    const year = outcome(client.sendCommand("get_bank_payments", { year: 2026 }));
    const other = outcome(client.sendCommand("get_users"));
    socket.replySuccess("get_bank_payments", largeResult());
    socket.drop();
    expect(client.status.connected).toBe(true);
    await vi.advanceTimersByTimeAsync(5);
    expect(year.error).toBeUndefined();
    expect((year.value as unknown[]).length).toBe(2000);
    expect(other.error).toEqual(new Error("Connection closed"));
    expect(client.status).toMatchObject({ connected: false, state: "reconnecting" });
    await vi.advanceTimersByTimeAsync(1000);
    expect(factory.sockets.length).toBe(2);
  });
});
