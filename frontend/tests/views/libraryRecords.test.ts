import { describe, expect, it } from "vitest";
import { defaultUserData, userDataLimits } from "../../src/stored/userDataRepair";
import type { Sound } from "../../src/types";
import {
  isLiked,
  withCollectionSound,
  withLibrarySound,
  withLikeToggled,
  withoutCollectionSound,
  withRecent,
} from "../../src/views/library/libraryRecords";

const sound = (id: string): Sound => ({
  id, packId: 1, packName: "P", name: `n${id}`, format: "wav", category: "", loop: false, bpm: null, key: null,
  duration: 1, sampleRate: 44100, channels: 2, size: 10, peaks: "abc", labels: [], folder: "", fileName: "",
});

describe("the user data's sound lists", () => {
  it("likes toggle by id", () => {
    const liked = withLikeToggled(defaultUserData(), sound("1"));
    expect(isLiked(liked, "1")).toBe(true);
    expect(isLiked(withLikeToggled(liked, sound("1")), "1")).toBe(false);
  });

  it("recent is newest first, without repeats, at most the limit", () => {
    let data = defaultUserData();
    for (let i = 0; i < userDataLimits.recent + 5; i++) data = withRecent(data, sound(String(i)));
    data = withRecent(data, sound("50"));
    expect(data.recent.length).toBe(userDataLimits.recent);
    expect(data.recent.slice(0, 2).map((s) => s.id)).toEqual(["50", String(userDataLimits.recent + 4)]);
    expect(data.recent.filter((s) => s.id === "50").length).toBe(1);
  });

  it("the library drops the peaks and keeps the newest at its limit", () => {
    const once = withLibrarySound(defaultUserData(), sound("1"));
    expect(once.library[0]?.peaks).toBe("");
    expect(withLibrarySound(once, sound("1"))).toBe(once);
    const full = { ...defaultUserData(), library: Array.from({ length: userDataLimits.library }, (_, i) => sound(`k${i}`)) };
    const more = withLibrarySound(full, sound("new"));
    expect(more.library.length).toBe(userDataLimits.library);
    expect(more.library[0]?.id).toBe("k1");
    expect(more.library.at(-1)?.id).toBe("new");
  });

  it("a collection gains a sound once and loses it by id; other collections stay", () => {
    const data = { ...defaultUserData(), collections: [{ id: "a", name: "A", samples: [] }, { id: "b", name: "B", samples: [] }] };
    const added = withCollectionSound(withCollectionSound(data, "a", sound("1")), "a", sound("1"));
    expect(added.collections[0]?.samples.map((s) => s.id)).toEqual(["1"]);
    expect(added.collections[1]).toBe(data.collections[1]);
    expect(withoutCollectionSound(added, "a", "1").collections[0]?.samples).toEqual([]);
  });
});
