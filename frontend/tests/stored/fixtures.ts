// Stored records as the page writes them.
import { buildSound } from "../../src/api/records";
import type { Sound } from "../../src/types";

export function storedSound(id: string, extra: Record<string, unknown> = {}): Sound {
  const sound = buildSound({
    id, packId: 7, packName: "Midnight Trap", name: `Sound ${id}`, format: "wav", category: "Drums / Kicks",
    loop: false, bpm: 140, key: "F#m", duration: 0.5, sampleRate: 44100, channels: 2, size: 88200,
    peaks: "AAEC", labels: ["kick"], folder: "One-shots", fileName: `Sound ${id}.wav`, ...extra,
  });
  if (!sound) throw new Error(`not a sound: ${id}`);
  return sound;
}

export function soundIds(sounds: readonly { id: string }[]): string[] {
  return sounds.map((sound) => sound.id);
}

export function range(count: number, from = 1): number[] {
  return Array.from({ length: count }, (_, i) => from + i);
}
