// The detail panel's "Similar sounds": the server's similar ones, and when those are not ready or
// none, sounds of the same type from the same category (or else the same pack). Remembered per sound.
import type { SamplesAnswer, SamplesQuery, SimilarAnswer, Sound } from "../../types";

export const SIMILAR_SHOWN = 12;
// One more than is shown: the sound itself may be among them.
export const FALLBACK_LIMIT = 13;
const REMEMBERED = 300;

export interface SimilarSource {
  similar(id: string): Promise<SimilarAnswer>;
  samples(query: SamplesQuery): Promise<SamplesAnswer>;
}

export function fallbackQuery(sound: Sound): SamplesQuery {
  const type = sound.loop ? "loop" : "oneshot";
  return sound.category !== "" ? { type, category: sound.category, limit: FALLBACK_LIMIT } : { type, packId: sound.packId, limit: FALLBACK_LIMIT };
}

// The sound itself and repeats dropped, at most twelve.
export function shownSimilar(found: readonly Sound[], sound: Sound): Sound[] {
  const seen = new Set([sound.id]);
  const shown: Sound[] = [];
  for (const s of found) {
    if (seen.has(s.id)) continue;
    seen.add(s.id);
    shown.push(s);
    if (shown.length === SIMILAR_SHOWN) break;
  }
  return shown;
}

export class SimilarSounds {
  private readonly results = new Map<string, Sound[]>();
  private readonly running = new Map<string, Promise<Sound[]>>();

  constructor(private readonly source: SimilarSource) {}

  // What is known for the sound already, or undefined while it was never found.
  known(id: string): Sound[] | undefined {
    return this.results.get(id);
  }

  find(sound: Sound): Promise<Sound[]> {
    const known = this.results.get(sound.id);
    if (known !== undefined) return Promise.resolve(known);
    const running = this.running.get(sound.id);
    if (running !== undefined) return running;
    const search = this.search(sound).finally(() => this.running.delete(sound.id));
    this.running.set(sound.id, search);
    return search;
  }

  private async search(sound: Sound): Promise<Sound[]> {
    let found: Sound[] = [];
    try {
      const answer = await this.source.similar(sound.id);
      if (answer.ready) found = shownSimilar(answer.samples, sound);
    } catch {
      // The fallback below still finds sounds of the same kind.
    }
    // A failing fallback is not remembered: the next look asks again.
    if (found.length === 0) found = shownSimilar((await this.source.samples(fallbackQuery(sound))).samples, sound);
    if (this.results.size >= REMEMBERED) this.results.delete(this.results.keys().next().value!);
    this.results.set(sound.id, found);
    return found;
  }
}
