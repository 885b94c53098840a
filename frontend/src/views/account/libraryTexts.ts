// What the library & storage dialog says about the library the program reports.
import type { LibraryInfo } from "../../types";
import { sizeText } from "../list/soundTexts";

export const folderChangedText = "New downloads go to this folder. Sounds already downloaded stay where they are.";
export const folderNotWritableText = "Velmoranth can't write to that folder. Choose another one.";

export function clearedText(removed: number): string {
  return `Removed ${removed} cached previews. They download again when played.`;
}

// Sizes as the lists show them; nothing stored reads "0 B", an unknown size "—".
export function bytesText(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes < 0) return "—";
  return bytes === 0 ? "0 B" : sizeText(bytes);
}

export interface LibraryTexts {
  path: string;
  free: string;
  count: string;
  cache: string;
  canClear: boolean;
  showDefault: boolean;
}

// The page counts the downloads it knows of, the program those in its list; the larger is the truer.
export function libraryTexts(info: LibraryInfo, pageDownloaded: number): LibraryTexts {
  const count = Math.max(pageDownloaded, Number.isFinite(info.downloaded) ? info.downloaded : 0);
  return {
    path: info.path,
    free: bytesText(info.freeBytes),
    count: count === 1 ? "1 sound" : `${count} sounds`,
    cache: bytesText(info.cacheBytes),
    canClear: info.cacheBytes > 0,
    showDefault: !info.isDefault,
  };
}
