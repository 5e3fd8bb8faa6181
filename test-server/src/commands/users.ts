// Handshake, sign-in, users, permissions and each user's keyboard shortcuts.
import { randomUUID } from "node:crypto";
import { CHANGE_KEYS, adminOnly, open, signedIn, type BaseContext, type CommandTable } from "../context.ts";
import type { Params } from "../params.ts";
import { CommandError, ErrorCode, conflict, invalidParams, isPlainObject, notFound } from "../protocol.ts";
import { hashPin, isFourDigitPin, verifyPin } from "../pins.ts";
import type { Role, Shortcut, Store, UserPermission, UserRecord } from "../store.ts";

/** A user as the clients see it: never the PIN hash. */
export function wireUser(user: UserRecord) {
  return {
    id: user.id,
    name: user.name,
    role: user.role,
    isActive: user.isActive,
    permissions: user.permissions,
    createdAt: user.createdAt,
  };
}

/**
 * Adds a user with a hashed PIN; refuses a PIN that another user already signs
 * in with. `guard` runs again right before the user is added, after the waits.
 */
export async function addUser(
  store: Store,
  fields: { name: string; pin: string; role: Role; isActive?: boolean; permissions?: UserPermission[] },
  now: Date,
  guard: () => void = () => {},
): Promise<UserRecord> {
  guard();
  const pinHash = await hashPin(fields.pin);
  await refuseTakenPin(store, fields.pin, null);
  guard();
  const user: UserRecord = {
    id: randomUUID(),
    name: fields.name,
    pinHash,
    role: fields.role,
    isActive: fields.isActive ?? true,
    permissions: fields.permissions ?? [],
    createdAt: now.toISOString(),
  };
  store.data.users.push(user);
  store.changed();
  return user;
}

/** A PIN is how a user is told apart at sign-in, so two users never share one. */
async function refuseTakenPin(store: Store, pin: string, exceptUserId: string | null): Promise<void> {
  for (const user of store.data.users) {
    if (user.id !== exceptUserId && (await verifyPin(pin, user.pinHash))) {
      throw conflict("This PIN is already taken; choose another");
    }
  }
}

const activeAdmins = (store: Store) => store.data.users.filter((u) => u.role === "ADMIN" && u.isActive);

function requirePin(value: unknown): string {
  if (!isFourDigitPin(value)) throw invalidParams("PIN must be exactly 4 digits");
  return value;
}

function requireName(value: unknown): string {
  if (typeof value !== "string" || value.trim() === "") throw invalidParams("Name is required");
  return value;
}

function requireRole(value: unknown, fallback: Role): Role {
  if (value === undefined || value === null) return fallback;
  if (value !== "ADMIN" && value !== "USER") throw invalidParams('role must be "ADMIN" or "USER"');
  return value;
}

function findUser(store: Store, id: string): UserRecord {
  const user = store.data.users.find((u) => u.id === id);
  if (!user) throw notFound("User not found");
  return user;
}

function readPermissions(value: unknown): UserPermission[] {
  if (!Array.isArray(value)) throw invalidParams("permissions must be a list");
  const byTable = new Map<string, UserPermission>();
  for (const item of value) {
    if (!isPlainObject(item) || typeof item.tableId !== "string" || item.tableId === "") {
      throw invalidParams("each permission needs a tableId");
    }
    const columns = item.allowedColumns ?? [];
    const columnsOk =
      typeof columns === "string" || (Array.isArray(columns) && columns.every((c) => typeof c === "string"));
    if (!columnsOk) throw invalidParams("allowedColumns must be a list of column ids");
    if (item.canDelete !== undefined && typeof item.canDelete !== "boolean") {
      throw invalidParams("canDelete must be true or false");
    }
    byTable.set(item.tableId, {
      tableId: item.tableId,
      allowedColumns: columns as string[] | string,
      canDelete: item.canDelete === true,
    });
  }
  return [...byTable.values()];
}

