// A real HTTP server on loopback that answers each request from a table the test changes as it
// goes, and keeps what it was sent.
import { createServer, type IncomingHttpHeaders } from "node:http";
import type { AddressInfo } from "node:net";

export interface Answer {
  status: number;
  body?: unknown;
  // The answer is held back until this settles.
  wait?: Promise<void>;
}

export interface SeenRequest {
  method: string;
  path: string;
  headers: IncomingHttpHeaders;
  body: unknown;
}

export interface AnsweringServer {
  base: string;
  seen: SeenRequest[];
  // "GET /v1/me" -> answer; a request without an entry gets 404.
  answers: Map<string, Answer>;
  paths(): string[];
  close(): Promise<void>;
}

export async function startAnsweringServer(answers: Record<string, Answer> = {}): Promise<AnsweringServer> {
  const table = new Map(Object.entries(answers));
  const seen: SeenRequest[] = [];
  const server = createServer((request, response) => {
    let text = "";
    request.setEncoding("utf8");
    request.on("data", (chunk: string) => (text += chunk));
    request.on("end", () => {
      const method = request.method ?? "";
      const path = request.url ?? "";
      seen.push({ method, path, headers: request.headers, body: text === "" ? undefined : JSON.parse(text) });
      const answer = table.get(`${method} ${path}`) ?? { status: 404, body: { error: { code: "not_found", message: "Not found" } } };
      void (answer.wait ?? Promise.resolve()).then(() => {
        response.writeHead(answer.status, { "Content-Type": "application/json" });
        response.end(answer.body === undefined ? "" : JSON.stringify(answer.body));
      });
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  return {
    base: `http://127.0.0.1:${port}`,
    seen,
    answers: table,
    paths: () => seen.map((request) => `${request.method} ${request.path}`),
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}

// An address where nothing listens: a port the system gave out and took back.
export async function closedBase(): Promise<string> {
  const server = createServer();
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  await new Promise<void>((resolve) => server.close(() => resolve()));
  return `http://127.0.0.1:${port}`;
}
