import Dialog from "../dialogs/Dialog";

export default function LibraryDialog({ onClose }: { onClose(): void }) {
  return (
    <Dialog name="library" title="Library & storage" onClose={onClose}>
      <p className="muted">The library's place and sizes go here.</p>
    </Dialog>
  );
}
