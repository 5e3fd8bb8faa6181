"use client";

import { createContext, useContext } from "react";

/**
 * Whether the signed-in user may delete rows of the table around it, as the
 * table resolved it: the page's own delete items read it to offer nothing the
 * server would refuse. False outside a table.
 */
export const DeleteRightContext = createContext(false);

export const useTableDeleteRight = () => useContext(DeleteRightContext);
