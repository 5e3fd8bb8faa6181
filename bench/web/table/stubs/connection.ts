// A connected socket, for the table benchmark.

export function useWs() {
  return { status: { connected: true, url: "ws://bench", error: null, state: "connected" }, ready: true };
}
