// The sounds view's search on the server: the typed query is sent once typing pauses, filters and
// sort at once; pages of 100 follow while the server says there are more; an answer to a search that
// has since changed is dropped.
import { samplesQuery } from "../../browse/localList";
import type { Clock } from "../../stored/clock";
import type { Filters, SamplesAnswer, SamplesQuery, Sort, Sound } from "../../types";

export const typingPauseMs = 300;

export interface SoundsSearchState {
  sounds: Sound[];
  hasMore: boolean;
  loading: boolean;
  error: string | null;
  // The server's spelling of a query that matched nothing, with the query as it was sent.
  didYouMean: { text: string; query: string } | null;
}

export interface SoundsSearchDeps {
  samples(query: SamplesQuery): Promise<SamplesAnswer>;
  clock: Clock;
}

interface Search {
  query: string;
  filters: Filters;
  sort: Sort;
}

// Loading from the start: the first search goes out as soon as the view is on screen.
const initial = (): SoundsSearchState => ({ sounds: [], hasMore: false, loading: true, error: null, didYouMean: null });

// The search as the server sees it: a query that differs only in blanks around it is the same search.
const searchKey = (s: Search) => JSON.stringify(samplesQuery(s.query, s.filters, s.sort, 0));

export class SoundsSearch {
  private state = initial();
  private readonly listeners = new Set<() => void>();
  private applied: Search | null = null;
  private latest: Search | null = null;
  private timer: unknown = null;
  // Raised for every new search; an answer carrying an older number is dropped.
  private serial = 0;
  // The number of sounds the server has sent for this search: the next page's offset.
  private received = 0;
  private inFlight = false;
  private failedOffset: number | null = null;

  constructor(private readonly deps: SoundsSearchDeps) {}

  readonly snapshot = (): SoundsSearchState => this.state;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  // Called with what the view shows now, on every change. The first search goes out at once.
  set(query: string, filters: Filters, sort: Sort): void {
    const next = { query, filters, sort };
    const before = this.latest;
    this.latest = next;
    const applied = this.applied;
    if (applied === null || searchKey({ ...next, query: applied.query }) !== searchKey(applied)) {
      this.start(next);
      return;
    }
    // The same text again (the view drew anew) leaves the wait running.
    if (this.timer !== null && before !== null && searchKey(before) === searchKey(next)) return;
    this.cancelTimer();
    if (searchKey(next) !== searchKey(applied)) this.timer = this.deps.clock.setTimeout(() => this.typingPaused(), typingPauseMs);
  }

  // The list wants its next page.
  more(): void {
    if (!this.state.hasMore || this.inFlight || this.state.error !== null || this.applied === null) return;
    this.fetch(this.received);
  }

  retry(): void {
    if (this.failedOffset === null || this.inFlight || this.applied === null) return;
    this.fetch(this.failedOffset);
  }

  // Drops whatever is on its way; a later set() starts afresh (React may mount the view again).
  dispose(): void {
    this.cancelTimer();
    this.serial++;
    this.inFlight = false;
    this.applied = null;
  }

  private typingPaused(): void {
    this.timer = null;
    if (this.latest !== null) this.start(this.latest);
  }

  private cancelTimer(): void {
    if (this.timer !== null) this.deps.clock.clearTimeout(this.timer);
    this.timer = null;
  }

  // The old rows stay on screen until the new search's first page replaces them.
  private start(search: Search): void {
    this.cancelTimer();
    this.applied = search;
    this.serial++;
    this.received = 0;
    this.inFlight = false;
    this.failedOffset = null;
    this.fetch(0);
  }

  private fetch(offset: number): void {
    const search = this.applied!;
    const serial = this.serial;
    const query = samplesQuery(search.query, search.filters, search.sort, offset);
    this.inFlight = true;
    this.failedOffset = null;
    this.change({ loading: true, error: null });
    this.deps.samples(query).then(
      (answer) => {
        if (serial !== this.serial) return;
        this.inFlight = false;
        this.received = offset + answer.samples.length;
        this.answered(offset, query.q ?? "", answer);
      },
      (error: unknown) => {
        if (serial !== this.serial) return;
        this.inFlight = false;
        this.failedOffset = offset;
        const message = error instanceof Error ? error.message : String(error);
        // A failed first page must not leave the previous search's rows standing as if they were its own.
        this.change(offset === 0 ? { ...initial(), loading: false, error: message } : { loading: false, error: message });
      }
    );
  }

  private answered(offset: number, query: string, answer: SamplesAnswer): void {
    if (offset === 0) {
      const didYouMean = answer.didYouMean === null ? null : { text: answer.didYouMean, query };
      this.change({ sounds: answer.samples, hasMore: answer.hasMore, loading: false, error: null, didYouMean });
      return;
    }
    // A sound already listed (the catalogue changed between pages) is not listed twice.
    const seen = new Set(this.state.sounds.map((s) => s.id));
    const added = answer.samples.filter((s) => !seen.has(s.id));
    // A page that brings nothing new ends the paging, so a list that moved cannot ask forever.
    const hasMore = answer.hasMore && answer.samples.length > 0;
    this.change({ sounds: [...this.state.sounds, ...added], hasMore, loading: false, error: null });
  }

  private change(part: Partial<SoundsSearchState>): void {
    this.state = { ...this.state, ...part };
    for (const listener of this.listeners) listener();
  }
}
