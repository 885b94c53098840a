// The home page's sections: the cached ones at once when nothing is shown yet, then the server's,
// which are stored back for the next start.
import type { HomeSection } from "../../types";

export interface HomeDeps {
  readCachedHome(): Promise<HomeSection[] | null>;
  home(): Promise<HomeSection[]>;
  putCachedHome(sections: HomeSection[]): unknown;
}

export interface HomeSink {
  shown(): boolean;
  show(sections: HomeSection[]): void;
  failed(message: string): void;
  // False once the page moved on: late answers are dropped.
  current(): boolean;
}

export async function loadHome(deps: HomeDeps, sink: HomeSink): Promise<void> {
  const fresh = deps.home();
  // The cache is read while the request is on its way; a fast server wins over a slow cache.
  let answered = false;
  const cached = deps.readCachedHome().then(
    (sections) => {
      if (!answered && sections !== null && sink.current() && !sink.shown()) sink.show(sections);
    },
    () => undefined
  );
  try {
    const sections = await fresh;
    answered = true;
    if (!sink.current()) return;
    sink.show(sections);
    deps.putCachedHome(sections);
  } catch (error) {
    answered = true;
    await cached;
    if (sink.current()) sink.failed(error instanceof Error ? error.message : String(error));
  }
}
