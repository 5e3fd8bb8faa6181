// The reads of the window's shell kept in the query cache: the bar's inbox of
// action items.

import { queryOptions } from "@tanstack/react-query";
import { getActionItems } from "../api";
import type { ActionItem } from "../types";
import { serverKey } from "./keys";

/** How many action items the inbox asks for. */
const ACTION_ITEMS_LIMIT = 50;

/** The signed-in user's outstanding action items, read at each asking (opening the inbox, a change of them). */
export const actionItemsQuery = () =>
  queryOptions<ActionItem[]>({
    queryKey: serverKey("get_action_items", { limit: ACTION_ITEMS_LIMIT }),
    queryFn: () => getActionItems(ACTION_ITEMS_LIMIT),
  });
