// Following a pack or a genre: shown at once, told to the server, the notifications reloaded; a
// refusal puts back what the server holds.
import type { Follow, NotificationEntry } from "../../types";
import { notificationsSpanMs } from "../start/viewStart";
import type { ViewStore } from "../state/ViewStore";
import { isFollowed, withFollow } from "./packHeader";

export interface FollowDeps {
  setFollow(follow: Follow, on: boolean): Promise<void>;
  follows(): Promise<Follow[]>;
  notifications(since: number): Promise<NotificationEntry[]>;
  now(): number;
}

export const followingText = "Following — new packs show under the 🔔";
export const unfollowedText = "Unfollowed";

function message(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export async function toggleFollow(deps: FollowDeps, store: ViewStore, follow: Follow): Promise<void> {
  const on = !isFollowed(store.snapshot().follows, follow);
  store.dispatch({ type: "follows", follows: withFollow(store.snapshot().follows, follow, on) });
  try {
    await deps.setFollow(follow, on);
  } catch (error) {
    store.dispatch({ type: "error", message: message(error) });
    try {
      store.dispatch({ type: "follows", follows: await deps.follows() });
    } catch (again) {
      console.error("Velmoranth: could not reload the follows", again);
    }
    return;
  }
  store.dispatch({ type: "toast", text: on ? followingText : unfollowedText });
  try {
    store.dispatch({ type: "notifications", entries: await deps.notifications(deps.now() - notificationsSpanMs) });
  } catch (error) {
    console.error("Velmoranth: could not reload the notifications", error);
  }
}
