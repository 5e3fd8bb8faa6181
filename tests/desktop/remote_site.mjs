// A stand-in for a site elsewhere, for the desktop smoke test: answers every
// path with a page that tries to reach the window's native side and tells its
// parent frame what it found. Prints its address, then one line per request.
//
//   node remote_site.mjs
import { createServer } from "node:http";

const attempt = {
  id: 90002,
  cmd: "save_app_config",
  args: { serverUrl: "ws://remote.invalid/ws", dbPath: null, attachmentsPath: null, logsDir: null },
};
const page = `<!doctype html><title>remote</title><script>
let outcome = "no bridge";
try {
  const velk = window.webkit.messageHandlers.velk;
  velk.postMessage(${JSON.stringify(attempt)});
  velk.postMessage({ id: 90003, cmd: "log_message", args: { level: "info", message: "[Remote] page reached the bridge" } });
  outcome = "posted to the bridge";
} catch (error) {}
if (parent !== window) parent.postMessage({ smokeFrame: outcome }, "*");
</script>`;

const server = createServer((req, res) => {
  console.log(`request ${req.method} ${req.url}`);
  res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
  res.end(page);
});
server.listen(0, "127.0.0.1", () => console.log(`listening http://127.0.0.1:${server.address().port}/`));
for (const signal of ["SIGINT", "SIGTERM"]) process.on(signal, () => server.close(() => process.exit(0)));
