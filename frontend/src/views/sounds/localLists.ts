// The sound lists the page holds itself (likes, recently played, downloaded, a collection, for-you):
// which sounds each one starts from, and what it shows once the query, the filters and the sort apply.
import { localList } from "../../browse/localList";
import type { Filters, LocalListKind, Sort, Sound, UserData, View } from "../../types";
import { emptyCollectionText, emptyDownloadedText, emptyForYouText, emptyLikesText, emptyRecentText, findingForYouText, noMatchText } from "./listTexts";

export interface ListSource {
  kind: LocalListKind;
  sounds: readonly Sound[];
  // Shown when the list holds nothing before any filter applies.
  emptyText: string;
}

export type LibraryView = Extract<View, { kind: "likes" | "recent" | "downloaded" | "collection" }>;

// null for a collection that is gone (the sounds view takes its place).
export function librarySource(view: LibraryView, data: UserData, downloaded: ReadonlySet<string>): ListSource | null {
  switch (view.kind) {
    case "likes":
      return { kind: "likes", sounds: data.likes, emptyText: emptyLikesText };
    case "recent":
      return { kind: "recent", sounds: data.recent, emptyText: emptyRecentText };
    case "downloaded":
      // The library remembers every sound ever downloaded; only those still on this computer are listed.
      return { kind: "downloaded", sounds: data.library.filter((s) => downloaded.has(s.id)), emptyText: emptyDownloadedText };
    case "collection": {
      const collection = data.collections.find((c) => c.id === view.id);
      return collection === undefined ? null : { kind: "collection", sounds: collection.samples, emptyText: emptyCollectionText };
    }
  }
}

export function forYouSource(sounds: readonly Sound[] | null): ListSource {
  return { kind: "foryou", sounds: sounds ?? [], emptyText: sounds === null ? findingForYouText : emptyForYouText };
}

export interface ShownList {
  sounds: Sound[];
  emptyText: string;
}

export function shownList(source: ListSource, query: string, filters: Filters, sort: Sort): ShownList {
  const sounds = localList(source.sounds, query, filters, sort, source.kind);
  return { sounds, emptyText: source.sounds.length === 0 ? source.emptyText : noMatchText };
}