function readShortcuts(value: unknown): Shortcut[] {
  if (!Array.isArray(value)) throw invalidParams("shortcuts must be a list");
  return value.map((item) => {
    if (!isPlainObject(item) || typeof item.actionId !== "string" || typeof item.binding !== "string") {
      throw invalidParams("each shortcut needs an actionId and a binding text");
    }
    return { actionId: item.actionId, binding: item.binding };
  });
}

/** Refuses a change that would leave no active administrator. */
function keepOneAdmin(store: Store, user: UserRecord, next: { role: Role; isActive: boolean }): void {
  const wasActiveAdmin = user.role === "ADMIN" && user.isActive;
  const staysActiveAdmin = next.role === "ADMIN" && next.isActive;
  if (wasActiveAdmin && !staysActiveAdmin && activeAdmins(store).length === 1) {
    throw conflict("At least one active administrator must remain");
  }
}

function auth(params: Params, ctx: BaseContext) {
  for (const key of ["app_version", "platform"]) {
    if (params.raw[key] !== undefined && typeof params.raw[key] !== "string") throw invalidParams(`${key} must be a text`);
  }
  const token = params.raw.session_token;
  if (token !== undefined && token !== null && typeof token !== "string") throw invalidParams("session_token must be a text");

  const refusal = ctx.backend.authRefusal;
  if (refusal?.mode === "error") throw new CommandError(ErrorCode.NOT_AUTHENTICATED, refusal.message);
  if (refusal?.mode === "unauthenticated") {
    ctx.conn.authenticated = false;
    return { authenticated: false, update: null, user_resumed: false };
  }
  ctx.conn.authenticated = true;
  const resumed = typeof token === "string" && token !== "" && ctx.backend.resume(ctx.conn, token);
  return { authenticated: true, update: ctx.backend.updateAnnouncement, user_resumed: resumed };
}

/** The queue of the commands that give a user a PIN: each looks for the PIN among the users, a wait, before it writes. */
const PIN_WRITES = "pin-writes";

/**
 * Signs in by PIN. The attempts of one address run one at a time: each reads
 * the slowdown of wrong PINs before its wait (the PIN's hash) and counts its
 * own failure after it, so that PINs tried at once are slowed down as PINs
 * tried one after another are.
 */
function login(params: Params, ctx: BaseContext) {
  const pin = requirePin(params.raw.pin);
  return ctx.backend.serially(`login:${ctx.conn.remoteAddress}`, () => signInByPin(pin, ctx));
}

async function signInByPin(pin: string, ctx: BaseContext) {
  const { throttle } = ctx.backend;
  const address = ctx.conn.remoteAddress;
  const waitMs = throttle.waitMs(address);
  if (waitMs > 0) {
    const seconds = Math.ceil(waitMs / 1000);
    throw new CommandError(
      ErrorCode.TOO_MANY_ATTEMPTS,
      `Too many wrong PINs. Try again in ${seconds} second${seconds === 1 ? "" : "s"}.`,
    );
  }
  let match: UserRecord | null = null;
  for (const user of ctx.store.data.users) {
    if (user.isActive && (await verifyPin(pin, user.pinHash))) {
      match = user;
      break;
    }
  }
  if (!match) {
    throttle.recordFailure(address);
    throw new CommandError(ErrorCode.FORBIDDEN, "Invalid PIN");
  }
  throttle.recordSuccess(address);
  if (ctx.conn.sessionToken) ctx.backend.revoke(ctx.conn.sessionToken);
  const sessionToken = ctx.backend.signIn(ctx.conn, match);
  return { id: match.id, name: match.name, role: match.role, sessionToken };
}

