/** A server-side setting: `get_app_setting` answers an object holding `value`, or null. */
export interface AppSetting {
  key?: string;
  value?: string | null;
}

/** Field name to the payment types for which the field is required (kept as JSON text in a setting). */
export type RequiredFieldsMap = Record<string, string[]>;
