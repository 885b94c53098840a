// A real HTTP server on loopback standing where the backend stands: it records each request and
// answers as the test tells it to.
import http from "node:http";
import type { AddressInfo } from "node:net";

export interface SeenRequest {
  method: string;
  url: string;
  headers: http.IncomingHttpHeaders;
  body: string;
}

export type Reply =
  | { status?: number; json?: unknown; text?: string; contentType?: string }
  | "hang"
  | "hang up";

export interface ApiServer {
  base: string;
  requests: SeenRequest[];
  reply: (request: SeenRequest) => Reply | Promise<Reply>;
  // Resolves once the server has received this many requests in all.
  received(count: number): Promise<void>;
  close(): Promise<void>;
}

export async function startApiServer(): Promise<ApiServer> {
  const waiting: { count: number; resolve: () => void }[] = [];
  const server = http.createServer((request, response) => {
    const chunks: Buffer[] = [];
    request.on("data", (chunk: Buffer) => chunks.push(chunk));
    request.on("end", () => {
      const seen = {
        method: request.method ?? "",
        url: request.url ?? "",
        headers: request.headers,
        body: Buffer.concat(chunks).toString("utf8"),
      };
      api.requests.push(seen);
      for (const waiter of waiting.filter((w) => api.requests.length >= w.count)) waiter.resolve();
      void Promise.resolve(api.reply(seen)).then((reply) => answer(reply));
    });
    function answer(reply: Reply) {
      if (reply === "hang") return;
      if (reply === "hang up") {
        request.socket.destroy();
        return;
      }
      const body = reply.json !== undefined ? JSON.stringify(reply.json) : (reply.text ?? "");
      const headers: http.OutgoingHttpHeaders = {};
      const contentType = reply.contentType ?? (reply.json !== undefined ? "application/json" : undefined);
      if (contentType !== undefined) headers["Content-Type"] = contentType;
      response.writeHead(reply.status ?? 200, headers);
      response.end(body);
    }
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  const api: ApiServer = {
    base: `http://127.0.0.1:${port}`,
    requests: [],
    reply: () => ({ json: { ok: true } }),
    received: (count) =>
      new Promise<void>((resolve) => {
        if (api.requests.length >= count) resolve();
        else waiting.push({ count, resolve });
      }),
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
  return api;
}
