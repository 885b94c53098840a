import { useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { useServices } from "../ViewContext";
import { ForYouLoad } from "./forYouLoad";
import ListTitle from "./ListTitle";
import LocalSoundList from "./LocalSoundList";
import { forYouSource } from "./localLists";

export default function ForYouView() {
  const { forYou } = useServices();
  const [load] = useState(() => new ForYouLoad(forYou));
  const shown = useSyncExternalStore(load.subscribe, load.snapshot, load.snapshot);
  useEffect(() => {
    load.load();
    return () => load.dispose();
  }, [load]);
  const source = useMemo(() => forYouSource(shown.sounds), [shown.sounds]);
  return (
    <>
      <ListTitle title="For you" />
      {/* While the suggestions load, the list's empty text says so ("Finding sounds for you…"). */}
      <LocalSoundList source={source} error={shown.error} onRetry={() => load.load()} />
    </>
  );
}
