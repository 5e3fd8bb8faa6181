// The part of the stand-in server's test interface (test-server/README.md)
// that the web tests use.

export interface RunningServer {
  host: string;
  port: number;
  /** http://host:port */
  url: string;
  /** ws://host:port/ws */
  wsUrl: string;
  hooks: {
    push(event: string, data: unknown): void;
    closeConnections(options?: { code?: number; reason?: string; terminate?: boolean }): void;
    refuseAuth(mode: "error" | "unauthenticated" | null, message?: string): void;
  };
  close(): Promise<void>;
}

export interface ServerOptions {
  host?: string;
  port?: number;
  demo?: boolean;
}

export function startServer(options?: ServerOptions): Promise<RunningServer>;

export class TestClient {
  static connectAuthed(url: string, sessionToken?: string): Promise<TestClient>;
  readonly socket: { close(): void };
  call<T = unknown>(command: string, params?: Record<string, unknown>): Promise<T>;
}

export const DEMO_ADMIN: { name: string; pin: string };

/** The most statement lines one import may carry. */
export const MAX_IMPORT_ROWS: number;
