// The pack page's answer: the cached one at once, then the server's, which is stored back.
import type { PackPage } from "../../types";

export interface PackLoadDeps {
  readCachedPack(id: number): Promise<PackPage | null>;
  pack(id: number): Promise<PackPage>;
  putCachedPack(id: number, page: PackPage): unknown;
}

export interface PackLoadSink {
  show(page: PackPage, from: "cache" | "server"): void;
  // shown: whether an answer (the cached one) is on screen, which then stays.
  failed(message: string, shown: boolean): void;
  // False once the page moved on: late answers are dropped.
  current(): boolean;
}

export async function loadPack(id: number, deps: PackLoadDeps, sink: PackLoadSink): Promise<void> {
  const fresh = deps.pack(id);
  let answered = false;
  let shown = false;
  // Read while the request is on its way; a server faster than the cache is not overwritten by it.
  const cached = deps.readCachedPack(id).then(
    (page) => {
      if (answered || page === null || !sink.current()) return;
      shown = true;
      sink.show(page, "cache");
    },
    () => undefined
  );
  try {
    const page = await fresh;
    answered = true;
    if (!sink.current()) return;
    sink.show(page, "server");
    deps.putCachedPack(id, page);
  } catch (error) {
    answered = true;
    await cached;
    if (sink.current()) sink.failed(error instanceof Error ? error.message : String(error), shown);
  }
}
