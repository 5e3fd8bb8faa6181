"use client";

import { PageError } from "@/components/shell/errorPages";

export default PageError;
