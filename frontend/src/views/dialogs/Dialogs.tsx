// Shows the open dialog, if any.
import LibraryDialog from "../account/LibraryDialog";
import SettingsDialog from "../account/SettingsDialog";
import EditDialog from "../edit/EditDialog";
import CodesDialog from "../social/CodesDialog";
import FeedbackDialog from "../social/FeedbackDialog";
import { useServices, useViewState } from "../ViewContext";

export default function Dialogs() {
  const { store } = useServices();
  const { dialog } = useViewState();
  if (dialog === null) return null;
  const close = () => store.dispatch({ type: "dialog", dialog: null });
  switch (dialog.kind) {
    case "edit":
      return <EditDialog key={dialog.sound.id} sound={dialog.sound} onClose={close} />;
    case "library":
      return <LibraryDialog onClose={close} />;
    case "settings":
      return <SettingsDialog onClose={close} />;
    case "codes":
      return <CodesDialog tab={dialog.tab} onClose={close} />;
    case "feedback":
      return <FeedbackDialog target={dialog.target} onClose={close} />;
  }
}
