/** One key binding a user has chosen in place of an action's default. */
export interface UserShortcut {
  actionId: string;
  binding: string;
}
