import Dialog from "../dialogs/Dialog";
import type { Sound } from "../../types";
export default function EditDialog({ sound, onClose }: { sound: Sound; onClose(): void }) {
  return (
    <Dialog name="edit" title={`Edit “${sound.name}”`} onClose={onClose}>
      <p className="muted">The edit controls go here.</p>
    </Dialog>
  );
}
