// Dragging a sound into the host: the plain file, or a copy at the tempo and key the preview plays
// it in, and the hint the detail panel shows about it.
import type { DragPlan, PlayOptions, RenderOptions, Sound } from "../types";
import { transposeKey } from "./keys";

// Tempos are in hundredths; the tolerance keeps 120 and 120.01 "0.01 apart" despite binary fractions.
const TEMPO_GAP = 0.01 + 1e-9;

export const dragPlanReason = "Dragging sounds into your DAW needs a plan.";

export function tempoChanges(options: Pick<PlayOptions, "soundBpm" | "targetBpm">): boolean {
  return options.soundBpm > 0 && options.targetBpm > 0 && Math.abs(options.soundBpm - options.targetBpm) > TEMPO_GAP;
}

// The copy's label, or null when the options leave the sound as it is.
export function copyLabel(options: PlayOptions, soundKey: string | null): string | null {
  const parts: string[] = [];
  if (tempoChanges(options)) parts.push(`${Math.round(options.targetBpm)} BPM`);
  if (options.semitones !== 0) {
    const key = transposeKey(soundKey, options.semitones);
    parts.push(key ?? `${options.semitones > 0 ? "+" : ""}${options.semitones} st`);
  }
  return parts.length === 0 ? null : parts.join(" ");
}

export function copyRenderOptions(options: PlayOptions): RenderOptions {
  return {
    soundBpm: options.soundBpm,
    targetBpm: options.soundBpm > 0 ? options.targetBpm : 0,
    semitones: options.semitones,
  };
}

// Copies already made are found again by sound and label.
export const copyKey = (id: string, label: string) => `${id}\n${label}`;

export interface DragInput {
  sound: Sound;
  options: PlayOptions;
  downloaded: ReadonlySet<string>;
  chosen: readonly string[];
  planActive: boolean;
  madeCopies: ReadonlyMap<string, string>;
}

export function planDrag(input: DragInput): DragPlan {
  const { sound, downloaded } = input;
  if (input.chosen.length > 1 && input.chosen.includes(sound.id)) {
    const ids = input.chosen.filter((id) => downloaded.has(id));
    const missing = input.chosen.length - ids.length;
    return { kind: "many", ids, notice: missing > 0 ? `${missing} of these aren't downloaded yet — download them, then drag again.` : null };
  }
  if (downloaded.has(sound.id)) {
    const label = copyLabel(input.options, sound.key);
    if (label === null) return { kind: "file" };
    const path = input.madeCopies.get(copyKey(sound.id, label));
    if (path !== undefined) return { kind: "madeCopy", path };
    return { kind: "makeCopy", label, render: copyRenderOptions(input.options), notice: `Making a ${label} copy of “${sound.name}”…` };
  }
  if (!input.planActive) return { kind: "plans", reason: dragPlanReason };
  return { kind: "downloadFirst", notice: `Getting “${sound.name}” ready — drag it again in a moment.` };
}

export const copyReadyText = (name: string, label: string) => `Ready — drag “${name}” again to drop the ${label} copy.`;

export function copyFailedText(error: string): string {
  return error === "download_first" ? "Download the sound first." : error;
}

export interface HintInput {
  label: string | null;
  downloaded: boolean;
  // The last progress while downloading (0 to 1, or -1 before any value), else undefined.
  progress: number | undefined;
  autoDownloadWithPlan: boolean;
}

export function dragHint(input: HintInput): string {
  if (input.label !== null) return `Drag into your DAW at ${input.label}`;
  if (!input.downloaded && !input.autoDownloadWithPlan) return "Drag into your DAW (downloads first)";
  if (input.downloaded) return " Ready — drag into your DAW";
  if (input.progress !== undefined) return ` Getting it ready… ${Math.round(Math.max(0, input.progress) * 100)}%`;
  return " Play it, then drag into your DAW";
}
