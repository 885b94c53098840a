// What the preview engine is told about the sound that plays: its own tempo, the tempo and key to
// match, and whether it loops along with the host.
import type { HostInfo, PlayOptions, PlayPrefs, Sound } from "../types";
import { keyDistance } from "./keys";

// Tempos are compared in hundredths; the tolerance keeps 120.00 -> 120.01 a move despite binary
// fractions.
const TEMPO_STEP = 0.01 - 1e-9;

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export function playOptionsFor(sound: Pick<Sound, "loop" | "bpm" | "key">, play: PlayPrefs, host: HostInfo): PlayOptions {
  const soundBpm = sound.loop && sound.bpm !== null && sound.bpm > 0 ? sound.bpm : 0;
  const hostSync = play.sync && host.valid;
  let targetBpm = 0;
  if (play.sync) targetBpm = host.valid && host.bpm > 0 ? Math.round(host.bpm * 100) / 100 : play.bpm;
  const distance = play.matchKey && play.key !== "" ? keyDistance(sound.key, play.key) : 0;
  return {
    soundBpm,
    targetBpm,
    semitones: clamp(distance + play.pitch, -24, 24),
    loop: play.loop || (hostSync && sound.loop),
    followHost: hostSync,
  };
}

// The polled host info replaces the kept one only when something the options depend on changed.
export function hostInfoChanged(kept: HostInfo | null, polled: HostInfo): boolean {
  if (kept === null) return true;
  return (
    kept.valid !== polled.valid ||
    kept.playing !== polled.playing ||
    kept.standalone !== polled.standalone ||
    Math.abs(kept.bpm - polled.bpm) >= TEMPO_STEP
  );
}
