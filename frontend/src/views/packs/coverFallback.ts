// The cover drawn when a pack's image is missing or fails: a gradient picked from the name and the
// initials of its first two words.

// FNV-1a: stable across engines, so a pack keeps its colours everywhere.
export function nameHash(name: string): number {
  let hash = 0x811c9dc5;
  for (let i = 0; i < name.length; i++) {
    hash ^= name.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return hash >>> 0;
}

export function coverInitials(name: string): string {
  const words = name.trim().split(/\s+/).filter((word) => word !== "");
  return words
    .slice(0, 2)
    .map((word) => Array.from(word)[0]!.toUpperCase())
    .join("");
}

export function coverGradient(name: string): string {
  const hash = nameHash(name);
  const hue = hash % 360;
  const second = (hue + 40 + ((hash >>> 9) % 80)) % 360;
  return `linear-gradient(135deg, hsl(${hue} 45% 32%), hsl(${second} 50% 18%))`;
}
