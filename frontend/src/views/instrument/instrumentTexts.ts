// The instrument's messages.
export const downloadingText = (name: string) => `Downloading “${name}”…`;
export const needsPlanText = (name: string) => `“${name}” plays from the downloaded file. Get a plan to download it.`;
export const notLoadedText = (name: string) => `“${name}” could not be loaded.`;
export const addedToPadText = (pad: number) => `Added to pad ${pad + 1} — open Keys & Kit to play it`;
export const padsNeedDownloadText = "Some pads need their sound downloaded first.";
export const kitSavedText = "Kit saved";
export const downloadKitFirstText = "Download the kit's sounds first.";
export const defaultKitName = "My kit";
export const kitsFullText = "You can keep 30 kits. Delete one to save another.";
export const subtitleText = "Play sounds with your mouse, computer keyboard, a MIDI keyboard or your DAW";
export const useSoundText = (name: string | null) => (name === null ? "Select a sound first" : `Use “${name}”`);
