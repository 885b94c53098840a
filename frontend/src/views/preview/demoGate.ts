// A pack's demo is played by the page itself; a preview that starts pauses it through here.
const pausers = new Set<() => void>(); export function registerDemo(pause: () => void): () => void { pausers.add(pause); return () => { pausers.delete(pause); }; } export function pauseDemo(): void { for (const p of [...pausers]) p(); }
