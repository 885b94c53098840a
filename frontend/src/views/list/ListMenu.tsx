import { currentEntry } from "../../browse/history";
import { isLiked } from "../library/libraryRecords";
import { useServices, useUserData, useViewState } from "../ViewContext";
import SoundMenu, { type OpenMenu } from "./SoundMenu";

// The ⋮ menu with what the state and the user data say about its sound.
export default function ListMenu({ menu, close }: { menu: OpenMenu; close(): void }) {
  const { actions } = useServices();
  const state = useViewState();
  const data = useUserData();
  const view = currentEntry(state.history).view;
  const id = menu.sound.id;
  return (
    <SoundMenu
      menu={menu}
      actions={actions}
      close={close}
      downloaded={state.downloaded.has(id)}
      downloading={state.progress[id] !== undefined}
      liked={isLiked(data, id)}
      collections={data.collections}
      currentCollection={view.kind === "collection" ? view.id : null}
    />
  );
}
