import { describe, expect, it } from "vitest";
import {
  DOCUMENT_TYPES,
  RECORD_KINDS,
  TABLE_DEFINITIONS,
  TABLE_ENTITY_TYPES,
  entityTypeOfRecordType,
  entityTypeOfTableId,
  fieldLabel,
  recordKindOf,
  recordTypeOfEntityType,
  tableIdOfEntityType,
} from "./domainConstants";

describe("record kind names", () => {
  it.each(RECORD_KINDS.map((kind) => [kind.entityType, kind.tableId, kind.recordType]))(
    "%s / %s / %s map to one another",
    (entityType, tableId, recordType) => {
      expect(tableIdOfEntityType(entityType)).toBe(tableId);
      expect(recordTypeOfEntityType(entityType)).toBe(recordType);
      expect(entityTypeOfRecordType(recordType)).toBe(entityType);
      expect(entityTypeOfTableId(tableId)).toBe(entityType);
      for (const name of [entityType, tableId, recordType]) expect(recordKindOf(name)?.entityType).toBe(entityType);
    },
  );

  it("knows no other names", () => {
    for (const name of ["USER", "BANK_DAILY_DEPOSIT", "bankPayment", "", "toString"]) {
      expect(recordKindOf(name)).toBeUndefined();
    }
    expect(tableIdOfEntityType("USER")).toBeUndefined();
  });

  it("maps the three records tables to their entity types", () => {
    for (const [tableId, entityType] of Object.entries(TABLE_ENTITY_TYPES)) {
      expect(entityTypeOfTableId(tableId)).toBe(entityType);
    }
    expect(Object.keys(TABLE_ENTITY_TYPES)).toEqual(Object.keys(TABLE_DEFINITIONS));
  });
});

describe("domain tables", () => {
  it("keeps document types as stored, spaces and underscores alike", () => {
    expect(DOCUMENT_TYPES.BANK_RECEIPT).toContain("DEPOSIT SLIP");
    expect(DOCUMENT_TYPES.BANK_DEPOSIT).toEqual(["DEPOSIT_SLIP", "CASH COUNT SLIP"]);
    expect(DOCUMENT_TYPES.USER).toEqual([]);
  });

  it("catalogues 20, 17 and 6 columns with unique ids", () => {
    const counts = Object.values(TABLE_DEFINITIONS).map((t) => t.columns.length);
    expect(counts).toEqual([20, 17, 6]);
    for (const table of Object.values(TABLE_DEFINITIONS)) {
      expect(new Set(table.columns.map((c) => c.id)).size).toBe(table.columns.length);
    }
  });

  it.each([
    ["pvNo", "PV No"],
    ["ref", "Reference"],
    ["bankEntry", "bankEntry"],
    ["constructor", "constructor"],
  ])("labels %s as %s", (field, label) => {
    expect(fieldLabel(field)).toBe(label);
  });
});
