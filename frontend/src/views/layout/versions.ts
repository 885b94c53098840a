// Program versions compared as dot-separated numbers ("1.10" is newer than "1.9").
export function isNewerVersion(latest: string, current: string): boolean {
  const parse = (text: string) => text.trim().split(".").map((part) => Number.parseInt(part, 10));
  const a = parse(latest);
  const b = parse(current);
  if (latest.trim() === "" || a.some((n) => !Number.isFinite(n))) return false;
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    const x = a[i] ?? 0;
    const y = Number.isFinite(b[i]) ? b[i]! : 0;
    if (x !== y) return x > y;
  }
  return false;
}
