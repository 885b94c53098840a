const idAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";

// An id the page makes for its own records: the time in base 36, "-", and eight random base-36
// characters, so that two ids made in one millisecond still differ.
export function makeId(now: number = Date.now(), random: () => number = Math.random): string {
  let tail = "";
  for (let i = 0; i < 8; i++) tail += idAlphabet[Math.floor(random() * 36) % 36];
  return `${Math.max(0, Math.floor(now)).toString(36)}-${tail}`;
}
