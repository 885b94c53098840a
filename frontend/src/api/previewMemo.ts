// Preview links stay valid on the server for longer than the memo keeps them, so a remembered link
// can be played without asking again.
export const PREVIEW_LINK_LIFETIME_MS = 2_700_000;
export const PREVIEW_MEMO_CAPACITY = 2000;

export class PreviewMemo {
  private readonly entries = new Map<string, { url: string; storedAt: number }>();

  constructor(
    private readonly now: () => number = Date.now,
    private readonly lifetimeMs = PREVIEW_LINK_LIFETIME_MS,
    private readonly capacity = PREVIEW_MEMO_CAPACITY,
  ) {}

  get size(): number {
    return this.entries.size;
  }

  get(id: string): string | null {
    const entry = this.entries.get(id);
    if (entry === undefined) return null;
    if (this.now() - entry.storedAt < this.lifetimeMs) return entry.url;
    this.entries.delete(id);
    return null;
  }

  // A full memo is emptied rather than trimmed: cheap, and the links come back on demand.
  set(id: string, url: string): void {
    if (this.entries.size >= this.capacity) this.entries.clear();
    this.entries.set(id, { url, storedAt: this.now() });
  }

  clear(): void {
    this.entries.clear();
  }
}
