// Users, sign-in, notifications and shortcuts.

import { z } from "zod";
import { announceSignIn } from "../session";
import { actionItemSchema, pendingNotificationSchema } from "../types/notification";
import type { UserShortcut } from "../types/shortcut";
import { loginResultSchema, userSchema, type LoginResult, type User, type UserPermission } from "../types/user";
import { wsClient } from "../wsClient";
import { sendChecked, sendWsCommand, type Params } from "./core";

export const checkAdmin = () => sendWsCommand<boolean>("check_admin");
export const setupAdmin = (fields: { name: string; pin: string } & Params) => sendWsCommand<User>("setup_admin", fields);

/**
 * Signs in by PIN and keeps the session token the server hands out (or
 * forgets it when none); the page's stores then start over for this user.
 */
export async function login(pin: string): Promise<LoginResult> {
  const reply = await sendChecked("login", loginResultSchema, { pin });
  const token = typeof reply.sessionToken === "string" ? reply.sessionToken : null;
  wsClient.setSessionToken(token);
  announceSignIn();
  return reply;
}

/** Signs out; the stored session is removed whether or not the server answered. */
export async function logout(): Promise<unknown> {
  try {
    return await sendWsCommand("logout", { session_token: wsClient.currentSessionToken ?? null });
  } finally {
    wsClient.setSessionToken(null);
  }
}

/** The signed-in user, or null when this connection is not signed in. */
export const getCurrentUser = () => sendChecked("get_current_user", userSchema.nullable());
export const getUsers = () => sendChecked("get_users", z.array(userSchema));
export const createUser = (request: Params) => sendChecked("create_user", userSchema, { request });
export const updateUser = (id: string, request: Params) => sendChecked("update_user", userSchema, { id, request });
export const deleteUser = (id: string) => sendWsCommand<unknown>("delete_user", { id });
export const saveUserPermissions = (userId: string, permissions: UserPermission[]) =>
  sendWsCommand<unknown>("save_user_permissions", { request: { userId, permissions } });

export const getPendingNotifications = (limit = 50) =>
  sendChecked("get_pending_notifications", z.array(pendingNotificationSchema), { limit });
export const markNotificationsRead = (ids: string[]) => sendWsCommand<unknown>("mark_notifications_read", { ids });
export const getActionItems = (limit = 50) => sendChecked("get_action_items", z.array(actionItemSchema), { limit });
export const clearActionItems = (ids: string[]) => sendWsCommand<unknown>("clear_action_items", { ids });

export const getUserShortcuts = () => sendWsCommand<UserShortcut[]>("get_user_shortcuts");
export const saveUserShortcuts = (shortcuts: UserShortcut[]) =>
  sendWsCommand<unknown>("save_user_shortcuts", { request: { shortcuts } });
