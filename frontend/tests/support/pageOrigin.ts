// The page's relative requests ("/__vm/...") need an origin; in a browser it is the page's own.
// Node's fetch takes it from undici's global origin, which points here at a real server.
import http from "node:http";
import type { AddressInfo } from "node:net";

const globalOrigin = Symbol.for("undici.globalOrigin.1");

export interface PageOrigin {
  requests: { url: string; headers: http.IncomingHttpHeaders }[];
  close(): Promise<void>;
}

export async function servePageOrigin(handler: http.RequestListener): Promise<PageOrigin> {
  const requests: PageOrigin["requests"] = [];
  const server = http.createServer((request, response) => {
    requests.push({ url: request.url ?? "", headers: request.headers });
    handler(request, response);
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  (globalThis as Record<symbol, unknown>)[globalOrigin] = new URL(`http://127.0.0.1:${port}`);
  return {
    requests,
    close: () =>
      new Promise<void>((resolve) => {
        delete (globalThis as Record<symbol, unknown>)[globalOrigin];
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
