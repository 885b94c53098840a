// Likes and collections as the rows, the menu, the detail panel and the keys change them.
import type { ReadySession } from "../../shell/readySessionTypes";
import type { LibraryActions } from "../actions/soundActions";
import { withCollectionSound, withLikeToggled, withoutCollectionSound } from "./libraryRecords";

// Without a session (the user data could not be opened) nothing is kept, so nothing changes.
export function libraryActions(session: ReadySession | null): LibraryActions {
  return {
    toggleLike: (sound) => session?.userData.update((data) => withLikeToggled(data, sound)),
    addToCollection: (sound, collectionId) => session?.userData.update((data) => withCollectionSound(data, collectionId, sound)),
    removeFromCollection: (sound, collectionId) =>
      session?.userData.update((data) => withoutCollectionSound(data, collectionId, sound.id)),
  };
}
