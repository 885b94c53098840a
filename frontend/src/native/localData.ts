// Reads the page's local data that the program serves under "/__vm/". The changing query keeps
// the web view from answering out of its cache.
export async function readLocalData(name: string): Promise<string | null> {
  const response = await fetch(`/__vm/${name}?t=${Date.now()}`, { cache: "no-store" });
  if (response.status === 404) return null;
  if (!response.ok) throw new Error(`Velmoranth could not read ${name} (${response.status})`);
  const text = await response.text();
  return text === "" ? null : text;
}
