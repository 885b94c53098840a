// The page's own demo players (a pack's demo) and the sound previews never play together: a preview
// that starts pauses every registered demo.
const pauses = new Set<() => void>();

export function registerDemo(pause: () => void): () => void {
  pauses.add(pause);
  return () => {
    pauses.delete(pause);
  };
}

export function pauseDemo(): void {
  for (const pause of [...pauses]) pause();
}
