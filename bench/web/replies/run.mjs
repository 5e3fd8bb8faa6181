#!/usr/bin/env node
// How long the command layer takes to check a year of bank payments as
// `get_bank_payments` answers them (10,000 by default), against the record's
// schema, after a few warm-up runs. Prints the median and worst time; timings
// are printed, never asserted.
//
//   bench/run replies [--rows 10000] [--runs 20]

import { mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { option } from "../pageBuild.mjs";

const webRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../../../web");
// esbuild and zod come from the interface's node_modules.
const { build } = createRequire(join(webRoot, "package.json"))("esbuild");

const ROWS = option("rows", 10_000);
const RUNS = option("runs", 20);

const entry = `
import { z } from "zod";
import { bankPaymentSchema } from "./lib/types/bankPayment";
import { checkReply } from "./lib/api/replies";
export const check = (reply) => checkReply("get_bank_payments", z.array(bankPaymentSchema), reply);
`;

function payments(count) {
  const day = (n) => new Date(Date.UTC(2025, 0, 1 + (n % 365))).toISOString();
  return Array.from({ length: count }, (_, i) => ({
    id: `p${i}`,
    year: 2025,
    slNo: String(i + 1),
    paymentType: ["CHEQUE", "TT", "CASH"][i % 3],
    pvNo: String(10000 + i),
    pvDate: day(i),
    chequeNo: String(i % 999999).padStart(6, "0"),
    chequeDate: i % 4 === 0 ? null : day(i + 3),
    ref: `REF-${i}`,
    favoredTo: "Gulf Logistics FZE",
    description: "Freight charges",
    amount: Math.round(i * 137.77) / 100,
    realizedDate: i % 2 ? day(i + 5) : null,
    status: "PENDING",
    pdcEntry: i % 5 ? "Yes" : "",
    bankEntry: "",
    bankReconciled: "",
    narration: `CHQ# ${i} ISSUED TO Gulf Logistics FZE`,
    documents: i % 3 ? [{ path: `2025/PV-${i}.pdf`, type: "PAYMENT_VOUCHER" }] : [],
    createdBy: "Ann",
    updatedBy: "Ann",
    createdAt: "2025-03-07T10:11:12.345Z",
    updatedAt: "2025-03-07T10:11:12.345Z",
  }));
}

const dir = mkdtempSync(join(tmpdir(), "velk-replies-bench-"));
try {
  const out = join(dir, "replies.mjs");
  await build({
    stdin: { contents: entry, resolveDir: webRoot, loader: "ts" },
    bundle: true,
    platform: "node",
    format: "esm",
    outfile: out,
    absWorkingDir: webRoot,
    nodePaths: [join(webRoot, "node_modules")],
    logLevel: "error",
  });
  const { check } = await import(pathToFileURL(out).href);
  // The reply as it arrives: parsed from the socket's JSON text.
  const text = JSON.stringify(payments(ROWS));
  for (let i = 0; i < 5; i++) check(JSON.parse(text));
  const samples = [];
  for (let i = 0; i < RUNS; i++) {
    const reply = JSON.parse(text);
    const start = performance.now();
    check(reply);
    samples.push(performance.now() - start);
  }
  samples.sort((a, b) => a - b);
  const median = samples[Math.floor(samples.length / 2)];
  console.log(
    `checking ${ROWS} payments: median ${median.toFixed(1)} ms, worst ${samples.at(-1).toFixed(1)} ms (${RUNS} runs)`,
  );
} finally {
  rmSync(dir, { recursive: true, force: true });
}
