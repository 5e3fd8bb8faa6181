// Page configuration, document configurations, application settings, table
// preferences and field memory.
import { randomUUID } from "node:crypto";
import { CHANGE_KEYS, adminOnly, signedIn, type CommandTable, type UserContext } from "../context.ts";
import { invalidParams, isPlainObject, notFound } from "../protocol.ts";
import type { FieldMemory, PageConfig } from "../store.ts";

const same = (a: string | null, b: string | null) => (a ?? "").trim().toLowerCase() === (b ?? "").trim().toLowerCase();

function optionalText(value: unknown, key: string): string | null {
  if (value === undefined || value === null || value === "") return null;
  if (typeof value !== "string") throw invalidParams(`${key} must be a text`);
  return value;
}

function wireMemory(memory: FieldMemory) {
  const { lastUsedAt: _lastUsedAt, ...rest } = memory;
  return rest;
}

function requireMemory(ctx: UserContext, id: string): FieldMemory {
  const memory = ctx.store.data.fieldMemories.find((m) => m.id === id);
  if (!memory) throw notFound("Field memory not found");
  return memory;
}

function readPageConfig(request: Record<string, unknown>): PageConfig {
  const allow = request.allowSavingWithoutDocs ?? false;
  if (typeof allow !== "boolean") throw invalidParams("allowSavingWithoutDocs must be true or false");
  const slNoConfig = request.slNoConfig ?? {};
  if (!isPlainObject(slNoConfig)) throw invalidParams("slNoConfig must be an object");
  // Anything but false counts as restarting every year.
  return { allowSavingWithoutDocs: allow, slNoConfig: { restartEveryYear: slNoConfig.restartEveryYear !== false } };
}

/** The date formats the settings page offers. */
const DATE_FORMATS = new Set(["dd/MM/yy", "dd/MM/yyyy", "dd-MM-yy", "dd-MM-yyyy", "yy/MM/dd", "yy-MM-dd", "yyyy/MM/dd", "yyyy-MM-dd"]);

const REQUIRED_FIELDS_PREFIX = "requiredFields:";
const REQUIRED_FIELDS_KINDS = new Set(["BANK_PAYMENT", "BANK_RECEIPT", "BANK_DEPOSIT"]);

/**
 * The sales-cash days must be a whole number from 1 to 365 and the date
 * format one of the offered patterns.
 * A required-fields setting ("requiredFields:" and an entity type) must be
 * the JSON text of an object from field names to lists of payment types:
 * the pages read it to refuse saves, so an unreadable one is refused here.
 */
function checkSetting(key: string, value: string): void {
  if (key === "maxSalesCashDateDays" && !/^\d+$/.test(value)) throw invalidParams("maxSalesCashDateDays must be a whole number");
  if (key === "maxSalesCashDateDays" && (Number(value) < 1 || Number(value) > 365)) {
    throw invalidParams("maxSalesCashDateDays must be from 1 to 365");
  }
  if (key === "dateFormat" && !DATE_FORMATS.has(value)) throw invalidParams(`${value} is not a known date format`);
  if (!key.startsWith(REQUIRED_FIELDS_PREFIX)) return;
  const kind = key.slice(REQUIRED_FIELDS_PREFIX.length);
  if (!REQUIRED_FIELDS_KINDS.has(kind)) throw invalidParams(`${kind} has no required fields`);
  let map: unknown;
  try {
    map = JSON.parse(value);
  } catch {
    throw invalidParams("The required fields must be a JSON object");
  }
  if (!isPlainObject(map)) throw invalidParams("The required fields must be a JSON object");
  for (const [field, types] of Object.entries(map)) {
    if (!Array.isArray(types) || !types.every((type) => typeof type === "string")) {
      throw invalidParams(`The required fields of ${field} must be a list of payment types`);
    }
  }
}

