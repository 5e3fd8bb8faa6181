// Users, their permissions and the sign-in reply.

import { z } from "zod";
import { maybeBoolean, maybeText } from "./wire";

export const userRoleSchema = z.enum(["ADMIN", "USER"]);
export type UserRole = z.infer<typeof userRoleSchema>;

/** What one user may see and do in one records table. */
export const userPermissionSchema = z.looseObject({
  /** A records table id. */
  tableId: z.string(),
  /** Column ids the user may see; also accepted as a JSON text of such a list (`parseStringList`). */
  allowedColumns: z.union([z.array(z.string()), z.string()]).nullish(),
  canDelete: maybeBoolean,
});
export type UserPermission = z.infer<typeof userPermissionSchema>;

export const userSchema = z.looseObject({
  id: z.string(),
  name: z.string(),
  /** Four digits; sent only when the user is created. */
  pin: z.string().optional(),
  role: userRoleSchema,
  isActive: maybeBoolean,
  permissions: z.array(userPermissionSchema).nullish(),
});
export type User = z.infer<typeof userSchema>;

/** Reply of `login`: without a token the stored session is forgotten. */
export const loginResultSchema = z.looseObject({
  name: z.string(),
  sessionToken: maybeText,
});
export type LoginResult = z.infer<typeof loginResultSchema>;
