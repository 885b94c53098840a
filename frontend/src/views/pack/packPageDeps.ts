// What the pack page asks of the backend, the page cache and the browser.
import { client } from "../../api/client";
import { putCachedPack, readCachedPack } from "../../stored/pageCache";
import { htmlAudio, type DemoAudio } from "./demoPlayer";
import type { FollowDeps } from "./follows";
import type { PackLoadDeps } from "./packLoad";

export interface PackPageDeps extends PackLoadDeps, FollowDeps {
  demoUrl(packId: number): Promise<string>;
  makeAudio(url: string): DemoAudio;
}

export const packPageDeps: PackPageDeps = {
  readCachedPack: (id) => readCachedPack(id),
  pack: (id) => client.pack(id),
  putCachedPack: (id, page) => putCachedPack(id, page),
  setFollow: (follow, on) => client.setFollow(follow, on),
  follows: () => client.follows(),
  notifications: (since) => client.notifications(since),
  now: () => Date.now(),
  demoUrl: (id) => client.demoUrl(id),
  makeAudio: htmlAudio,
};