export const userCommands: CommandTable = {
  auth: open(auth),

  check_admin: open((_p, ctx) => activeAdmins(ctx.store).length > 0),

  setup_admin: open((p, ctx) => {
    const fields = { name: requireName(p.raw.name), pin: requirePin(p.raw.pin), role: "ADMIN" as const };
    return ctx.backend.serially(PIN_WRITES, async () => {
      const user = await addUser(ctx.store, fields, ctx.now(), () => {
        if (activeAdmins(ctx.store).length > 0) throw conflict("An administrator already exists");
      });
      ctx.dataChanged({ key: CHANGE_KEYS.users });
      return wireUser(user);
    });
  }),

  login: open(login),

  logout: open((p, ctx) => {
    const token = p.raw.session_token;
    if (typeof token === "string" && token !== "") ctx.backend.revoke(token);
    if (ctx.conn.sessionToken) ctx.backend.revoke(ctx.conn.sessionToken);
    ctx.conn.userId = null;
    ctx.conn.sessionToken = null;
    return null;
  }),

  get_current_user: open((_p, ctx) => (ctx.user ? wireUser(ctx.user) : null)),

  get_users: adminOnly((_p, ctx) => ctx.store.data.users.map(wireUser)),

  create_user: adminOnly((p, ctx) => {
    const request = p.obj("request");
    const isActive = request.isActive ?? true;
    if (typeof isActive !== "boolean") throw invalidParams("isActive must be true or false");
    const fields = {
      name: requireName(request.name),
      pin: requirePin(request.pin),
      role: requireRole(request.role, "USER"),
      isActive,
    };
    return ctx.backend.serially(PIN_WRITES, async () => {
      const user = await addUser(ctx.store, fields, ctx.now());
      ctx.dataChanged({ key: CHANGE_KEYS.users });
      return wireUser(user);
    });
  }),

  update_user: adminOnly((p, ctx) => {
    const id = p.id("id");
    const request = p.obj("request");
    const pin = request.pin === undefined || request.pin === null || request.pin === "" ? null : requirePin(request.pin);
    /** The user as the request leaves it, read from the user as stored now; refused as a whole when it cannot be. */
    const updated = () => {
      const user = findUser(ctx.store, id);
      const name = request.name === undefined ? user.name : requireName(request.name);
      const role = requireRole(request.role, user.role);
      const isActive = request.isActive ?? user.isActive;
      if (typeof isActive !== "boolean") throw invalidParams("isActive must be true or false");
      keepOneAdmin(ctx.store, user, { role, isActive });
      return { user, fields: { name, role, isActive } };
    };
    const store = (pinHash: string | null) => {
      const { user, fields } = updated();
      Object.assign(user, fields, pinHash === null ? {} : { pinHash });
      if (!fields.isActive) ctx.backend.revokeUser(user.id);
      ctx.store.changed();
      ctx.dataChanged({ key: CHANGE_KEYS.users });
      return wireUser(user);
    };
    if (pin === null) return store(null);
    updated(); // a request that cannot be is refused before the PIN's wait
    return ctx.backend.serially(PIN_WRITES, async () => {
      await refuseTakenPin(ctx.store, pin, id);
      const pinHash = await hashPin(pin);
      // Read again after the waits: another administrator may have changed or removed the user meanwhile.
      return store(pinHash);
    });
  }),

  delete_user: adminOnly((p, ctx) => {
    const user = findUser(ctx.store, p.id("id"));
    keepOneAdmin(ctx.store, user, { role: "USER", isActive: false });
    if (user.id === ctx.user.id) throw conflict("You cannot delete your own account");
    ctx.store.data.users = ctx.store.data.users.filter((u) => u !== user);
    delete ctx.store.data.shortcuts[user.id];
    ctx.backend.revokeUser(user.id);
    ctx.store.changed();
    ctx.dataChanged({ key: CHANGE_KEYS.users });
    return null;
  }),

  save_user_permissions: adminOnly((p, ctx) => {
    const request = p.nested("request");
    const user = findUser(ctx.store, request.id("userId"));
    user.permissions = readPermissions(request.raw.permissions);
    ctx.store.changed();
    ctx.dataChanged({ key: CHANGE_KEYS.users });
    return wireUser(user);
  }),

  get_user_shortcuts: signedIn((_p, ctx) => ctx.store.data.shortcuts[ctx.user.id] ?? []),

  save_user_shortcuts: signedIn((p, ctx) => {
    ctx.store.data.shortcuts[ctx.user.id] = readShortcuts(p.obj("request").shortcuts);
    ctx.store.changed();
    return null;
  }),
};
