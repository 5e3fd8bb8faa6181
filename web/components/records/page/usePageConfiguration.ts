"use client";

// A records page's configuration: the page configuration of its table and
// the document configurations and required fields of its entity type. They
// are read through the query cache, under the keys the page settings dialog
// reads and makes stale when it saves, and which the pushed changes of the
// settings make stale too: the page follows each read of them, its own
// saves and other windows' alike.

import { useQuery, type QueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { readRequiredFieldsSetting } from "@/components/page-settings/pageSettingsRules";
import { logger } from "@/lib/api";
import { documentConfigsQuery, pageConfigQuery, requiredFieldsSettingQuery } from "@/lib/queries";
import type { AppSetting, DocumentConfig, PageConfig, RequiredFieldsMap } from "@/lib/types";

export interface PageConfiguration {
  requiredFields: RequiredFieldsMap;
  pageConfig: PageConfig | null;
  documentConfigs: DocumentConfig[];
}

/** What a records page names to have its configuration read. */
export interface PageConfigurationSource {
  entityType: string;
  tableId: string;
  /** Whether the required-fields map is read (default true); a page without one keeps it empty. */
  loadRequiredFields?: boolean;
}

/** The configuration as last read, each part as its latest read brought it (undefined: not read). */
export interface ConfigurationRead {
  requiredFields: RequiredFieldsMap | undefined;
  pageConfig: PageConfig | null | undefined;
  documentConfigs: DocumentConfig[] | undefined;
}

const NO_CONFIGURATION: PageConfiguration = { requiredFields: {}, pageConfig: null, documentConfigs: [] };

/**
 * The configuration a page holds after a read: the required-fields map
 * replaces the held one only when it has at least one field, the page
 * configuration only when there is one, the document configurations only when
 * the list is not empty. The same object when nothing is replaced.
 */
export function heldConfiguration(held: PageConfiguration, read: ConfigurationRead): PageConfiguration {
  const { requiredFields, pageConfig, documentConfigs } = read;
  const next: PageConfiguration = {
    requiredFields: requiredFields && Object.keys(requiredFields).length > 0 ? requiredFields : held.requiredFields,
    pageConfig: pageConfig ?? held.pageConfig,
    documentConfigs: Array.isArray(documentConfigs) && documentConfigs.length > 0 ? documentConfigs : held.documentConfigs,
  };
  const changed = (Object.keys(next) as (keyof PageConfiguration)[]).some((part) => next[part] !== held[part]);
  return changed ? next : held;
}

/** The required fields of a stored setting; none while it is unset or cannot be read (then logged, as the command layer does). */
export function requiredFieldsOfSetting(setting: AppSetting | null): RequiredFieldsMap {
  try {
    return readRequiredFieldsSetting(setting);
  } catch (failure) {
    logger.error("Failed to load required fields config:", failure);
    return {};
  }
}

function configurationReads({ entityType, tableId }: PageConfigurationSource) {
  return {
    pageConfig: pageConfigQuery(tableId),
    documentConfigs: documentConfigsQuery(entityType),
    requiredFields: requiredFieldsSettingQuery(entityType),
  };
}

/**
 * Reads the configuration anew through the cache, where the page takes it
 * from (a page's load and each change of its working year); fails with the
 * first read that fails.
 */
export function readPageConfiguration(client: QueryClient, source: PageConfigurationSource): Promise<unknown> {
  const reads = configurationReads(source);
  return Promise.all([
    client.fetchQuery({ ...reads.pageConfig, staleTime: 0 }),
    client.fetchQuery({ ...reads.documentConfigs, staleTime: 0 }),
    source.loadRequiredFields === false ? null : client.fetchQuery({ ...reads.requiredFields, staleTime: 0 }),
  ]);
}

/** The page's configuration as held from the cached reads (see `heldConfiguration`); empty until read. */
export function usePageConfiguration(source: PageConfigurationSource): PageConfiguration {
  const reads = configurationReads(source);
  const withRequiredFields = source.loadRequiredFields !== false;
  const read: ConfigurationRead = {
    pageConfig: useQuery(reads.pageConfig).data,
    documentConfigs: useQuery(reads.documentConfigs).data,
    // One map per read of the setting: the conversion is kept with the cached reply.
    requiredFields: useQuery({ ...reads.requiredFields, enabled: withRequiredFields, select: requiredFieldsOfSetting }).data,
  };
  const [held, setHeld] = useState(NO_CONFIGURATION);
  const next = heldConfiguration(held, read);
  if (next !== held) setHeld(next);
  return next;
}
