// The user data's sound lists as the views change them: pure, so every part of the view writes them alike.
import { userDataLimits } from "../../stored/userDataRepair";
import type { Sound, UserData } from "../../types";

export const isLiked = (data: UserData, id: string) => data.likes.some((s) => s.id === id);

export function withLikeToggled(data: UserData, sound: Sound): UserData {
  return isLiked(data, sound.id)
    ? { ...data, likes: data.likes.filter((s) => s.id !== sound.id) }
    : { ...data, likes: [...data.likes, sound] };
}

// Newest first; playing a sound again moves it to the front.
export function withRecent(data: UserData, sound: Sound): UserData {
  if (data.recent[0]?.id === sound.id) return data;
  const rest = data.recent.filter((s) => s.id !== sound.id);
  return { ...data, recent: [sound, ...rest].slice(0, userDataLimits.recent) };
}

// The library keeps no peaks: it can hold tens of thousands of records.
export function withLibrarySound(data: UserData, sound: Sound): UserData {
  if (data.library.some((s) => s.id === sound.id)) return data;
  const library = [...data.library, { ...sound, peaks: "" }];
  return { ...data, library: library.length > userDataLimits.library ? library.slice(-userDataLimits.library) : library };
}

export function withCollectionSound(data: UserData, collectionId: string, sound: Sound): UserData {
  return {
    ...data,
    collections: data.collections.map((c) =>
      c.id !== collectionId || c.samples.some((s) => s.id === sound.id) ? c : { ...c, samples: [...c.samples, sound] }
    ),
  };
}

export function withoutCollectionSound(data: UserData, collectionId: string, soundId: string): UserData {
  return {
    ...data,
    collections: data.collections.map((c) => (c.id === collectionId ? { ...c, samples: c.samples.filter((s) => s.id !== soundId) } : c)),
  };
}
