// The settings dialog's fixed texts: the shortcut list and the credit for the built-in piano.
export interface Shortcut {
  keys: string;
  does: string;
}

export const shortcuts: readonly Shortcut[] = [
  { keys: "↑ / ↓", does: "Play the previous / next sound in the list" },
  { keys: "Space", does: "Play or stop the current sound" },
  { keys: "Enter", does: "Play the selected sound from the start" },
  { keys: "← / →", does: "Jump back / ahead in the playing sound" },
  { keys: "L", does: "Like or unlike the current sound" },
  { keys: "D", does: "Download the current sound" },
  { keys: "E", does: "Edit the current sound" },
  { keys: "Ctrl + click / Shift + click", does: "Choose several sounds / a range of sounds" },
  { keys: "Ctrl + A", does: "Choose every sound in the list" },
  { keys: "Ctrl + F  or  /", does: "Search" },
  { keys: "Esc", does: "Clear the chosen sounds, or close the side panel" },
  { keys: "?", does: "Open these settings and shortcuts" },
];

export const autoDownloadHint = "So they drag straight into your DAW. Needs a plan.";

export const aboutText =
  "The built-in piano plays the Salamander Grand Piano V3 samples by Alexander Holm, used under the Creative Commons Attribution 3.0 licence (CC BY 3.0).";

export function zoomLabel(percent: number): string {
  return `${percent} %`;
}