export const settingsCommands: CommandTable = {
  get_page_config: signedIn((p, ctx) => ctx.store.data.pageConfigs[p.str("tableId")] ?? null),

  save_page_config: signedIn((p, ctx) => {
    ctx.store.data.pageConfigs[p.str("tableId")] = readPageConfig(p.obj("request"));
    ctx.store.changed();
    ctx.dataChanged({ key: CHANGE_KEYS.pageConfig });
    return null;
  }),

  get_document_configs: signedIn((p, ctx) => {
    const mainType = p.str("mainType");
    return ctx.store.data.documentConfigs.filter((c) => c.mainType === mainType);
  }),

  // An upsert: a member the request leaves out keeps its stored value (or its default for a new type).
  save_document_config: signedIn((p, ctx) => {
    const mainType = p.str("mainType");
    const documentType = p.str("documentType");
    const request = p.obj("request");
    const configs = ctx.store.data.documentConfigs;
    const index = configs.findIndex((c) => c.mainType === mainType && c.documentType === documentType);
    const stored = index >= 0 ? configs[index] : { namingFormat: "", isRequired: false, requiredFor: null };
    const isRequired = request.isRequired ?? stored.isRequired;
    if (typeof isRequired !== "boolean") throw invalidParams("isRequired must be true or false");
    const config = {
      mainType,
      documentType,
      namingFormat:
        request.namingFormat === undefined ? stored.namingFormat : (optionalText(request.namingFormat, "namingFormat") ?? ""),
      isRequired,
      requiredFor: request.requiredFor === undefined ? stored.requiredFor : optionalText(request.requiredFor, "requiredFor"),
    };
    if (index >= 0) configs[index] = config;
    else configs.push(config);
    ctx.store.changed();
    ctx.dataChanged({ key: CHANGE_KEYS.documentConfigs });
    return config;
  }),

  get_app_setting: signedIn((p, ctx) => {
    const key = p.str("key");
    const value = ctx.store.data.appSettings[key];
    return value === undefined ? null : { key, value };
  }),

  save_app_setting: signedIn((p, ctx) => {
    const key = p.str("key");
    const value = p.obj("request").value;
    if (typeof value !== "string") throw invalidParams("value must be a text");
    checkSetting(key, value);
    ctx.store.data.appSettings[key] = value;
    ctx.store.changed();
    ctx.dataChanged({ key: CHANGE_KEYS.appSettings });
    return { key, value };
  }),

  // Preferences are kept per user: one user's column widths do not move another's.
  get_table_preferences: signedIn((p, ctx) => ctx.store.data.tablePreferences[`${ctx.user.id}:${p.str("tableId")}`] ?? null),

  save_table_preferences: signedIn((p, ctx) => {
    const tableId = p.str("tableId");
    const request = p.obj("request");
    if (!isPlainObject(request.settings)) throw invalidParams("settings must be an object");
    if (request.columnTypes !== undefined && request.columnTypes !== null && !isPlainObject(request.columnTypes)) {
      throw invalidParams("columnTypes must be an object");
    }
    ctx.store.data.tablePreferences[`${ctx.user.id}:${tableId}`] = {
      settings: request.settings,
      ...(request.columnTypes ? { columnTypes: request.columnTypes } : {}),
    };
    ctx.store.changed();
    return null;
  }),

  record_field_memory: signedIn((p, ctx) => {
    const request = p.nested("request");
    const tableId = request.str("tableId");
    const columnId = request.str("columnId");
    const value = request.str("value").trim();
    if (value === "") throw invalidParams("value must not be empty");
    const linkedColumnId = optionalText(request.raw.linkedColumnId, "linkedColumnId");
    const linkedValue = linkedColumnId === null ? null : (optionalText(request.raw.linkedValue, "linkedValue")?.trim() ?? null);
    const now = ctx.now().toISOString();
    let memory = ctx.store.data.fieldMemories.find(
      (m) =>
        m.tableId === tableId &&
        m.columnId === columnId &&
        same(m.value, value) &&
        (m.linkedColumnId ?? null) === linkedColumnId &&
        same(m.linkedValue, linkedValue),
    );
    if (memory) {
      memory.useCount += 1;
      memory.lastUsedAt = now;
      memory.isActive = true;
    } else {
      memory = {
        id: randomUUID(),
        tableId,
        columnId,
        value,
        useCount: 1,
        linkedColumnId,
        linkedValue,
        isActive: true,
        lastUsedAt: now,
      };
      ctx.store.data.fieldMemories.push(memory);
    }
    ctx.store.changed();
    ctx.dataChanged({ key: CHANGE_KEYS.fieldMemory });
    return wireMemory(memory);
  }),

  // Without a link: the column's own memories; with one: those recorded under that linked value.
  // Latest used first, so a value just recorded leads the suggestions.
  get_field_memory: signedIn((p, ctx) => {
    const tableId = p.str("tableId");
    const columnId = p.str("columnId");
    const linkedColumnId = p.optStr("linkedColumnId");
    const linkedValue = p.optStr("linkedValue");
    return ctx.store.data.fieldMemories
      .filter(
        (m) =>
          m.isActive &&
          m.tableId === tableId &&
          m.columnId === columnId &&
          (linkedColumnId === null
            ? m.linkedColumnId === null
            : m.linkedColumnId === linkedColumnId && same(m.linkedValue, linkedValue)),
      )
      .sort((a, b) => b.lastUsedAt.localeCompare(a.lastUsedAt) || b.useCount - a.useCount)
      .map(wireMemory);
  }),

  // The master data page's view: every memory, in the order they were recorded.
  get_all_field_memories: adminOnly((_p, ctx) => ctx.store.data.fieldMemories.map(wireMemory)),

  // A correction of the remembered text; its link and use count stay.
  update_field_memory: adminOnly((p, ctx) => {
    const memory = requireMemory(ctx, p.id("id"));
    const value = p.nested("request").str("value").trim();
    if (value === "") throw invalidParams("value must not be empty");
    memory.value = value;
    ctx.store.changed();
    ctx.dataChanged({ key: CHANGE_KEYS.fieldMemory });
    return wireMemory(memory);
  }),

  delete_field_memory: adminOnly((p, ctx) => {
    const memory = requireMemory(ctx, p.id("id"));
    ctx.store.data.fieldMemories = ctx.store.data.fieldMemories.filter((m) => m !== memory);
    ctx.store.changed();
    ctx.dataChanged({ key: CHANGE_KEYS.fieldMemory });
    return null;
  }),
};
