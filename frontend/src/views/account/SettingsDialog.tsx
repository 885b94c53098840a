import Dialog from "../dialogs/Dialog";

export default function SettingsDialog({ onClose }: { onClose(): void }) {
  return (
    <Dialog name="settings" title="Settings" onClose={onClose}>
      <p className="muted">The settings go here.</p>
    </Dialog>
  );
}
