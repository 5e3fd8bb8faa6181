// Command line: npm start -- --host H --port P [--demo] [--data FILE] ...
import { parseArgs } from "node:util";
import { announcementOfDownload } from "./commands/updates.ts";
import { DEMO_ADMIN } from "./demo.ts";
import { startServer } from "./server.ts";

const USAGE = `Usage: npm start -- [options]
  --host HOST          address to listen on (default 127.0.0.1)
  --port PORT          port (default 2577; 0 picks a free one)
  --demo               fill an empty store with the demonstration data
  --data FILE          load the store from FILE (when it exists) and save changes to it
  --storage DIR        folder of uploaded files (default: a temporary folder)
  --web-export DIR     folder of the web export holding the phone page (default: ../web/out)
  --downloads DIR      folder of installers served under /downloads/
  --announce-update VERSION=FILE
                       announce the installer FILE of the downloads folder as
                       version VERSION (platform darwin) from the start
  --cors-origin ORIGIN origin allowed to read answers (repeatable; default: any)
  --reminder-interval SECONDS
                       how often the reminder checker runs (default 60; 0: never)
  --test-hooks         serve the test controls under /__test/
  --quiet              log nothing but the start line
  --help               show this text`;

function fail(message: string): never {
  console.error(`${message}\n\n${USAGE}`);
  process.exit(2);
}

let parsed;
try {
  parsed = parseArgs({
    options: {
      host: { type: "string", default: "127.0.0.1" },
      port: { type: "string", default: "2577" },
      demo: { type: "boolean", default: false },
      data: { type: "string" },
      storage: { type: "string" },
      "web-export": { type: "string" },
      downloads: { type: "string" },
      "announce-update": { type: "string" },
      "cors-origin": { type: "string", multiple: true },
      "reminder-interval": { type: "string", default: "60" },
      "test-hooks": { type: "boolean", default: false },
      quiet: { type: "boolean", default: false },
      help: { type: "boolean", default: false },
    },
    strict: true,
  }).values;
} catch (error) {
  fail((error as Error).message);
}

if (parsed.help) {
  console.log(USAGE);
  process.exit(0);
}
const port = Number(parsed.port);
if (!Number.isInteger(port) || port < 0 || port > 65535) fail(`Invalid port: ${parsed.port}`);

const reminderSeconds = Number(parsed["reminder-interval"]);
if (!Number.isFinite(reminderSeconds) || reminderSeconds < 0) fail(`Invalid reminder interval: ${parsed["reminder-interval"]}`);

let updateAnnouncement = null;
const announce = parsed["announce-update"];
if (announce !== undefined) {
  const [version, fileName] = announce.split("=", 2);
  if (!version || !fileName) fail(`Invalid update announcement (VERSION=FILE): ${announce}`);
  if (!parsed.downloads) fail("--announce-update needs --downloads");
  try {
    updateAnnouncement = announcementOfDownload(parsed.downloads, fileName, version);
  } catch (error) {
    fail(`Invalid update announcement: ${(error as Error).message}`);
  }
}

const log = parsed.quiet ? () => {} : (line: string) => console.log(`[server] ${line}`);
const server = await startServer({
  host: parsed.host,
  port,
  demo: parsed.demo,
  dataFile: parsed.data,
  storageDir: parsed.storage,
  webExportDir: parsed["web-export"],
  downloadsDir: parsed.downloads,
  updateAnnouncement,
  corsOrigins: parsed["cors-origin"],
  reminderCheckIntervalMs: reminderSeconds * 1000,
  testHooks: parsed["test-hooks"],
  log,
}).catch((error: Error) => fail(`Could not start: ${error.message}`));

console.log(`[server] VELK stand-in server listening on ${server.url} (socket ${server.wsUrl})`);
if (parsed.demo) console.log(`[server] demonstration administrator: "${DEMO_ADMIN.name}", PIN ${DEMO_ADMIN.pin}`);

let stopping = false;
async function stop(signal: string) {
  if (stopping) return;
  stopping = true;
  log(`${signal}: stopping`);
  await server.close();
  process.exit(0);
}
process.on("SIGINT", () => void stop("SIGINT"));
process.on("SIGTERM", () => void stop("SIGTERM"));
