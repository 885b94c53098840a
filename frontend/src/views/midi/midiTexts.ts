// The MIDI page's own texts.
export const midiPacksSubtitle = "Chords, melodies and basslines — play them on the piano, then drag them into your DAW";
export const midiPlayFailedText = "This MIDI file could not be played.";
export const noMidiMatchText = "No MIDI files match your search.";
export const noMidiFilesText = "This pack has no MIDI files.";
export const midiUpgradeReason = "Hear whole MIDI files and drag them into your DAW with a plan.";
export const midiDragPlanText = "Dragging MIDI files into your DAW needs a plan.";
export const midiDownloadPlanText = "Downloading MIDI files needs a plan.";
export const loopLabel = "⟳ Loop";
export const limitedAfterText = "to hear the whole file and drag it into your DAW.";

export const midiCountText = (n: number) => `${n} MIDI ${n === 1 ? "file" : "files"}`;
export const gettingReadyText = (name: string) => `Getting “${name}” ready — drag it again in a moment.`;

// "Free preview: the first <n> bars." for an answer cut to limitBeats beats.
export function limitedText(limitBeats: number): string {
  return `Free preview: the first ${Math.round(limitBeats / 4)} bars.`;
}
