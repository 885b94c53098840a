import { useMemo } from "react";
import { viewToOpen } from "../../browse/history";
import { useServices, useUserData, useViewState } from "../ViewContext";
import ListTitle from "./ListTitle";
import LocalSoundList from "./LocalSoundList";
import { librarySource, type LibraryView as Shown } from "./localLists";
import SoundsView from "./SoundsView";

const titles = { likes: "Likes", recent: "Recently played", downloaded: "Downloaded" } as const;

// Likes, recently played, downloaded or a collection; a collection that is gone shows the sounds view.
export default function LibraryView({ view, soundsTitle }: { view: Shown; soundsTitle: string }) {
  const { session } = useServices();
  const data = useUserData();
  const { downloaded } = useViewState();
  const source = useMemo(() => librarySource(view, data, downloaded), [view, data, downloaded]);
  if (viewToOpen(view, { collections: data.collections }).kind === "sounds" || source === null) {
    // Until the user data is read, no collection is known yet: the list waits instead of turning away.
    if (session !== null && session.userData.current() === null) return <ListTitle title="Collection" />;
    return (
      <>
        <ListTitle title={soundsTitle} />
        <SoundsView />
      </>
    );
  }
  const title = view.kind === "collection" ? (data.collections.find((c) => c.id === view.id)?.name ?? "Collection") : titles[view.kind];
  return (
    <>
      <ListTitle title={title} />
      <LocalSoundList source={source} />
    </>
  );
}
